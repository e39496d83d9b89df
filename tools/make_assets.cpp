// Regenerates every picture and sound in files/ (and the enlarged sheet in docs/) from the
// text sources in tools/art and tools/sound. Usage: make_assets [project-root]
#include <iostream>

#include "assetgen/asset_set.hpp"
#include "assetgen/source_error.hpp"

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : ".";
    if (argc > 2) {
        std::cerr << "usage: make_assets [project-root]\n";
        return 2;
    }
    assetgen::GeneratedAssets assets;
    try {
        assets = assetgen::generateAssets(root);
    } catch (const assetgen::SourceError& error) {
        std::cerr << error.text() << "\n";
        return 1;
    }
    if (const std::string problem = assetgen::writeAssets(root, assets); !problem.empty()) {
        std::cerr << "make_assets: " << problem << "\n";
        return 1;
    }
    std::cout << "make_assets: wrote the sprites, the title picture and " << assets.sounds.size()
              << " sounds under " << root.string() << "\n";
    return 0;
}
