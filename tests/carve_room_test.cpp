/*
 * Checks how World carves rooms and opens diagonal gaps by feeding it a fixed list of draws and
 * comparing the tiles with results worked out by hand. A test fills a world, builds a
 * ScriptedRandom, and only then calls the world, which uses that script without being handed it.
 * For a room, the list holds the proposals and then one alpha draw for each cell of the accepted
 * rectangle. Where a test expects nothing left in the script, one draw too few fails it even if
 * the tiles look right.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/scripted_random.h"
#include "support/text_map.h"
#include "world/world.h"

namespace {

// Counts 0, 1, 2 and so on, starting again at 0 after 31, so in a room of up to 32 cells each
// alpha shows when its cell was drawn.
std::vector<int> AlphaDraws(int count) {
    std::vector<int> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back(i % 32);
    return draws;
}

// One accepted proposal. In "Above", the draws 0, 1, 0, 3, 2 give a room above, 1 + 3 = 4 wide and
// 0 + 3 = 3 high, with no corridor. It ends where the old room begins, so its row is 8 - 3 = 5,
// and placement 2 makes its column 10 - 1 + 2 = 11.
struct Placement {
    const char* name;
    Room from;
    std::vector<int> proposal;  // direction, width, height, corridor roll(s), placement
    Room expected;
};

class CarveRoomPlacement : public testing::TestWithParam<Placement> {};

TEST_P(CarveRoomPlacement, CarvesTheAcceptedRectangleAndMovesTheCursor) {
    const Placement& p = GetParam();
    std::vector<int> draws = p.proposal;
    // Alphas are drawn for the final shape: "HorizontalCorridor" is proposed as 5 by 5 but
    // flattened to one row, so it takes 5 alphas, not 25.
    const int inMapCells = p.expected.w * p.expected.h;
    for (int draw : AlphaDraws(inMapCells))
        draws.push_back(draw);

    World world;
    FillWorld(world, {});
    ScriptedRandom script(draws);
    EXPECT_TRUE(world.CarveRoom(p.from.x, p.from.y, p.from.w, p.from.h));
    EXPECT_EQ(script.left(), 0u);
    EXPECT_EQ(world.room, p.expected);

    int cell = 0;
    // Rows must be the outer loop, because alphas are drawn row by row and the cell counter
    // follows that order.
    for (int row = 0; row < kMapRows; ++row) {
        for (int column = 0; column < kMapCols; ++column) {
            const bool inside = column >= p.expected.x && column < p.expected.x + p.expected.w &&
                                row >= p.expected.y && row < p.expected.y + p.expected.h;
            EXPECT_EQ(world.tiles[column][row].solid, inside ? 0 : 1) << column << "," << row;
            if (inside) {
                EXPECT_EQ(world.tiles[column][row].alpha, 32 + cell % 32) << column << "," << row;
                ++cell;
            }
        }
    }
}

// Rooms 3..6 tiles a side: width = draw + 3, height = draw + 3. A corridor roll under 3 makes a
// corridor: a following 1 flattens it to one row, 0 thins it to one column.
INSTANTIATE_TEST_SUITE_P(
    EachDirection, CarveRoomPlacement,
    testing::Values(
        Placement{"Above", {10, 8, 3, 3}, {0, 1, 0, 3, 2}, {11, 5, 4, 3}},
        Placement{"RightOf", {10, 8, 3, 3}, {1, 0, 1, 4, 3}, {13, 10, 3, 4}},
        Placement{
            "BelowPulledUpByThePreviousHeight", {10, 8, 4, 4}, {2, 0, 0, 4, 1}, {10, 11, 3, 3}},
        Placement{"LeftOf", {10, 8, 3, 3}, {3, 1, 0, 3, 3}, {6, 6, 4, 3}},
        Placement{"HorizontalCorridor", {10, 8, 3, 3}, {1, 2, 2, 0, 1, 0}, {13, 7, 5, 1}},
        Placement{"VerticalCorridor", {10, 8, 3, 3}, {0, 2, 2, 2, 0, 0}, {9, 3, 1, 5}},
        Placement{
            "RightPulledLeftByThePreviousWidth", {20, 8, 5, 3}, {1, 3, 0, 4, 1}, {21, 8, 6, 3}}),
    [](const testing::TestParamInfo<Placement>& info) { return info.param.name; });

TEST(CarveRoom, TurnsDownAProposalThatFailsItsDirectionTest) {
    // From column 1, a room to the left never fits; the second proposal (above) does.
    World world;
    FillWorld(world, {});
    // A proposal that is turned down never draws a placement, so the first takes four numbers and
    // the second five.
    std::vector<int> draws = {3, 0, 0, 4, /* retry */ 0, 0, 0, 4, 0};
    for (int draw : AlphaDraws(9))
        draws.push_back(draw);
    ScriptedRandom script(draws);
    EXPECT_TRUE(world.CarveRoom(1, 8, 3, 3));
    EXPECT_EQ(world.room, (Room{0, 5, 3, 3}));
    EXPECT_EQ(script.left(), 0u);
}

TEST(CarveRoom, GivesUpAfter101TestedProposalsAndChangesNothing) {
    World world;
    FillWorld(world, {"", "", "", "", "", "", "", "", "#...#"});
    world.room = {1, 8, 3, 1};
    const World before = world;

    // Left of column 1 never fits: 101 proposals are tested and turned down, and a 102nd is
    // drawn but never tested.
    std::vector<int> draws;
    // That makes 102 * 4 = 408 draws; giving up one proposal sooner would leave four in the
    // script.
    for (int proposal = 0; proposal < 102; ++proposal)
        draws.insert(draws.end(), {3, 0, 0, 4});
    ScriptedRandom script(draws);
    EXPECT_FALSE(world.CarveRoom(1, 8, 3, 1));
    EXPECT_EQ(script.left(), 0u);
    EXPECT_EQ(world.room, before.room);
    EXPECT_EQ(std::memcmp(world.tiles, before.tiles, sizeof world.tiles), 0);
}

TEST(CarveRoom, ACellLeftOfTheMapStillDrawsItsAlphaButIsNotWritten) {
    // Above a room at column 0 with a placement draw of 0 puts the new room at column -1.
    World world;
    FillWorld(world, {});
    // The room covers columns -1 to 1, so nine alphas are drawn though only six cells are on the
    // map.
    std::vector<int> draws = {0, 0, 0, 3, 0};
    for (int draw : AlphaDraws(9))
        draws.push_back(draw);
    ScriptedRandom script(draws);
    EXPECT_TRUE(world.CarveRoom(0, 8, 3, 3));
    EXPECT_EQ(script.left(), 0u);
    EXPECT_EQ(world.room, (Room{-1, 5, 3, 3}));
    // Row 5: column -1 took draw 0, columns 0 and 1 took draws 1 and 2.
    EXPECT_EQ(world.tiles[0][5].alpha, 33);
    EXPECT_EQ(world.tiles[1][5].alpha, 34);
    // Row 7 begins with draw 6 at column -1, so column 0 takes draw 7 and holds 32 + 7.
    EXPECT_EQ(world.tiles[0][7].alpha, 39);
    EXPECT_TRUE(world.tiles[2][5].solid);
}

TEST(CarveRoom, ACellAboveTheMapStillDrawsItsAlphaButIsNotWritten) {
    World world;
    FillWorld(world, {});
    std::vector<int> draws = {1, 0, 0, 3, 0};
    for (int draw : AlphaDraws(9))
        draws.push_back(draw);
    ScriptedRandom script(draws);
    EXPECT_TRUE(world.CarveRoom(5, 0, 3, 3));
    EXPECT_EQ(script.left(), 0u);
    EXPECT_EQ(world.room, (Room{8, -1, 3, 3}));
    EXPECT_EQ(world.tiles[8][0].alpha, 35);  // row -1 used draws 0..2
    EXPECT_EQ(world.tiles[10][1].alpha, 40);
    EXPECT_TRUE(world.tiles[8][2].solid);
}

TEST(OpenPinchPoints, OpensBothKindsOfCheckerboardInReadingOrder) {
    struct Case {
        std::vector<std::string> map;
        int column, row;
    };
    // The first map has its solid cells on one diagonal of the square, the second on the other.
    const Case cases[] = {
        {{"", "", "", "", "", ".#", "#."}, 0, 5},
        {{"", "", "", "", "", "", "", "", "", "", "", "", "..........#.", "...........#",
          "............"},
         10,
         12},
    };
    for (const Case& c : cases) {
        World world;
        FillWorld(world, c.map);
        ScriptedRandom script({5, 6, 7, 8});
        world.OpenPinchPoints();
        EXPECT_EQ(script.left(), 0u);
        // Here the draw is stored as it is, without the 32 that carving adds, and the two cells
        // that were already open get a new alpha too.
        EXPECT_EQ(world.tiles[c.column][c.row].alpha, 5);
        EXPECT_EQ(world.tiles[c.column + 1][c.row].alpha, 6);
        EXPECT_EQ(world.tiles[c.column][c.row + 1].alpha, 7);
        EXPECT_EQ(world.tiles[c.column + 1][c.row + 1].alpha, 8);
        for (int dc = 0; dc < 2; ++dc) {
            for (int dr = 0; dr < 2; ++dr) {
                EXPECT_FALSE(world.tiles[c.column + dc][c.row + dr].solid);
            }
        }
    }
}

TEST(OpenPinchPoints, LeavesAMapWithoutCheckerboardsAlone) {
    World world;
    // Straight walls and a corner with three solid cells are not pinch points; only two solid
    // cells facing diagonally are.
    FillWorld(world, {"", "..##", "..##", "####"});
    const World before = world;
    ScriptedRandom script({});
    world.OpenPinchPoints();
    EXPECT_EQ(std::memcmp(world.tiles, before.tiles, sizeof world.tiles), 0);
}

}  // namespace
