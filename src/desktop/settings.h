#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/bindings.h"

// What the game remembers between runs: how its picture is shown and the player's options.
// Sound always starts on. Without a file every value is the game as it was made.
struct Settings {
    bool fullscreen = false;
    bool pixelPerfect = false;  // whole-number scale, centred between black bars
    int musicVolume = 100;      // per cent of the music's designed volume, in steps of 10
    int effectsVolume = 100;    // the same for the three effects
    bool pauseOnFocusLoss = false;
    int gameSpeed = 100;  // per cent: 100, 75 or 50
    Bindings bindings = DefaultBindings();
    // A board to send runs to (--board), the name to send them under (--name), and whether new
    // records and today's lives go there as they are made. Nothing is sent without all three.
    std::string board = {};
    std::string playerName = {};
    bool sendRuns = false;
    // The language the game speaks: empty for the system's, else "en", "fr" and so on.
    std::string language = {};
    bool operator==(const Settings&) const = default;
};

inline constexpr int kVolumeStep = 10;
inline constexpr int kGameSpeeds[] = {100, 75, 50};

// The settings file's text, and back. A file of another version or another program's reads as
// nothing. Within a file of this version, a line that is damaged or unknown leaves its one
// setting at its default and is named in `problems`, one line each; the rest still counts.
// A version-1 file (only the picture's two settings) is read whole or not at all, as always.
std::string FormatSettings(const Settings& settings);
std::optional<Settings> ParseSettings(std::string_view text,
                                      std::vector<std::string>* problems = nullptr);

// tovalinn/settings.txt in the user's configuration folder; empty when there is no such folder.
std::filesystem::path SettingsPath();

// The settings as a run starts with them: the defaults when there is no file. A file that
// cannot be read or makes no sense costs one line on `errors`, and stays as it is; so does
// each damaged line of a file that otherwise makes sense.
Settings LoadSettings(const std::filesystem::path& path, std::ostream& errors);

// The language the settings file names (empty: the system's), read quietly: whatever else is
// wrong with the file is told when the settings are loaded.
std::string ChosenLanguage(const std::filesystem::path& path);

// Writes the settings atomically; a failure costs one line on `errors`. Returns whether saved.
bool SaveSettings(const std::filesystem::path& path, const Settings& settings,
                  std::ostream& errors);
