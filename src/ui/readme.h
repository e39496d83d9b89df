#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Text.hpp>
#include <array>
#include <cstddef>
#include <string>

inline constexpr const char* kReadmeFile = "files/readme.txt";
// A translation of it: files/readme.fr.txt and so on, in UTF-8.
std::string TranslatedReadmeFile(const std::string& language);
inline constexpr std::size_t kReadmeMaxChars = 13382;
inline constexpr float kReadmeScrollPerFrame = 0.78f;

// The readme screen: the text of files/readme.txt up to its first colon, rising from just below
// the window's bottom edge 0.78 px on every frame it is shown.
struct Readme {
    std::array<char, kReadmeMaxChars + 1> buffer = {};  // always zero-terminated
    sf::Text text;

    explicit Readme(const sf::Font& font);
    // Reads at most kReadmeMaxChars characters and never fails: a missing, unreadable or
    // strange file just gives a shorter (or empty) readme. The game's own readme is Latin-1,
    // every byte a character; its translations are UTF-8.
    enum class Encoding { Latin1, Utf8 };
    void Load(const char* path, Encoding encoding = Encoding::Latin1);
    void Scroll();
};
