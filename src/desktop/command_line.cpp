#include "desktop/command_line.h"

#ifndef TOVALINN_VERSION
#define TOVALINN_VERSION "unknown"
#endif

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine command;
    for (const std::string& argument : arguments) {
        if (argument == "--help") {
            command.help = true;
        } else if (argument == "--version") {
            command.version = true;
        } else if (argument == "--windowed") {
            command.windowed = true;
        } else if (argument.size() > 1 && argument.front() == '-') {
            command.error = "unrecognized option '" + argument + "'";
            return command;
        } else {
            command.error = "unexpected argument '" + argument + "'";
            return command;
        }
    }
    return command;
}

std::string HelpText(const std::filesystem::path& settingsPath) {
    std::string text = std::string(kUsage) + "\n" +
                       "A tiny arcade game: find the tiny heart hidden in each small cave world.\n"
                       "\n"
                       "Options:\n"
                       "  --windowed  start in a window, whatever the settings say\n"
                       "  --help      show this help and exit\n"
                       "  --version   show the version and exit\n"
                       "\n"
                       "Keys:\n"
                       "  arrows or W A S D  walk\n"
                       "  1                  on the title screen: start\n"
                       "  2                  on the title screen: read the readme\n"
                       "  M                  sound off or on\n"
                       "  Escape             pause or go on\n"
                       "  R                  a new world in the next biome\n"
                       "  F11 or Alt+Enter   the whole screen or a window\n"
                       "  F10                pixel-perfect: whole-number sizes between black bars\n"
                       "\n"
                       "Gamepads: the D-pad or the left stick walks; A (Cross, B on a Switch pad)\n"
                       "is 1, Y (Triangle, X) is 2, Start (Options, +) pauses, Back (Share, -)\n"
                       "turns the sound off and on, the left shoulder is R.\n"
                       "\n";
    if (settingsPath.empty()) {
        text += "Settings: none are kept, as there is no configuration folder.\n";
    } else {
        text += "Settings (the whole screen, pixel-perfect) are kept in\n  " +
                settingsPath.string() + "\n";
    }
    return text;
}

std::string VersionText() {
    return "Tovalinn " TOVALINN_VERSION
           "\n"
           "Copyright (c) 2026 The Tovalinn team\n"
           "MIT License: you may use, copy, change and share it freely. There is NO WARRANTY.\n";
}
