/*
 * Fills the whole map with wall, then opens the drawn '.' tiles, ignoring whatever lies beyond the
 * map's edges.
 */
#include "support/text_map.h"

void FillWorld(World& world, const std::vector<std::string>& rows) {
    for (int column = 0; column < kMapCols; ++column) {
        for (int row = 0; row < kMapRows; ++row)
            world.tiles[column][row] = Tile{1, 255};
    }
    for (int row = 0; row < static_cast<int>(rows.size()) && row < kMapRows; ++row) {
        const std::string& line = rows[row];
        for (int column = 0; column < static_cast<int>(line.size()) && column < kMapCols;
             ++column) {
            // Any other character leaves wall, and tiles takes the column first.
            if (line[column] == '.') world.tiles[column][row] = Tile{0, 0};
        }
    }
}
