#pragma once

#include <SFML/Graphics/Image.hpp>
#include <string>
#include <string_view>

namespace assetgen {

// The sprite sheet source is plain text, one character per pixel:
//
//   sheet 64 96 16            width, height and cell size in pixels
//   color K 24 18 32          a palette entry: character, red, green, blue [, alpha]
//   cell 0 0 coin             cell column, row and a name, followed by exactly
//   ................          cell-size rows of cell-size palette characters
//   mirror 3 2 from 1 2       a cell drawn as the left-right mirror of an earlier one
//
// Every cell of the grid must be drawn; anything else is reported as a SourceError.
sf::Image buildSpriteSheet(std::string_view text, const std::string& path);

// The sheet enlarged by a whole factor with nearest-neighbour pixels, laid over a dark
// checkerboard (one square per sprite pixel) so it can be looked at on a light web page.
sf::Image enlargeOnChecker(const sf::Image& sheet, unsigned factor);

}  // namespace assetgen
