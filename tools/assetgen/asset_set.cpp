/*
 * Turns the hand-written sources under a project root into finished images and sounds, then puts
 * them on disk. Generation runs first and stays in memory; the sprite sheet is built before the
 * preview and the title picture because both are made from it. Writing is a separate second step
 * that takes the finished bundle and works in two passes: save under temporary names, then rename
 * over the real ones. Mistakes in a source leave the first step as exceptions, while a failed save
 * or rename comes back from the second as a message.
 */
#include "assetgen/asset_set.hpp"

#include <SFML/Audio/OutputSoundFile.hpp>
#include <cstdint>
#include <system_error>

#include "assetgen/source_error.hpp"
#include "assetgen/sprite_sheet.hpp"
#include "assetgen/title_picture.hpp"
#include "assetgen/tune.hpp"
#include "media/sfml_compat.h"

namespace assetgen {
namespace {

std::string sourcePath(const std::filesystem::path& root, const std::string& relative) {
    return (root / relative).lexically_normal().string();
}

// SFML picks the file format from the extension, so the temporary name keeps it.
std::filesystem::path temporaryFor(const std::filesystem::path& target) {
    // Staying in the target's own directory keeps the later rename inside one file system. For
    // example, files/coin.ogg is first saved as files/.new-coin.ogg.
    return target.parent_path() / (".new-" + target.filename().string());
}

bool writeSound(const std::filesystem::path& path, const std::vector<std::int16_t>& samples) {
    sf::OutputSoundFile file;
    if (!OpenSoundForWriting(file, path.string(), kSampleRate, 1)) {
        return false;
    }
    file.write(samples.data(), samples.size());
    return true;
}

}  // namespace

std::string soundSource(const std::string& name) { return "tools/sound/" + name + ".txt"; }
std::string soundFile(const std::string& name) { return "files/" + name + ".ogg"; }

sf::Image makeSpriteSheet(const std::filesystem::path& root) {
    const std::string path = sourcePath(root, kSpriteSource);
    return buildSpriteSheet(readTextFile(path), path);
}

sf::Image makeTitlePicture(const std::filesystem::path& root, const sf::Image& sheet) {
    const std::string path = sourcePath(root, kTitleSource);
    return paintTitle(parseTitlePlan(readTextFile(path), path), sheet);
}

std::vector<std::int16_t> makeSound(const std::filesystem::path& root, const std::string& name) {
    const std::string path = sourcePath(root, soundSource(name));
    return synthesize(parseTune(readTextFile(path), path));
}

GeneratedAssets generateAssets(const std::filesystem::path& root) {
    GeneratedAssets assets;
    assets.sprites = makeSpriteSheet(root);
    assets.spritesPreview = enlargeOnChecker(assets.sprites, kPreviewFactor);
    assets.title = makeTitlePicture(root, assets.sprites);
    for (const std::string& name : kSoundNames) {
        assets.sounds.push_back(SoundAsset{soundFile(name), makeSound(root, name)});
    }
    return assets;
}

std::string writeAssets(const std::filesystem::path& root, const GeneratedAssets& assets) {
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> written;  // temp, final
    // Works through the temporary names, never the targets. An entry that has already been renamed
    // no longer exists under its temporary name, so removing it does nothing.
    const auto discard = [&]() {
        std::error_code ignored;
        for (const auto& [temporary, target] : written) {
            std::filesystem::remove(temporary, ignored);
        }
    };
    const auto stage = [&](const std::string& relative, auto&& save) {
        const std::filesystem::path target = root / relative;
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        const std::filesystem::path temporary = temporaryFor(target);
        // Recorded before saving, so that a half-written file is on the list for discard and the
        // last entry names the file that failed.
        written.emplace_back(temporary, target);
        return save(temporary);
    };
    const auto image = [](const sf::Image& picture) {
        return
            [&picture](const std::filesystem::path& p) { return picture.saveToFile(p.string()); };
    };

    // The chain stops at the first failure, and the sound loop checks ok as well. Without that,
    // written.back() below would name a later file instead of the one that failed.
    bool ok = stage(kSpriteFile, image(assets.sprites)) &&
              stage(kSpritePreviewFile, image(assets.spritesPreview)) &&
              stage(kTitleFile, image(assets.title));
    for (std::size_t i = 0; ok && i < assets.sounds.size(); ++i) {
        ok = stage(assets.sounds[i].file, [&](const std::filesystem::path& p) {
            return writeSound(p, assets.sounds[i].samples);
        });
    }
    if (!ok) {
        const std::string failed = written.back().second.string();
        discard();
        return "cannot write " + failed;
    }
    for (const auto& [temporary, target] : written) {
        std::error_code ec;
        std::filesystem::rename(temporary, target, ec);
        if (ec) {
            discard();
            return "cannot replace " + target.string() + ": " + ec.message();
        }
    }
    return {};
}

}  // namespace assetgen
