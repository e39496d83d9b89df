// Tells whether a screenshot shows a picture: compares the part of two same-sized PNGs right of
// a column, pixel by pixel.
//
//   compare_pictures [--from-x X] [--tolerance T] [--max-differing N] SHOT.png EXPECTED.png
//
// A pixel differs when one of its red, green or blue values is more than T (default 8) away.
// Prints how many pixels differ and, when some do, the box that holds them all. Exits 0 when at
// most N (default 0) pixels at x >= X (default 0) differ, 1 when more do or the sizes differ, 2 on
// bad arguments or unreadable files.
// clang-format off
#include "media/sfml_compat.h"
// clang-format on

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int Distance(std::uint8_t a, std::uint8_t b) { return a > b ? a - b : b - a; }

}  // namespace

int main(int argc, char** argv) {
    unsigned fromX = 0;
    int tolerance = 8;
    unsigned long maxDiffering = 0;
    std::string files[2];
    int fileCount = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--from-x") == 0 && i + 1 < argc) {
            fromX = static_cast<unsigned>(std::atol(argv[++i]));
        } else if (std::strcmp(argv[i], "--tolerance") == 0 && i + 1 < argc) {
            tolerance = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--max-differing") == 0 && i + 1 < argc) {
            maxDiffering = std::strtoul(argv[++i], nullptr, 10);
        } else if (argv[i][0] != '-' && fileCount < 2) {
            files[fileCount++] = argv[i];
        } else {
            fileCount = -1;
            break;
        }
    }
    if (fileCount != 2) {
        std::cerr << "usage: compare_pictures [--from-x X] [--tolerance T] [--max-differing N] "
                     "SHOT.png EXPECTED.png\n";
        return 2;
    }
    sf::Image pictures[2];
    for (int i = 0; i < 2; ++i) {
        if (!pictures[i].loadFromFile(files[i])) {
            std::cerr << "compare_pictures: cannot read " << files[i] << "\n";
            return 2;
        }
    }
    const sf::Vector2u size = pictures[0].getSize();
    if (size != pictures[1].getSize()) {
        std::cerr << "compare_pictures: " << files[0] << " is " << size.x << "x" << size.y << ", "
                  << files[1] << " is " << pictures[1].getSize().x << "x" << pictures[1].getSize().y
                  << "\n";
        return 1;
    }
    unsigned long differing = 0;
    unsigned long compared = 0;
    sf::Vector2u boxLow = size;
    sf::Vector2u boxHigh{0, 0};
    for (unsigned y = 0; y < size.y; ++y) {
        for (unsigned x = fromX; x < size.x; ++x) {
            const sf::Color a = PixelAt(pictures[0], x, y);
            const sf::Color b = PixelAt(pictures[1], x, y);
            ++compared;
            if (Distance(a.r, b.r) > tolerance || Distance(a.g, b.g) > tolerance ||
                Distance(a.b, b.b) > tolerance) {
                ++differing;
                boxLow = {std::min(boxLow.x, x), std::min(boxLow.y, y)};
                boxHigh = {std::max(boxHigh.x, x), std::max(boxHigh.y, y)};
            }
        }
    }
    std::cout << differing << " of " << compared << " pixels differ";
    if (differing > 0) {
        std::cout << ", within x " << boxLow.x << ".." << boxHigh.x << ", y " << boxLow.y << ".."
                  << boxHigh.y;
    }
    std::cout << "\n";
    return differing <= maxDiffering ? 0 : 1;
}
