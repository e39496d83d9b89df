#include <gtest/gtest.h>

#include "support/play_harness.h"

namespace {

const FrameKeys kR = Keys({&FrameKeys::restart});

// Puts an enemy on the character: the next unpaused frame kills it.
void EnemyOnTheCharacter(GameState& game) { PutEnemyAt(game, game.player.x, game.player.y); }

bool NoHearts(const HudCounts& hud) {
    for (int heart : hud.hearts) {
        if (heart != 0) return false;
    }
    return true;
}

TEST(LevelRules, DyingCostsEveryCoinAndHeartAndBringsTwoToFourEnemies) {
    PlayHarness play(5);
    GameState& game = *play.game;
    ClearStage(game);
    game.hud.coins = 150;
    game.hud.hearts[3] = 1;
    EnemyOnTheCharacter(game);
    play.Frame();
    ASSERT_TRUE(game.player.dead) << play.Where();
    play.Wait(1);
    game.paused = true;  // the new level's coins and enemies stay where they land
    play.Hold(kR, 1);
    EXPECT_FALSE(game.player.dead);
    EXPECT_EQ(game.hud.coins, 0);
    EXPECT_TRUE(NoHearts(game.hud));
    EXPECT_GE(game.enemyCount, 2);
    EXPECT_LE(game.enemyCount, 4);
    EXPECT_EQ(game.biome, 1);
    EXPECT_EQ(play.whole->scene.hud.biomeName.getString(), "Snowy Peak");
}

TEST(LevelRules, WinningWithMoreThanAHundredCoinsBringsTenEnemiesFiveSecondsLater) {
    PlayHarness play(6);
    GameState& game = *play.game;
    ClearStage(game);
    game.hud.coins = 101;
    HeartUnderTheCharacter(game);
    play.Frame();
    ASSERT_TRUE(game.player.won);
    play.Frames(149);  // 4.97 s: still celebrating
    EXPECT_EQ(game.biome, 0);
    EXPECT_TRUE(game.player.won);
    game.paused = true;  // the new level's coins and enemies stay where they land
    play.Frames(2);
    EXPECT_EQ(game.biome, 1);
    EXPECT_FALSE(game.player.won);
    EXPECT_EQ(game.enemyCount, 10);
    EXPECT_EQ(game.hud.coins, 101);
    EXPECT_EQ(game.hud.hearts[0], 1);  // an ordinary win keeps the collection
}

TEST(LevelRules, RDoesNothingWhileTheCharacterStandsOnTheHeart) {
    PlayHarness play(7);
    GameState& game = *play.game;
    ClearStage(game);
    HeartUnderTheCharacter(game);
    play.Hold(kR, 120);  // 4 s of R, the heart resetting the clock every frame
    EXPECT_EQ(game.biome, 0);
    EXPECT_TRUE(game.player.won);
}

TEST(LevelRules, RWhileAliveSkipsToTheNextBiomeKeepingCoinsAndHearts) {
    PlayHarness play(8);
    GameState& game = *play.game;
    ClearStage(game);
    game.hud.coins = 42;
    game.hud.hearts[6] = 1;
    play.Wait(1);
    game.paused = true;  // the new level's coins and enemies stay where they land
    play.Hold(kR, 1);
    EXPECT_EQ(game.biome, 1);
    EXPECT_EQ(game.hud.coins, 42);
    EXPECT_EQ(game.hud.hearts[6], 1);
    play.Hold(kR, 15);  // the level start reset the debounce: nothing for half a second
    EXPECT_EQ(game.biome, 1);
    play.Hold(kR, 1);
    EXPECT_EQ(game.biome, 2);
}

TEST(LevelRules, RWorksOnEveryScreenAndEvenWhilePaused) {
    PlayHarness play(9);
    GameState& game = *play.game;
    ASSERT_EQ(game.screen, ScreenState::Title);
    play.Wait(1);
    play.Hold(Keys({&FrameKeys::pause}), 1);
    ASSERT_TRUE(game.paused);
    play.Wait(1);
    play.Hold(kR, 1);
    EXPECT_EQ(game.biome, 1);
    EXPECT_TRUE(game.paused);
    EXPECT_EQ(game.screen, ScreenState::Title);
}

TEST(LevelRules, HeartAndEnemyInOneFrameEndsInDeathAtTheAutomaticStart) {
    PlayHarness play(10);
    GameState& game = *play.game;
    ClearStage(game);
    game.hud.coins = 30;
    HeartUnderTheCharacter(game);
    EnemyOnTheCharacter(game);
    play.Frame();
    EXPECT_TRUE(game.player.won);
    EXPECT_TRUE(game.player.dead);
    EXPECT_EQ(game.player.Cell().row, 1);  // the death animation shows
    EXPECT_EQ(play.whole->sounds.channels->ohno.getStatus(), sf::Sound::Status::Playing);
    EXPECT_EQ(play.whole->sounds.channels->fanfare.getStatus(), sf::Sound::Status::Playing);
    EXPECT_EQ(game.hud.hearts[0], 1);

    play.Wait(5);
    game.paused = true;  // the new level's coins and enemies stay where they land
    play.Frame();
    EXPECT_EQ(game.biome, 1);
    EXPECT_FALSE(game.player.dead);
    EXPECT_EQ(game.hud.coins, 0);
    EXPECT_TRUE(NoHearts(game.hud));
}

TEST(LevelRules, ACompletedCollectionStartsAgainAtTheNextLevel) {
    PlayHarness play(11);
    GameState& game = *play.game;
    ClearStage(game);
    for (int biome = 1; biome < kBiomeCount; ++biome)
        game.hud.hearts[biome] = 1;
    HeartUnderTheCharacter(game);
    play.Frame();
    EXPECT_TRUE(game.hud.HasAllHearts());
    play.Wait(5);
    play.Frame();
    EXPECT_EQ(game.biome, 1);
    EXPECT_TRUE(NoHearts(game.hud));
}

TEST(LevelRules, TheBiomeAdvancesAfterEveryKindOfLevelEndAndWrapsAround) {
    PlayHarness play(12);
    GameState& game = *play.game;
    for (int level = 1; level <= 17; ++level) {
        ClearStage(game);
        switch (level % 3) {
            case 0:  // skipped with R
                play.Wait(1);
                play.Hold(kR, 1);
                break;
            case 1:  // won
                HeartUnderTheCharacter(game);
                play.Frame();
                play.Wait(5);
                play.Frame();
                break;
            default:  // lost
                EnemyOnTheCharacter(game);
                play.Frame();
                play.Wait(1);
                play.Hold(kR, 1);
                break;
        }
        ASSERT_EQ(game.biome, level % kBiomeCount) << play.Where();
        ASSERT_FALSE(game.player.dead);
        ASSERT_FALSE(game.player.won);
    }
}

// More than 100 coins bring ten enemies; a hundred is not more than a hundred.
TEST(LevelRules, TenEnemiesComeOnlyWithMoreThanAHundredCoins) {
    const struct {
        int coins;
        int fewest, most;
    } kCases[] = {{99, 2, 4}, {100, 2, 4}, {101, 10, 10}};
    for (const auto& c : kCases) {
        PlayHarness play(14);
        GameState& game = *play.game;
        ClearStage(game);
        game.hud.coins = c.coins;
        play.Wait(1);
        play.Hold(kR, 1);  // R while alive keeps the coins
        EXPECT_GE(game.enemyCount, c.fewest) << c.coins << " coins";
        EXPECT_LE(game.enemyCount, c.most) << c.coins << " coins";
    }
}

}  // namespace
