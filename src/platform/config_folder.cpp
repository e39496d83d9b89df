#include "platform/config_folder.h"

#include <cstdlib>

namespace fs = std::filesystem;

fs::path UserConfigFolder(const char* xdgConfigHome, const char* home) {
    if (xdgConfigHome && fs::path(xdgConfigHome).is_absolute()) return fs::path(xdgConfigHome);
    if (home && fs::path(home).is_absolute()) return fs::path(home) / ".config";
    return {};
}

#ifdef _WIN32

fs::path UserConfigFolder() {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (!appData || !fs::path(appData).is_absolute()) return {};
    return fs::path(appData);
}

#else

fs::path UserConfigFolder() {
    return UserConfigFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

#endif
