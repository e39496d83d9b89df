#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Text.hpp>
#include <array>
#include <cstddef>

inline constexpr const char* kReadmeFile = "files/readme.txt";
inline constexpr std::size_t kReadmeMaxChars = 13382;
inline constexpr float kReadmeScrollPerFrame = 0.78f;

// The readme screen: the text of files/readme.txt up to its first colon, rising from just below
// the window's bottom edge 0.78 px on every frame it is shown.
struct Readme {
    std::array<char, kReadmeMaxChars + 1> buffer = {};  // always zero-terminated
    sf::Text text;

    explicit Readme(const sf::Font& font);
    // Reads at most kReadmeMaxChars characters and never fails: a missing, unreadable or
    // strange file just gives a shorter (or empty) readme.
    void Load(const char* path);
    void Scroll();
};
