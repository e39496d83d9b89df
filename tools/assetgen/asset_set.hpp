#pragma once

#include <SFML/Config.hpp>
#include <SFML/Graphics/Image.hpp>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

// Where every source lives and where every generated file goes, relative to the project root.
inline const char* const kSpriteSource = "tools/art/sprites.txt";
inline const char* const kTitleSource = "tools/art/title.txt";
inline const char* const kSpriteFile = "files/sprites.png";
inline const char* const kTitleFile = "files/titlescreen.png";
inline const char* const kSpritePreviewFile = "docs/sprites-x8.png";
inline const std::vector<std::string> kSoundNames = {"mysterious-tiny-world", "fanfare", "ohno",
                                                     "coin"};
constexpr unsigned kPreviewFactor = 8;

std::string soundSource(const std::string& name);  // tools/sound/NAME.txt
std::string soundFile(const std::string& name);    // files/NAME.ogg

// Each of these reads its sources under `root` and throws SourceError on a bad one.
sf::Image makeSpriteSheet(const std::filesystem::path& root);
sf::Image makeTitlePicture(const std::filesystem::path& root, const sf::Image& sheet);
std::vector<std::int16_t> makeSound(const std::filesystem::path& root, const std::string& name);

struct SoundAsset {
    std::string file;
    std::vector<std::int16_t> samples;
};

struct GeneratedAssets {
    sf::Image sprites;
    sf::Image spritesPreview;
    sf::Image title;
    std::vector<SoundAsset> sounds;
};

// Everything is made in memory first, so a bad source leaves files/ untouched.
GeneratedAssets generateAssets(const std::filesystem::path& root);

// Writes each file under a temporary name and renames them all only once every one was
// written. Returns an empty string on success, otherwise what went wrong.
std::string writeAssets(const std::filesystem::path& root, const GeneratedAssets& assets);

}  // namespace assetgen
