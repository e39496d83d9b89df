#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

// What the game remembers between runs: only how its picture is shown. Sound always starts on.
struct Settings {
    bool fullscreen = false;
    bool pixelPerfect = false;  // whole-number scale, centred between black bars
    bool operator==(const Settings&) const = default;
};

// The settings file's text. A file the game did not write (damaged, another version, another
// program's) reads as nothing.
std::string FormatSettings(const Settings& settings);
std::optional<Settings> ParseSettings(std::string_view text);

// tovalinn/settings.txt in the user's configuration folder; empty when there is no such folder.
std::filesystem::path SettingsPath();

// The settings as a run starts with them: the defaults when there is no file. A file that
// cannot be read or makes no sense costs one line on `errors`, and stays as it is.
Settings LoadSettings(const std::filesystem::path& path, std::ostream& errors);

// Writes the settings atomically; a failure costs one line on `errors`. Returns whether saved.
bool SaveSettings(const std::filesystem::path& path, const Settings& settings,
                  std::ostream& errors);
