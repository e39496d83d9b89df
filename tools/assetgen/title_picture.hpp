#pragma once

#include <SFML/Graphics/Image.hpp>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// The title picture is painted by a seeded cave painter on a coarse canvas (each canvas
// pixel becomes a scale x scale block) and decorated with sprites from the sheet. Its
// source names the picture's size, seed, colours, the heart's glow and the stamped sprites:
//
//   size 512 288          final picture size
//   scale 2               canvas pixel size
//   seed 7                painter seed: another seed carves another cave
//   calm 0 46 172 144     canvas rectangle kept dark and quiet for the title text
//   color rock 44 36 62   a named colour (see kTitleColorNames)
//   glow 210 86 64        canvas x, y and radius of the light around the heart
//   ledge 186 100 236     canvas x from, top y, x to of the rock the heart rests on
//   stamp 1 0 202 76      sheet cell column, row and the canvas x, y of its top-left corner

struct CanvasRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct Stamp {
    int column = 0;
    int row = 0;
    int x = 0;
    int y = 0;
};

struct TitlePlan {
    int width = 0;
    int height = 0;
    int scale = 0;
    std::uint64_t seed = 0;
    CanvasRect calm;
    std::map<std::string, sf::Color> colors;
    int glowX = 0;
    int glowY = 0;
    int glowRadius = 0;
    int ledgeLeft = 0;
    int ledgeTop = 0;
    int ledgeRight = 0;
    std::vector<Stamp> stamps;
};

inline const std::vector<std::string> kTitleColorNames = {
    "sky", "deep", "far", "rock", "rockdark", "rim", "glow", "crystal", "crystaldark", "mote"};

TitlePlan parseTitlePlan(std::string_view text, const std::string& path);

sf::Image paintTitle(const TitlePlan& plan, const sf::Image& sheet);

}  // namespace assetgen
