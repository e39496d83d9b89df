#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <string>

#include "media/sfml_compat.h"
#include "support/lone_character.h"
#include "support/play_harness.h"
#include "support/scripted_random.h"
#include "support/text_map.h"

namespace {

struct Heading {
    float vx, vy;
    Facing facing;
};

TEST(EnemyFacing, ComparesTheSignedComponents) {
    const Heading headings[] = {
        {-0.9f, 0.44f, kFacingDown}, {1, 0, kFacingUp},        {-1, 0, kFacingDown},
        {0, 1, kFacingDown},         {0, -1, kFacingUp},       {1, 0.5f, kFacingRight},
        {0.5f, 1, kFacingDown},      {-1, -0.5f, kFacingLeft}, {1, -0.1f, kFacingUp},
        {-0.5f, -1, kFacingUp},
    };
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    for (const Heading& h : headings) {
        Enemy& enemy = game.enemies[0];
        enemy.active = true;
        enemy.x = 240;
        enemy.y = 128;
        game.player.x = enemy.x + h.vx * 100;
        game.player.y = enemy.y + h.vy * 100;
        enemy.Update(game.player, game.world);
        EXPECT_EQ(enemy.facing, h.facing) << "heading " << h.vx << ", " << h.vy;
        EXPECT_EQ(enemy.vx, 0);
        EXPECT_EQ(enemy.vy, 0);
    }
}

TEST(EnemyStep, CrawlsOnePixelTowardsTheCharacterEachFrame) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    Enemy& enemy = PutEnemyAt(game, 260, 128);
    play.Frames(10);
    EXPECT_FLOAT_EQ(enemy.x, 250);
    EXPECT_FLOAT_EQ(enemy.y, 128);
    EXPECT_EQ(enemy.facing, kFacingDown);  // exactly left looks down
}

TEST(EnemyStep, AStepEndingInAWallIsNotTakenAndItNeverSlides) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    // The probe (x + 8, y + 10) sits at the left edge of tile 15; tile 14 is wall.
    game.world.tiles[14][8] = Tile{1, 255};
    Enemy& enemy = PutEnemyAt(game, 232, 126);
    play.Frames(30);
    EXPECT_FLOAT_EQ(enemy.x, 232);
    EXPECT_FLOAT_EQ(enemy.y, 126);
}

TEST(EnemySpawn, TakesTheFirstOpenCandidateFarEnoughAway) {
    World world;
    FillWorld(world,
              {"", "", "......", "", "", "", "", "", "......", "", "", "", "", "", "......"});
    LoneCharacter lone(0, 32);
    const Player& player = lone.player;
    Enemy enemy;
    enemy.facing = kFacingLeft;
    enemy.active = false;  // it sat the last level out
    // A wall, open tiles 16 px and 125 px away, then an open tile 202 px away.
    ScriptedRandom script({5, 5, 3, 2, 5, 8, 4, 14});
    enemy.Spawn(world, player);
    EXPECT_EQ(script.left(), 0u);
    EXPECT_TRUE(enemy.active);
    EXPECT_EQ(enemy.x, 64);
    EXPECT_EQ(enemy.y, 224);
    EXPECT_EQ(enemy.facing, kFacingLeft);  // kept from the last level
}

TEST(EnemySpawn, InACaveWithNoTileFarEnoughTheEnemySitsOut) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    FillWorld(game.world, {"", "", "", "", "", "", "", "", "", "..........####.."});
    game.player.x = 80;
    game.player.y = 144;
    Enemy& enemy = game.enemies[0];
    std::vector<int> draws;
    for (int i = 0; i < 100; ++i)
        draws.insert(draws.end(), {i % 10, 9});
    draws.insert(draws.end(), {3, 9});
    {
        ScriptedRandom script(draws);
        enemy.Spawn(game.world, game.player);
        EXPECT_EQ(script.left(), 0u);
    }
    EXPECT_FALSE(enemy.active);
    EXPECT_EQ(enemy.x, 48);

    // Parked on the character's own tile, it still never touches nor moves nor shows.
    game.enemyCount = 1;
    enemy.x = game.player.x;
    enemy.y = game.player.y;
    play.Frames(5);
    EXPECT_FALSE(game.player.dead);
    EXPECT_EQ(enemy.x, game.player.x);
    sf::RenderTexture target;
    SizeRenderTexture(target, 64, 64);
    target.clear(sf::Color::Transparent);
    enemy.x = enemy.y = 0;
    enemy.Draw(target, play.whole->scene.sheet);
    target.display();
    EXPECT_EQ(PixelAt(target.getTexture().copyToImage(), 8, 8).a, 0);
}

// From the moment the character dies or wins, the enemies stand where they are, still drawn;
// one already on the character's spot stays there.
TEST(EnemyStep, OnceTheCharacterIsDeadOrHasWonEnemiesStandStillAndStayDrawn) {
    for (bool dead : {true, false}) {
        PlayHarness play;
        GameState& game = *play.game;
        ClearStage(game);
        Enemy& near = PutEnemyAt(game, 200, 128);
        game.enemyCount = 2;
        Enemy& onTop = game.enemies[1];
        onTop.active = true;
        onTop.x = game.player.x;
        onTop.y = game.player.y;
        if (dead) {
            game.player.Die();
        } else {
            game.player.Win();
        }
        play.Frames(30);
        const std::string what = dead ? "dead" : "won";
        EXPECT_EQ(near.x, 200) << what;
        EXPECT_EQ(near.y, 128) << what;
        EXPECT_EQ(onTop.x, game.player.x) << what;
        EXPECT_EQ(onTop.y, game.player.y) << what;
        EXPECT_TRUE(ShowsCell(play.Shown(), 200, 128, play.whole->scene.sheet.copyToImage(),
                              {near.facing, 3}))
            << what;
    }
}

// The sheet's enemy row holds the four facings in the columns up, right, down, left.
TEST(EnemyFacing, IsDrawnFromTheSheetColumnOfItsHeading) {
    const struct {
        float vx, vy;
        int left;  // of the drawn cell, in sheet pixels
    } kHeadings[] = {{-0.5f, -1, 0}, {1, 0.5f, 16}, {0.5f, 1, 32}, {-1, -0.5f, 48}};
    for (const auto& h : kHeadings) {
        PlayHarness play;
        GameState& game = *play.game;
        ClearStage(game);
        Enemy& enemy = PutEnemyAt(game, 240, 128);
        game.player.x = enemy.x + h.vx * 100;
        game.player.y = enemy.y + h.vy * 100;
        play.Frame();
        EXPECT_EQ(enemy.Cell(), (SheetCell{h.left / 16, 3})) << "heading " << h.vx << ", " << h.vy;
    }
}

TEST(EnemyStep, WhilePausedEnemiesNeitherCrawlNorKill) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    PutEnemyAt(game, game.player.x, game.player.y);  // on the character
    game.enemyCount = 2;
    game.enemies[1].active = true;
    game.enemies[1].x = 320;
    game.enemies[1].y = 128;
    play.Wait(1);
    play.Hold(Keys({&FrameKeys::pause}), 1);
    ASSERT_TRUE(game.paused);
    play.Frames(30);
    EXPECT_FALSE(game.player.dead);
    EXPECT_EQ(game.enemies[1].x, 320);
    EXPECT_EQ(game.enemies[1].y, 128);

    play.Wait(1);
    play.Hold(Keys({&FrameKeys::pause}), 1);  // going on: the first step runs the contact test
    EXPECT_TRUE(game.player.dead);
}

}  // namespace
