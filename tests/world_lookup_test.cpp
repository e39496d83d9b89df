#include <gtest/gtest.h>

#include "support/text_map.h"
#include "world/world.h"

namespace {

struct Probe {
    float px, py;
    bool solid;
};

TEST(IsSolidAt, TruncatesTowardZeroAndTreatsOutsideAsWall) {
    World world;
    // Column 0 and row 0 open, as well as the last open column and row a cave can have, and
    // the corner tiles 31 / 17 stay wall.
    FillWorld(world, {"...............................#", "."});
    world.tiles[30][16] = Tile{0, 0};
    world.tiles[31][0] = Tile{0, 0};
    world.tiles[0][17] = Tile{0, 0};

    const Probe probes[] = {
        {-8, 8, false},                          // -0.5 truncates to column 0
        {-15.99f, 8, false},                     // still column 0
        {-16, 8, true},                          // column -1
        {8, -8, false},                          // row 0
        {8, -16, true},                          // row -1
        {8, 8, false},       {496, 8, false},    // column 31
        {511.9f, 8, false},  {512, 8, true},     // column 32
        {8, 272, false},                         // row 17
        {8, 287.9f, false},  {8, 288, true},     // row 18
        {496, 100, true},    {488, 264, false},  // tile 30, 16
        {24, 24, true},
    };
    for (const Probe& probe : probes) {
        EXPECT_EQ(world.IsSolidAt(probe.px, probe.py), probe.solid)
            << "(" << probe.px << ", " << probe.py << ")";
    }
}

}  // namespace
