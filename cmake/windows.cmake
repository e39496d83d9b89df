# The Windows build, cross-compiled by packaging/windows/build-zip.sh: a windowed program that
# opens no console and starts at wWinMain, carries the heart icon and its version, and links
# everything but OpenAL statically, so that tovalinn.exe needs only OpenAL32.dll beside it.
set(TOVALINN_WINDOWS_ICON "" CACHE FILEPATH "The .ico file the Windows program carries")
if(NOT TOVALINN_WINDOWS_ICON)
    message(FATAL_ERROR "The Windows build needs TOVALINN_WINDOWS_ICON, the heart as an .ico")
endif()

enable_language(C RC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/tovalinn.rc.in
               ${CMAKE_CURRENT_BINARY_DIR}/tovalinn.rc @ONLY)
target_sources(tovalinn PRIVATE ${PROJECT_SOURCE_DIR}/src/main/windows_entry.c
                                ${CMAKE_CURRENT_BINARY_DIR}/tovalinn.rc)
set_target_properties(tovalinn PROPERTIES WIN32_EXECUTABLE ON)
# CommandLineToArgvW, which splits the command line, lives in shell32.
target_link_libraries(tovalinn PRIVATE shell32)
# -municode makes the start-up code call wWinMain; -static takes the C++ and thread runtimes in;
# without the link time in its header, the same sources give the same program.
target_link_options(tovalinn PRIVATE -municode -static -s -Wl,--no-insert-timestamp)
# windows.h would otherwise define min and max as macros.
target_compile_definitions(tovalinn_rules PUBLIC NOMINMAX WIN32_LEAN_AND_MEAN)
# FLAC is built with the stack protector, and so is the game. Linking with the flag brings in
# its runtime, which MinGW keeps in a library of its own, after every other library.
target_compile_options(tovalinn_rules PUBLIC -fstack-protector-strong)
target_link_options(tovalinn PRIVATE -fstack-protector-strong)
