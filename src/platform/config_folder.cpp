/*
 * Picks the user's base folders for settings and data from environment variables, giving an empty
 * path when none will do. Outside Windows the functions without arguments only fetch the variables
 * and leave the choice to the two with arguments; on Windows one variable decides and there is no
 * fallback.
 */
#include "platform/config_folder.h"

#include <cstdlib>

namespace fs = std::filesystem;

fs::path UserConfigFolder(const char* xdgConfigHome, const char* home) {
    // An empty value is not absolute either, so it falls through as null does.
    if (xdgConfigHome && fs::path(xdgConfigHome).is_absolute()) return fs::path(xdgConfigHome);
    if (home && fs::path(home).is_absolute()) return fs::path(home) / ".config";
    return {};
}

fs::path UserDataFolder(const char* xdgDataHome, const char* home) {
    if (xdgDataHome && fs::path(xdgDataHome).is_absolute()) return fs::path(xdgDataHome);
    if (home && fs::path(home).is_absolute()) return fs::path(home) / ".local" / "share";
    return {};
}

#ifdef _WIN32

fs::path UserConfigFolder() {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (!appData || !fs::path(appData).is_absolute()) return {};
    return fs::path(appData);
}

fs::path UserDataFolder() {
    const wchar_t* localAppData = _wgetenv(L"LOCALAPPDATA");
    if (!localAppData || !fs::path(localAppData).is_absolute()) return {};
    return fs::path(localAppData);
}

#else

fs::path UserConfigFolder() {
    return UserConfigFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

fs::path UserDataFolder() {
    return UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

#endif
