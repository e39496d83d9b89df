# Installs Tovalinn like a desktop game: the program in bin/, its pictures, sounds, font and
# readme in share/tovalinn/files/, a few recorded runs in share/tovalinn/replays/, and the launcher entry, icon and AppStream description
# where desktops look for them. The board, a server any user may run, goes to bin/ too, with
# its manual page.
include(GNUInstallDirs)

install(TARGETS tovalinn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TOVALINN_BOARD)
    # Debian keeps the game in games/ but the board, which is no game, in bin/.
    set(TOVALINN_BOARD_INSTALL_BINDIR "${CMAKE_INSTALL_BINDIR}"
        CACHE STRING "Folder below the prefix that receives tovalinn-board")
    install(TARGETS tovalinn-board RUNTIME DESTINATION ${TOVALINN_BOARD_INSTALL_BINDIR})
endif()

set(TOVALINN_ASSET_FILES
    sprites.png titlescreen.png digi.ttf
    mysterious-tiny-world.ogg fanfare.ogg ohno.ogg coin.ogg
    readme.txt readme.de.txt readme.es.txt readme.fr.txt readme.ja.txt)
list(TRANSFORM TOVALINN_ASSET_FILES PREPEND ${PROJECT_SOURCE_DIR}/files/)
if(EXISTS ${PROJECT_SOURCE_DIR}/files/digi-LICENSE.txt)
    list(APPEND TOVALINN_ASSET_FILES ${PROJECT_SOURCE_DIR}/files/digi-LICENSE.txt)
endif()
# The game copes with a missing file (it runs without that picture or sound), so the install
# does too; the install test insists on all of them.
install(FILES ${TOVALINN_ASSET_FILES} DESTINATION ${TOVALINN_INSTALL_DATADIR}/files
        OPTIONAL)
# A few recorded runs, to watch (tovalinn --replay) and to check the installed game with
# (tovalinn --verify).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tests/replays/ DESTINATION ${TOVALINN_INSTALL_DATADIR}/replays
        FILES_MATCHING PATTERN "*.replay")

add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${PROJECT_BINARY_DIR}/packaging)

# The translations, where gettext's catalogues go.
foreach(language IN LISTS TOVALINN_LANGUAGES)
    install(FILES ${PROJECT_BINARY_DIR}/locale/${language}/LC_MESSAGES/tovalinn.mo
            DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
