#pragma once

#include <cstdint>

#include "platform/translation.h"

namespace sf {
class RenderTarget;
class VertexArray;
}  // namespace sf

// The world is one screen: 32 x 18 square tiles of 16 px, covering the whole 512 x 288 window.
inline constexpr int kMapCols = 32;
inline constexpr int kMapRows = 18;
inline constexpr int kTileSize = 16;

struct Tile {
    std::uint8_t solid = 1;    // 1 = wall, 0 = open
    std::uint8_t alpha = 255;  // walls 231..255, open tiles 0..63
};

// A rectangle in tiles. Carving may leave one that reaches left of column 0 or above row 0.
struct Room {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    bool operator==(const Room&) const = default;
};

// A colour as the game names it: red, green, blue and opacity, 8 bits each.
struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
    bool operator==(const Colour&) const = default;
};
inline constexpr Colour kBlack{0, 0, 0, 255};

// Every world is dressed in one of eight biomes: the background clears the window, the wall
// colour tints the tiles and the name shows in the HUD.
struct Biome {
    const char* name;
    Colour background;
    Colour wall;
};

inline constexpr int kBiomeCount = 8;
// TRANSLATORS: the biomes' names show at the HUD's top left, at 16 px, over the cave: at most
// 16 columns, a full-width character two.
inline constexpr Biome kBiomes[kBiomeCount] = {
    {N_("Volcano"), {186, 86, 50}, {40, 14, 14}},
    {N_("Snowy Peak"), {203, 205, 214}, {137, 192, 196}},
    {N_("Forest"), {95, 129, 49}, {122, 84, 46}},
    {N_("Meadow"), {144, 196, 15}, {184, 196, 0}},
    {N_("Deep Ocean"), {25, 124, 221}, {74, 14, 77}},
    {N_("Island"), {233, 221, 129}, {102, 179, 221}},
    {N_("Desert"), {210, 201, 74}, {192, 187, 141}},
    {N_("Castle"), {68, 68, 68}, {154, 206, 219}},
};

// The tile map with its carving cursor. It is owned by the game for the whole run and carved
// anew in place at every level start.
struct World {
    Tile tiles[kMapCols][kMapRows];  // [column][row]
    float spawnX = 0;                // a tile of the first room carved: the heart goes here
    float spawnY = 0;
    Colour wallColour = kBlack;
    Room room;  // after carving: the last rectangle carved

    // Walls everywhere, then a first room, thirty rooms or corridors that each grow from the
    // one before, and a pass that opens diagonal pinch points.
    void Generate();
    // Grows one rectangle out of the room (x, y, w, h). Returns false, changing nothing, when
    // 101 proposals in a row do not fit.
    bool CarveRoom(int x, int y, int w, int h);
    // The last pass of carving: opens every 2 x 2 checkerboard of wall and open tiles.
    void OpenPinchPoints();

    // Collision lookup for a point in pixels; anything outside the map is wall.
    bool IsSolidAt(float px, float py) const;
    // Every tile in the wall colour, at its own opacity, through `vertices`, the map's tiles as
    // TileVertices() placed them (drawn by world_drawing.cpp: the rules never draw).
    void Draw(sf::RenderTarget& target, sf::VertexArray& vertices) const;

    // Opens one tile, skipping cells outside the map.
    void Open(int column, int row, int alpha);
};
