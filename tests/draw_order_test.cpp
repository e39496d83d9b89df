#include <gtest/gtest.h>

#include <vector>

#include "support/play_harness.h"
#include "support/scripted_random.h"

// Which random draw feeds which placement, at start-up and at a level start. The cave is carved
// from draws of all ones, so its open tiles are known; every draw after it is chosen so that
// two of them swapped would land somewhere else, or on a wall and draw again.
namespace {

struct Tile2 {
    int column, row;
};

// Twenty coin tiles, all open in the cave of ones, none of them on the heart.
std::vector<Tile2> CoinTiles() {
    std::vector<Tile2> tiles;
    for (int column = 13; column < 28; ++column)
        tiles.push_back({column, 7});
    for (int row = 8; row < 11; ++row)
        tiles.push_back({9 + row - 8, row});
    tiles.push_back({12, 10});
    tiles.push_back({11, 8});
    return tiles;
}

void AddCoinDraws(std::vector<int>& draws) {
    for (const Tile2& tile : CoinTiles())
        draws.insert(draws.end(), {tile.column, tile.row});
}

void ExpectCoinsOnTheirTiles(const GameState& game) {
    const std::vector<Tile2> tiles = CoinTiles();
    for (int i = 0; i < kCoinsPerWorld; ++i) {
        EXPECT_EQ(game.coins[i].x, tiles[i].column * 16.0f) << "coin " << i;
        EXPECT_EQ(game.coins[i].y, tiles[i].row * 16.0f) << "coin " << i;
        EXPECT_TRUE(game.coins[i].active) << "coin " << i;
    }
}

TEST(DrawOrder, StartUpCarvesThenPlacesTheCoinsThenTheCharacter) {
    const World& cave = TheCaveOfOnes().world;
    // Coin 0 first draws a wall and draws again; the character's column is the last room's
    // column 2, and its row draw can only give the room's one row.
    std::vector<int> draws = {0, 0};
    AddCoinDraws(draws);
    draws.insert(draws.end(), {2, 5});
    ScriptedRandom script(AfterTheCaveOfOnes(draws));
    PlayHarness play;
    const GameState& game = *play.game;
    EXPECT_EQ(script.left(), 0u);
    ExpectCoinsOnTheirTiles(game);
    EXPECT_EQ(game.heart.x, cave.spawnX);
    EXPECT_EQ(game.heart.y, cave.spawnY);
    EXPECT_EQ(game.player.x, (cave.room.x + 2) * 16.0f);
    EXPECT_EQ(game.player.y, cave.room.y * 16.0f);
    EXPECT_EQ(game.enemyCount, 0);
}

// The draws of a level start in the cave of ones: four enemies, the character on column 26 of
// row 7, the enemies far to the west (the first one after a candidate too close to the
// character), then the coins.
std::vector<int> LevelStartDraws() {
    std::vector<int> draws = {2, 2, 1};
    draws.insert(draws.end(), {25, 7, 9, 9, 10, 10, 11, 8, 12, 9});
    AddCoinDraws(draws);
    return AfterTheCaveOfOnes(draws);
}

TEST(DrawOrder, ALevelStartCarvesThenDrawsTheEnemyCountCharacterEnemiesAndCoins) {
    PlayHarness play;
    GameState& game = *play.game;
    {
        ScriptedRandom script(LevelStartDraws());
        StartNextLevel(game);
        EXPECT_EQ(script.left(), 0u);
    }
    const World& cave = TheCaveOfOnes().world;
    EXPECT_EQ(game.enemyCount, 4);
    EXPECT_EQ(game.player.x, 26 * 16.0f);
    EXPECT_EQ(game.player.y, 7 * 16.0f);
    EXPECT_EQ(game.heart.x, cave.spawnX);
    EXPECT_EQ(game.heart.y, cave.spawnY);
    const Tile2 enemyTiles[] = {{9, 9}, {10, 10}, {11, 8}, {12, 9}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(game.enemies[i].active) << "enemy " << i;
        EXPECT_EQ(game.enemies[i].x, enemyTiles[i].column * 16.0f) << "enemy " << i;
        EXPECT_EQ(game.enemies[i].y, enemyTiles[i].row * 16.0f) << "enemy " << i;
    }
    ExpectCoinsOnTheirTiles(game);
}

// Keys held while the character lies dead add to its velocity; the level start keeps it, and
// the new level's first step spends it all at once.
TEST(DrawOrder, KeysHeldWhileDeadMoveTheCharacterByTheirSumInTheNextLevel) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    PutEnemyAt(game, game.player.x, game.player.y);
    play.Frame();
    ASSERT_TRUE(game.player.dead);
    play.Hold(Keys({&FrameKeys::right}), 5);
    EXPECT_EQ(game.player.vx, 10);
    play.Wait(1);
    {
        ScriptedRandom script(LevelStartDraws());
        play.Hold(Keys({&FrameKeys::restart}), 1);
    }
    // Placed on column 26 (x 416), then 10 px on: the centre stays in the open row.
    EXPECT_EQ(game.player.x, 426);
    EXPECT_EQ(game.player.y, 112);
    EXPECT_EQ(game.player.vx, 0);
}

}  // namespace
