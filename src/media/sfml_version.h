#pragma once

// Which media library the game was built against, asked of its system module alone, so that
// the rules and the recordings can say it without the window, graphics or audio modules.

#include <SFML/Config.hpp>
#include <string>

// "SFML 2.5.1".
inline std::string MediaLibraryName() {
    return "SFML " + std::to_string(SFML_VERSION_MAJOR) + "." + std::to_string(SFML_VERSION_MINOR) +
           "." + std::to_string(SFML_VERSION_PATCH);
}
