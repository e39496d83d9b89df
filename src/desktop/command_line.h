#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/translation.h"

// What the player asked for on the command line, in the GNU manner: --help and --version
// print and end the run; --windowed starts in a window whatever the settings say; --daily
// plays today's caves; --record, --replay and --verify each name a recorded run; --records
// lists the player's records.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool windowed = false;
    std::filesystem::path record;  // save the whole run here when the window closes
    std::filesystem::path replay;  // watch this run instead of playing
    std::filesystem::path verify;  // check this run without a window, and say how it went
    bool records = false;          // list the records kept, each checked first, and end
    bool daily = false;            // play today's caves: one life that counts
    std::filesystem::path submit;  // send this run to the board, and end
    std::string board;             // the board to send runs to, kept in the settings
    std::string name;              // the name to send them under, kept in the settings
    std::string error;             // empty when every argument made sense
};

// TRANSLATORS: the options and their arguments stay as they are.
inline constexpr const char* kUsage = N_(
    "Usage: tovalinn [--windowed] [--daily] [--record FILE | --replay FILE | --verify FILE |\n"
    "                --records | --submit FILE] [--board URL] [--name NAME] [--help] [--version]");

// The arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// What --help prints: the keys, the options and where the settings live.
std::string HelpText(const std::filesystem::path& settingsPath,
                     const std::filesystem::path& replayFolder);
std::string VersionText();
