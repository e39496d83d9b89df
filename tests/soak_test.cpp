#include <gtest/gtest.h>

#include <random>

#include "media/sfml_compat.h"
#include "support/play_harness.h"

namespace {

// Long play-throughs with a restless player: the character wanders, chases the heart, stands
// still for the enemies, presses R and the toggles, while time sometimes jumps ahead. After
// every frame the state must still make sense.
struct SoakReport {
    int won = 0;
    int died = 0;
    int levels = 0;
};

FrameKeys Towards(float x, float y, const GameState& game, std::mt19937& dice) {
    FrameKeys keys;
    const float dx = x - game.player.x;
    const float dy = y - game.player.y;
    if (dice() % 2) {
        keys.right = dx > 0;
        keys.left = dx < 0;
    } else {
        keys.down = dy > 0;
        keys.up = dy < 0;
    }
    return keys;
}

FrameKeys AnyKeys(std::mt19937& dice) {
    FrameKeys keys;
    const unsigned bits = dice();
    keys.up = bits & 1;
    keys.down = bits & 2;
    keys.left = bits & 4;
    keys.right = bits & 8;
    keys.restart = (bits & 0x3F0) == 0x3F0;
    keys.sound = (bits & 0xFC00) == 0xFC00;
    keys.pause = (bits & 0x3F0000) == 0x3F0000;
    keys.start = bits & 0x400000;
    keys.readme = bits & 0x800000;
    return keys;
}

void ExpectSane(const GameState& game, const PlayHarness& play) {
    const int n = game.enemyCount;
    ASSERT_TRUE(n == 0 || n == 2 || n == 3 || n == 4 || n == 10) << n << " at " << play.Where();
    ASSERT_GE(game.hud.coins, 0) << play.Where();
    ASSERT_GE(game.biome, 0) << play.Where();
    ASSERT_LT(game.biome, kBiomeCount) << play.Where();
    for (int i = 0; i < kCoinsPerWorld; ++i) {
        const Coin& coin = game.coins[i];
        if (coin.active) {
            ASSERT_FALSE(game.world.IsSolidAt(coin.x, coin.y)) << play.Where();
        }
    }
    for (int heart : game.hud.hearts)
        ASSERT_TRUE(heart == 0 || heart == 1) << play.Where();
}

SoakReport PlayRestlessly(unsigned seed, int frames) {
    PlayHarness play(seed);
    // Every frame is still drawn in full, but into a tiny target: the soak is about the rules,
    // and filling 512 x 288 pixels in software would be most of its time.
    SizeRenderTexture(play.screen, 8, 8);
    GameState& game = *play.game;
    std::mt19937 dice(seed);
    SoakReport report;
    int mood = 0;
    int lastBiome = game.biome;
    for (int frame = 0; frame < frames; ++frame) {
        if (frame % 90 == 0) mood = static_cast<int>(dice() % 4);
        const bool wasWon = game.player.won, wasDead = game.player.dead;
        switch (mood) {
            case 0:
                play.held = Towards(game.heart.x, game.heart.y, game, dice);
                break;
            case 1:
                play.held = AnyKeys(dice);
                break;
            case 2:  // look for trouble
                play.held = Towards(game.enemies[0].x, game.enemies[0].y, game, dice);
                break;
            default:
                play.held = FrameKeys{};
                break;
        }
        if (game.player.dead && dice() % 20 == 0) play.held.restart = true;
        play.Frame(dice() % 200 == 0 ? 2.5f : PlayHarness::kFrameSeconds);
        if (game.player.won && !wasWon) ++report.won;
        if (game.player.dead && !wasDead) ++report.died;
        if (game.biome != lastBiome) ++report.levels;
        lastBiome = game.biome;
        ExpectSane(game, play);
        if (testing::Test::HasFatalFailure()) return report;
    }
    return report;
}

class Soak : public testing::TestWithParam<unsigned> {};

TEST_P(Soak, TwentyFiveThousandRestlessFramesKeepTheGameSane) {
    const SoakReport report = PlayRestlessly(GetParam(), 25000);
    EXPECT_GT(report.won, 0);
    EXPECT_GT(report.died, 0);
    EXPECT_GT(report.levels, report.won);
}

INSTANTIATE_TEST_SUITE_P(FourSeeds, Soak, testing::Values(1u, 2u, 3u, 4u));

}  // namespace
