#pragma once

#include <filesystem>

// The folder where the user's programs keep their settings: $XDG_CONFIG_HOME, else ~/.config,
// on Linux; the roaming application-data folder on Windows. Empty when there is none.
std::filesystem::path UserConfigFolder();

// The Linux rule on its own, from the two variables' values (either may be null): a relative
// XDG_CONFIG_HOME counts as unset, as the XDG base directory rules say.
std::filesystem::path UserConfigFolder(const char* xdgConfigHome, const char* home);

// The folder where the user's programs keep what they make: $XDG_DATA_HOME, else
// ~/.local/share, on Linux; the local application-data folder on Windows. Empty when there is
// none.
std::filesystem::path UserDataFolder();
std::filesystem::path UserDataFolder(const char* xdgDataHome, const char* home);
