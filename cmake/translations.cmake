# The game's words in other languages: po/LANG.po, as translators write them, made into a
# gettext catalogue each by msgfmt (which checks them as it goes), in the build tree's
# locale/LANG/LC_MESSAGES/tovalinn.mo, where the game finds them beside its program; installed
# in the system's locale folder, or beside the program on Windows.
find_program(TOVALINN_MSGFMT msgfmt REQUIRED)
file(STRINGS ${PROJECT_SOURCE_DIR}/po/LINGUAS TOVALINN_LANGUAGES REGEX "^[a-z]")
set(TOVALINN_CATALOGUES)
foreach(language IN LISTS TOVALINN_LANGUAGES)
    set(catalogue ${PROJECT_BINARY_DIR}/locale/${language}/LC_MESSAGES/tovalinn.mo)
    add_custom_command(
        OUTPUT ${catalogue}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/locale/${language}/LC_MESSAGES
        COMMAND ${TOVALINN_MSGFMT} --check -o ${catalogue} ${PROJECT_SOURCE_DIR}/po/${language}.po
        DEPENDS ${PROJECT_SOURCE_DIR}/po/${language}.po
        COMMENT "Making the ${language} catalogue"
        VERBATIM)
    list(APPEND TOVALINN_CATALOGUES ${catalogue})
endforeach()
add_custom_target(translations ALL DEPENDS ${TOVALINN_CATALOGUES})
