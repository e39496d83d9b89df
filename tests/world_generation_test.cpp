#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support/scripted_random.h"
#include "world/random_draw.h"
#include "world/world.h"

namespace {

bool IsOpen(const World& world, int column, int row) { return !world.tiles[column][row].solid; }

bool InRoom(const Room& room, int column, int row) {
    return column >= room.x && column < room.x + room.w && row >= room.y && row < room.y + room.h;
}

// Generation draws the first room before filling the walls, so the same seed gives it back.
Room FirstRoomOf(unsigned seed) {
    SeedRandom(seed);
    const int x = RandomDraw(16) + 8;
    const int y = RandomDraw(4) + 6;
    const int w = RandomDraw(3) + 3;
    const int h = RandomDraw(3) + 3;
    return {x, y, w, h};
}

// Guard bytes on both sides of the world catch a carve that writes past the map.
struct GuardedWorld {
    unsigned char before[256];
    World world;
    unsigned char after[256];
};

TEST(WorldGeneration, EveryCaveKeepsItsPromisesOverTenThousandSeeds) {
    auto guarded = std::make_unique<GuardedWorld>();
    std::memset(guarded->before, 0xA5, sizeof guarded->before);
    std::memset(guarded->after, 0x5A, sizeof guarded->after);
    World& world = guarded->world;

    for (unsigned seed = 1; seed <= 10000; ++seed) {
        const Room firstRoom = FirstRoomOf(seed);
        SeedRandom(seed);
        world.Generate();
        SCOPED_TRACE("seed " + std::to_string(seed));

        for (int row = 0; row < kMapRows; ++row)
            ASSERT_FALSE(IsOpen(world, kMapCols - 1, row));
        for (int column = 0; column < kMapCols; ++column) {
            ASSERT_FALSE(IsOpen(world, column, kMapRows - 1));
        }
        for (int column = 0; column < kMapCols; ++column) {
            for (int row = 0; row < kMapRows; ++row) {
                const Tile tile = world.tiles[column][row];
                if (tile.solid) {
                    ASSERT_GE(tile.alpha, 231) << "wall at " << column << "," << row;
                } else {
                    ASSERT_LE(tile.alpha, 63) << "open tile at " << column << "," << row;
                }
            }
        }

        const int spawnColumn = static_cast<int>(world.spawnX) / kTileSize;
        const int spawnRow = static_cast<int>(world.spawnY) / kTileSize;
        ASSERT_EQ(world.spawnX, spawnColumn * kTileSize);
        ASSERT_EQ(world.spawnY, spawnRow * kTileSize);
        ASSERT_TRUE(InRoom(firstRoom, spawnColumn, spawnRow));
        ASSERT_TRUE(IsOpen(world, spawnColumn, spawnRow));

        // The last rectangle carved: a room or corridor of the carving sizes, open wherever
        // it lies inside the map.
        const Room& last = world.room;
        ASSERT_TRUE(last.w == 1 || (last.w >= 3 && last.w <= 6)) << last.w;
        ASSERT_TRUE(last.h == 1 || (last.h >= 3 && last.h <= 6)) << last.h;
        for (int column = std::max(last.x, 0); column < last.x + last.w; ++column) {
            for (int row = std::max(last.y, 0); row < last.y + last.h; ++row) {
                ASSERT_TRUE(IsOpen(world, column, row)) << column << "," << row;
            }
        }
    }

    for (unsigned char byte : guarded->before)
        ASSERT_EQ(byte, 0xA5);
    for (unsigned char byte : guarded->after)
        ASSERT_EQ(byte, 0x5A);
}

TEST(WorldGeneration, TheSameSeedCarvesTheSameCave) {
    World first, second;
    SeedRandom(77);
    first.Generate();
    SeedRandom(77);
    second.Generate();
    EXPECT_EQ(std::memcmp(first.tiles, second.tiles, sizeof first.tiles), 0);
    EXPECT_EQ(first.room, second.room);
    EXPECT_EQ(first.spawnX, second.spawnX);
    EXPECT_EQ(first.spawnY, second.spawnY);
}

TEST(WorldGeneration, DrawsEveryTileAndRoomInOrder) {
    // First room 8..10 x 6..8 (3 x 3) with every carve failing: walls, room, spawn, 30 failed
    // carves of 102 proposals each, then a clean-up pass with nothing to do.
    std::vector<int> draws = {0, 0, 0, 0};
    for (int i = 0; i < kMapCols * kMapRows; ++i)
        draws.push_back(i % 25);
    for (int i = 0; i < 9; ++i)
        draws.push_back(i);
    draws.push_back(1);  // spawn column 9
    draws.push_back(2);  // spawn row 8
    // Each proposal: up, 6 wide, 6 high, no corridor. From column 8, 8 + 6 + 3 < 32 holds, but
    // 6 - 6 > 0 does not: every one is turned down.
    for (int carve = 0; carve < 30; ++carve) {
        for (int proposal = 0; proposal < 102; ++proposal) {
            draws.insert(draws.end(), {0, 3, 3, 4});
        }
    }
    ScriptedRandom script(draws);
    World world;
    world.Generate();

    EXPECT_EQ(script.left(), 0u);
    EXPECT_EQ(world.room, (Room{8, 6, 3, 3}));
    EXPECT_EQ(world.spawnX, 9 * 16);
    EXPECT_EQ(world.spawnY, 8 * 16);
    EXPECT_EQ(world.tiles[0][0].alpha, 255);      // first wall draw: 255 - 0
    EXPECT_EQ(world.tiles[1][0].alpha, 254);      // walls fill row by row
    EXPECT_EQ(world.tiles[0][1].alpha, 255 - 7);  // 32 % 25
    EXPECT_EQ(world.tiles[8][6].alpha, 0);        // the room fills row by row too
    EXPECT_EQ(world.tiles[9][6].alpha, 1);
    EXPECT_EQ(world.tiles[8][7].alpha, 3);
    EXPECT_EQ(world.wallColour, (Colour{0, 0, 0, 255}));
}

// A corridor carved to the right of the first room, one row up, leaves two walls touching only
// at a corner between them; the clean-up pass opens that 2 x 2 block, drawing four alphas.
TEST(WorldGeneration, TheCleanUpOpensAPinchTheCarvingLeft) {
    // Zeros for the first room (columns 8 to 10, rows 6 to 8), every wall, the room's nine
    // tiles and the spawn.
    std::vector<int> draws(4 + kMapCols * kMapRows + 9 + 2, 0);
    // Right, 3 wide, a corridor one row high, one row above the room: columns 11 to 13 of row 5.
    draws.insert(draws.end(), {1, 0, 0, 0, 1, 0});
    draws.insert(draws.end(), {0, 0, 0});
    for (int carve = 1; carve < 30; ++carve) {
        for (int proposal = 0; proposal < 102; ++proposal) {
            draws.insert(draws.end(), {0, 3, 3, 4});
        }
    }
    draws.insert(draws.end(), {5, 6, 7, 8});  // the pinch at columns 10 and 11, rows 5 and 6
    ScriptedRandom script(draws);
    World world;
    world.Generate();

    EXPECT_EQ(script.left(), 0u);
    EXPECT_EQ(world.room, (Room{11, 5, 3, 1}));
    const struct {
        int column, row, alpha;
    } kOpened[] = {{10, 5, 5}, {11, 5, 6}, {10, 6, 7}, {11, 6, 8}};
    for (const auto& tile : kOpened) {
        EXPECT_FALSE(world.tiles[tile.column][tile.row].solid) << tile.column << "," << tile.row;
        EXPECT_EQ(world.tiles[tile.column][tile.row].alpha, tile.alpha)
            << tile.column << "," << tile.row;
    }
}

}  // namespace
