#pragma once

#include <cstdint>

// The sprite sheet is a grid of 16 x 16 cells; every actor and HUD icon is cut from it.
//   row 0: coin, heart, victory frames 0 and 1     row 3: enemy facing up, right, down, left
//   row 1: death frames 0 to 3                      row 4: HUD hearts of biomes 0 to 3
//   row 2: the character facing up, right, down, left   row 5: HUD hearts of biomes 4 to 7
inline constexpr const char* kSpriteSheetFile = "files/sprites.png";
inline constexpr int kCellSize = 16;

struct SheetCell {
    int column = 0;
    int row = 0;
    bool operator==(const SheetCell&) const = default;
};

inline constexpr SheetCell kCoinCell{0, 0};
inline constexpr SheetCell kHeartCell{1, 0};

// Which way an actor looks; it is also the column of its picture on the sheet.
using Facing = std::int32_t;
inline constexpr Facing kFacingUp = 0;
inline constexpr Facing kFacingRight = 1;
inline constexpr Facing kFacingDown = 2;
inline constexpr Facing kFacingLeft = 3;
