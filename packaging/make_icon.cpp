// Draws the desktop icon: the heart from the sprite sheet (column 1, row 0, 16 x 16 pixels),
// scaled up by whole steps with nearest neighbour so its pixels stay crisp.
//
//   make_icon SPRITES.png SIZE OUT.png
//
// SIZE must be a multiple of 16.
#include <SFML/Graphics/Image.hpp>
#include <cstdlib>
#include <iostream>

#include "media/sfml_compat.h"

namespace {
constexpr unsigned kCell = 16;
constexpr unsigned kHeartLeft = 16;
constexpr unsigned kHeartTop = 0;
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_icon SPRITES.png SIZE OUT.png\n";
        return 2;
    }
    const unsigned size = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    if (size == 0 || size % kCell != 0) {
        std::cerr << "make_icon: the size must be a multiple of " << kCell << "\n";
        return 2;
    }
    sf::Image sheet;
    if (!sheet.loadFromFile(argv[1])) return 1;
    if (sheet.getSize().x < kHeartLeft + kCell || sheet.getSize().y < kHeartTop + kCell) {
        std::cerr << "make_icon: " << argv[1] << " is too small to hold the heart\n";
        return 1;
    }
    const unsigned scale = size / kCell;
    sf::Image icon = BlankImage(size, size);
    for (unsigned y = 0; y < size; ++y) {
        for (unsigned x = 0; x < size; ++x) {
            SetPixelAt(icon, x, y, PixelAt(sheet, kHeartLeft + x / scale, kHeartTop + y / scale));
        }
    }
    return icon.saveToFile(argv[3]) ? 0 : 1;
}
