#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What the player asked for on the command line, in the GNU manner: --help and --version
// print and end the run; --windowed starts in a window whatever the settings say.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool windowed = false;
    std::string error;  // empty when every argument made sense
};

inline constexpr const char* kUsage = "Usage: tovalinn [--windowed] [--help] [--version]";

// The arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// What --help prints: the keys, the options and where the settings live.
std::string HelpText(const std::filesystem::path& settingsPath);
std::string VersionText();
