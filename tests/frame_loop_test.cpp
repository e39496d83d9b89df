#include <gtest/gtest.h>

#include "support/play_harness.h"

namespace {

TEST(FrameLoop, ClosingTheWindowEndsTheRunAfterThatFrameIsPresented) {
    PlayHarness play;
    play.Frames(3);
    play.RequestClose();
    EXPECT_EQ(play.RunUntilClosed(), 1);
    EXPECT_TRUE(play.game->quit);
    EXPECT_EQ(play.presented, 4);
}

TEST(FrameLoop, EscapeNeverEndsTheRun) {
    PlayHarness play;
    play.Hold(Keys({&FrameKeys::pause}), 120);
    EXPECT_FALSE(play.game->quit);
    play.RequestClose();
    EXPECT_EQ(play.RunUntilClosed(), 1);
}

TEST(FrameLoop, TheFirstWorldStartsOnTheTitleWithCoinsAHeartAndNoEnemies) {
    PlayHarness play;
    const GameState& game = *play.game;
    EXPECT_EQ(game.screen, ScreenState::Title);
    EXPECT_EQ(game.enemyCount, 0);
    EXPECT_EQ(game.biome, 0);
    for (int i = 0; i < kCoinsPerWorld; ++i)
        EXPECT_TRUE(game.coins[i].active);
    EXPECT_EQ(game.heart.x, game.world.spawnX);
    EXPECT_EQ(game.heart.y, game.world.spawnY);
}

}  // namespace
