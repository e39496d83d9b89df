# Makes Tovalinn a Debian package: in a Release build folder, `cpack` writes
# tovalinn_<version>_<arch>.deb from what the install puts under /usr. The package's
# dependencies are read from the built program by dpkg-shlibdeps (from dpkg-dev), so one
# project makes the right package on every Debian release it builds on.
include(GNUInstallDirs)

set(TOVALINN_MAINTAINER "The Tovalinn team <team@tovalinn.invalid>")
set(tovalinn_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tovalinn)
set(tovalinn_man_dir ${CMAKE_INSTALL_MANDIR}/man6)

# Debian's place for the licences, the changelog and the manual page. The changelog and the
# manual page carry the project's version; both are compressed without a name or time stamp,
# so the same sources give the same bytes.
find_program(TOVALINN_GZIP gzip REQUIRED)
set(tovalinn_compressed)
foreach(page changelog tovalinn.6)
    set(plain ${PROJECT_BINARY_DIR}/packaging/${page})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/${page}.in ${plain} @ONLY)
    add_custom_command(OUTPUT ${plain}.gz
        COMMAND ${TOVALINN_GZIP} -9nkf ${plain}
        DEPENDS ${plain}
        COMMENT "Compressing ${page}"
        VERBATIM)
    list(APPEND tovalinn_compressed ${plain}.gz)
endforeach()
add_custom_target(tovalinn_package_docs ALL DEPENDS ${tovalinn_compressed})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${tovalinn_doc_dir})
install(FILES ${PROJECT_BINARY_DIR}/packaging/tovalinn.6.gz DESTINATION ${tovalinn_man_dir})

# Debian keeps games in /usr/games; the program stays in /usr/bin, where it is on every user's
# path, and /usr/games gets a link to it. Only an install into /usr makes the link.
install(CODE [[
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
        file(MAKE_DIRECTORY "$ENV{DESTDIR}/usr/games")
        file(CREATE_LINK ../bin/tovalinn "$ENV{DESTDIR}/usr/games/tovalinn" SYMBOLIC)
    endif()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovalinn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TOVALINN_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The folders the package makes are 0755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TOVALINN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "tiny arcade game of saving hearts in small caves
Every world of Tovalinn is a small cave carved anew: find the tiny heart
hidden in it and pick up the coins on the way, while the creatures of the
cave crawl towards you. Save a heart in every kind of world to complete the
collection; getting caught costs every coin and heart gathered so far.

The game is played with the keyboard (arrow keys or WASD) in a small
pixel-art window, with chiptune music and sound effects.")

include(CPack)
