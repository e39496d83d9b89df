/*
 * Builds the sprite sheet image from its text description and makes an enlarged preview of it. The
 * builder walks the lines once with a single index, and palette, layout and image grow as it goes,
 * so a definition has to stand above the lines that use it. A flag per grid cell records what has
 * been drawn; it catches cells drawn twice, mirrors of cells not drawn yet and, at the end, gaps
 * in the grid. The preview works on a finished sheet and needs none of this state.
 */
#include "assetgen/sprite_sheet.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "assetgen/source_error.hpp"
#include "media/sfml_compat.h"

namespace assetgen {
namespace {

// Size of the sheet and its square cells, in pixels. columns() and rows() divide by cell, so they
// may be called only on a layout that parseLayout has accepted; a default one has a cell size of
// 0.
struct SheetLayout {
    int width = 0;
    int height = 0;
    int cell = 0;
    int columns() const { return width / cell; }
    int rows() const { return height / cell; }
};

constexpr int kMaxSheetSide = 4096;

SheetLayout parseLayout(const SourceLine& line, const std::string& path) {
    if (line.words.size() != 4) {
        throw SourceError{path, line.number, "'sheet' needs width, height and cell size"};
    }
    SheetLayout layout{parseInt(line.words[1], path, line.number, "sheet width"),
                       parseInt(line.words[2], path, line.number, "sheet height"),
                       parseInt(line.words[3], path, line.number, "cell size")};
    // The cell size is tested first because the remainders at the end would otherwise divide by
    // zero. 64 by 96 with cells of 16 passes and gives 4 columns and 6 rows; a width of 60 leaves
    // a remainder of 12 and is refused.
    if (layout.cell <= 0 || layout.width <= 0 || layout.height <= 0 ||
        layout.width > kMaxSheetSide || layout.height > kMaxSheetSide ||
        layout.width % layout.cell != 0 || layout.height % layout.cell != 0) {
        throw SourceError{path, line.number,
                          "sheet size must be a positive multiple of the cell size"};
    }
    return layout;
}

int parseChannel(const std::string& word, const std::string& path, int line) {
    const int value = parseInt(word, path, line, "colour channel");
    if (value < 0 || value > 255) {
        throw SourceError{path, line, "colour channel " + word + " is outside 0..255"};
    }
    return value;
}

// Stores one palette entry under its character code; without a sixth word the colour is opaque.
// Giving a character again replaces its colour for the rows that follow, while pixels already
// drawn keep the old one.
void parseColor(const SourceLine& line, const std::string& path,
                std::array<std::optional<sf::Color>, 128>& palette) {
    if (line.words.size() != 5 && line.words.size() != 6) {
        throw SourceError{path, line.number,
                          "'color' needs a character, red, green, blue [, alpha]"};
    }
    const std::string& key = line.words[1];
    // The cast matters where char is signed: a byte above 127 would be negative, pass the
    // comparison and then index outside the 128 entries.
    if (key.size() != 1 || static_cast<unsigned char>(key[0]) >= 128) {
        throw SourceError{path, line.number,
                          "a palette key is one ASCII character, not '" + key + "'"};
    }
    const auto channel = [&](std::size_t i) {
        return static_cast<std::uint8_t>(parseChannel(line.words[i], path, line.number));
    };
    const std::uint8_t alpha = line.words.size() == 6 ? channel(5) : 255;
    palette[static_cast<unsigned char>(key[0])] =
        sf::Color(channel(2), channel(3), channel(4), alpha);
}

// Reads a column and row from the words at first and first + 1 and checks them against the grid.
// The caller must already have made sure that both words exist.
std::pair<int, int> parseCellPosition(const SourceLine& line, std::size_t first,
                                      const SheetLayout& layout, const std::string& path) {
    const int column = parseInt(line.words[first], path, line.number, "cell column");
    const int row = parseInt(line.words[first + 1], path, line.number, "cell row");
    if (column < 0 || row < 0 || column >= layout.columns() || row >= layout.rows()) {
        throw SourceError{
            path, line.number,
            "cell (" + line.words[first] + "," + line.words[first + 1] + ") is outside the sheet"};
    }
    return {column, row};
}

}  // namespace

sf::Image buildSpriteSheet(std::string_view text, const std::string& path) {
    const std::vector<SourceLine> lines = splitSourceLines(text);
    std::optional<SheetLayout> layout;
    std::array<std::optional<sf::Color>, 128> palette{};
    sf::Image sheet;
    std::vector<bool> drawn;

    std::size_t i = 0;
    // Position of a cell in drawn, row by row. With 4 columns, cell (3,2) is 2 * 4 + 3 = 11. It
    // reads layout, so it may be called only once a 'sheet' line has been accepted.
    const auto cellIndex = [&](std::pair<int, int> cell) {
        return static_cast<std::size_t>(cell.second) * layout->columns() + cell.first;
    };
    while (i < lines.size()) {
        const SourceLine& line = lines[i++];
        if (line.words.empty()) {
            continue;
        }
        const std::string& keyword = line.words[0];
        if (keyword == "sheet") {
            if (layout) {
                throw SourceError{path, line.number, "the sheet size is given twice"};
            }
            layout = parseLayout(line, path);
            sheet = BlankImage(layout->width, layout->height, sf::Color::Transparent);
            drawn.assign(static_cast<std::size_t>(layout->columns()) * layout->rows(), false);
            continue;
        }
        if (keyword == "color") {
            parseColor(line, path, palette);
            continue;
        }
        // Colours may come before the sheet size, but the keywords handled below need the grid.
        if (!layout) {
            throw SourceError{path, line.number, "'sheet' must come before '" + keyword + "'"};
        }
        if (keyword == "cell") {
            if (line.words.size() < 3) {
                throw SourceError{path, line.number, "'cell' needs a column and a row"};
            }
            const auto cell = parseCellPosition(line, 1, *layout, path);
            if (drawn[cellIndex(cell)]) {
                throw SourceError{path, line.number, "this cell is drawn twice"};
            }
            // The pixel rows are taken with the same index as the outer loop, so parsing resumes
            // just after the last row and no row is mistaken for a keyword line. A blank or
            // comment-only line inside the block counts as a row and fails the width test.
            for (int y = 0; y < layout->cell; ++y) {
                if (i >= lines.size()) {
                    throw SourceError{path, line.number,
                                      "the cell ends after " + std::to_string(y) + " of " +
                                          std::to_string(layout->cell) + " rows"};
                }
                const SourceLine& row = lines[i++];
                if (static_cast<int>(row.raw.size()) != layout->cell) {
                    throw SourceError{path, row.number,
                                      "row is " + std::to_string(row.raw.size()) +
                                          " pixels wide, expected " + std::to_string(layout->cell)};
                }
                for (int x = 0; x < layout->cell; ++x) {
                    const unsigned char key = static_cast<unsigned char>(row.raw[x]);
                    // The range test must come first, since the palette has no entry for a byte of
                    // 128 or more.
                    if (key >= 128 || !palette[key]) {
                        throw SourceError{
                            path, row.number,
                            std::string("unknown palette character '") + row.raw[x] + "'"};
                    }
                    SetPixelAt(sheet, cell.first * layout->cell + x, cell.second * layout->cell + y,
                               *palette[key]);
                }
            }
            drawn[cellIndex(cell)] = true;
            continue;
        }
        if (keyword == "mirror") {
            if (line.words.size() != 6 || line.words[3] != "from") {
                throw SourceError{path, line.number, "write 'mirror COLUMN ROW from COLUMN ROW'"};
            }
            const auto target = parseCellPosition(line, 1, *layout, path);
            const auto source = parseCellPosition(line, 4, *layout, path);
            if (!drawn[cellIndex(source)]) {
                throw SourceError{path, line.number, "the mirrored cell is not drawn yet"};
            }
            // With the test above, this also rejects a cell mirrored onto itself: it is either not
            // drawn yet or already drawn.
            if (drawn[cellIndex(target)]) {
                throw SourceError{path, line.number, "this cell is drawn twice"};
            }
            const int size = layout->cell;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    // Only x is flipped. In a cell of 16, target column 0 takes source column 15
                    // and target column 15 takes source column 0.
                    SetPixelAt(sheet, target.first * size + x, target.second * size + y,
                               PixelAt(sheet, source.first * size + size - 1 - x,
                                       source.second * size + y));
                }
            }
            drawn[cellIndex(target)] = true;
            continue;
        }
        throw SourceError{path, line.number, "unknown keyword '" + keyword + "'"};
    }

    const int lastLine = lines.empty() ? 1 : lines.back().number;
    if (!layout) {
        throw SourceError{path, lastLine, "no 'sheet' line"};
    }
    // Gaps can be found only after the last line, so they are reported there, with the cell's
    // position in the message.
    for (int row = 0; row < layout->rows(); ++row) {
        for (int column = 0; column < layout->columns(); ++column) {
            if (!drawn[cellIndex({column, row})]) {
                throw SourceError{path, lastLine,
                                  "cell (" + std::to_string(column) + "," + std::to_string(row) +
                                      ") is never drawn"};
            }
        }
    }
    return sheet;
}

sf::Image enlargeOnChecker(const sf::Image& sheet, unsigned factor) {
    // Two dark greys: the sprites' black outlines still show against them.
    const sf::Color dark(38, 36, 48);
    const sf::Color light(52, 50, 64);
    const sf::Vector2u size = sheet.getSize();
    sf::Image big = BlankImage(size.x * factor, size.y * factor);
    for (unsigned y = 0; y < size.y; ++y) {
        for (unsigned x = 0; x < size.x; ++x) {
            // The checker follows sprite pixels, not enlarged ones, so one square is factor by
            // factor pixels in the result.
            const sf::Color back = ((x + y) % 2 == 0) ? dark : light;
            const sf::Color front = PixelAt(sheet, x, y);
            // Blends by alpha in whole numbers; adding 127 before dividing rounds to the nearest
            // value. An alpha of 128 with 255 over 38 gives (32640 + 4826 + 127) / 255 = 147.
            // Alpha 255 returns the sprite's value unchanged and alpha 0 the background's.
            const auto mix = [&](std::uint8_t over, std::uint8_t under) {
                return static_cast<std::uint8_t>((over * front.a + under * (255 - front.a) + 127) /
                                                 255);
            };
            const sf::Color shown(mix(front.r, back.r), mix(front.g, back.g), mix(front.b, back.b));
            for (unsigned dy = 0; dy < factor; ++dy) {
                for (unsigned dx = 0; dx < factor; ++dx) {
                    SetPixelAt(big, x * factor + dx, y * factor + dy, shown);
                }
            }
        }
    }
    return big;
}

}  // namespace assetgen
