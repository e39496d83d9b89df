/*
 * Checks how near coins, hearts and enemies must be to touch the character, then what whole frames
 * do with coins. The distance tests go through ExpectTouching, which runs no frames: it sets
 * positions and asks the contact method directly. The others drive a PlayHarness and read the
 * outcome from the coins' active flags and the HUD count. Those that place coins themselves call
 * ClearStage first and set position and active flag afterwards.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "support/lone_character.h"
#include "support/play_harness.h"

namespace {

// Pickup position minus character position, in pixels, with the expected answer. Since y grows
// downwards, a positive dy puts the pickup below the character.
struct Offset {
    float dx, dy;
    bool touching;
};

// Puts the pickup at each offset from the character and asks whether they touch.
template <typename Pickup, typename Touches>
void ExpectTouching(std::initializer_list<Offset> offsets, Touches touches) {
    LoneCharacter lone(100, 100);
    const Player& player = lone.player;
    // One object serves every row and only its position changes, so the rows marked true need a
    // default-built pickup to be touchable.
    Pickup pickup;
    for (const Offset& o : offsets) {
        pickup.x = player.x + o.dx;
        pickup.y = player.y + o.dy;
        EXPECT_EQ(touches(pickup, player), o.touching) << "at +" << o.dx << ", +" << o.dy;
    }
}

TEST(Pickups, CoinBoxIsInclusiveOnEverySide) {
    // Rows come in pairs, the last offset that touches and the first that does not: x from -10 to
    // 10, y from -12 to 13. The last two rows sit at both limits at once, which a round reach
    // would refuse.
    ExpectTouching<Coin>({{10, 0, true},
                          {11, 0, false},
                          {-10, 0, true},
                          {-11, 0, false},
                          {0, 13, true},
                          {0, 14, false},
                          {0, -12, true},
                          {0, -13, false},
                          {10, 13, true},
                          {-10, -12, true}},
                         [](const Coin& coin, const Player& p) { return coin.IsTouchedBy(p); });
}

TEST(Pickups, HeartBoxIsInclusiveOnEverySide) {
    // The reach is lopsided: 9 to the right but 11 to the left, 16 below but 12 above. Mirroring
    // one side's limit onto the other would break a row.
    ExpectTouching<Heart>({{9, 0, true},
                           {10, 0, false},
                           {-11, 0, true},
                           {-12, 0, false},
                           {0, 16, true},
                           {0, 17, false},
                           {0, -12, true},
                           {0, -13, false}},
                          [](const Heart& heart, const Player& p) { return heart.IsReachedBy(p); });
}

TEST(EnemyContact, KillsWhenTheBodiesOverlapInclusively) {
    // This box is tighter than the coin's, x from -7 to 5 and y from -9 to 8.
    ExpectTouching<Enemy>({{5, 0, true},
                           {6, 0, false},
                           {-7, 0, true},
                           {-8, 0, false},
                           {0, 8, true},
                           {0, 9, false},
                           {0, -9, true},
                           {0, -10, false}},
                          [](const Enemy& enemy, const Player& p) { return enemy.Touches(p); });
}

TEST(EnemyContact, NeitherTheDeadNorAnEnemySittingOutKill) {
    LoneCharacter lone;
    Player& player = lone.player;
    Enemy enemy;
    player.dead = true;
    EXPECT_FALSE(enemy.Touches(player));
    // Revived before the enemy is switched off, so the second answer cannot come from the dead
    // flag.
    player.dead = false;
    enemy.active = false;
    EXPECT_FALSE(enemy.Touches(player));
}

TEST(Pickups, ACoinOnTheHeartVanishesUncountedInTheFirstUnpausedFrame) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    game.coins[3].x = game.heart.x;
    game.coins[3].y = game.heart.y;
    game.coins[3].active = true;
    game.paused = true;
    play.Frame();
    // The paused frame must leave the coin alone; otherwise the later check could not tell which
    // frame removed it.
    EXPECT_TRUE(game.coins[3].active);
    game.paused = false;
    play.Frame();
    EXPECT_FALSE(game.coins[3].active);
    EXPECT_EQ(game.hud.coins, 0);
}

// Only the heart's own tile loses its coin: one on the heart's row or column stays.
TEST(Pickups, OnlyACoinOnTheHeartsOwnTileVanishes) {
    const struct {
        // Steps of 16 are one tile, so the rows are the heart's own tile, its left neighbour, the
        // one above and the diagonal one.
        float dx, dy;
        bool stays;
    } kPlaces[] = {{0, 0, false}, {-16, 0, true}, {0, -16, true}, {-16, -16, true}};
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    for (int i = 0; i < 4; ++i) {
        game.coins[i].x = game.heart.x + kPlaces[i].dx;
        game.coins[i].y = game.heart.y + kPlaces[i].dy;
        game.coins[i].active = true;
    }
    play.Frame();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(game.coins[i].active, kPlaces[i].stays)
            << "coin at heart + (" << kPlaces[i].dx << ", " << kPlaces[i].dy << ")";
    }
}

TEST(Pickups, TwoCoinsOnOneTileCountTwoInOneFrame) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    // Two slots that are not adjacent share a tile, so a search that stopped at the first coin
    // found would count only one.
    for (int i : {0, 7}) {
        game.coins[i].x = 176;
        game.coins[i].y = 128;
        game.coins[i].active = true;
    }
    // After two frames the character is at 164 and the coins are 12 away, out of reach, so both
    // are taken in the third frame.
    play.Hold(Keys({&FrameKeys::right}), 3);  // 166 + 10 reaches the coins at 176
    EXPECT_EQ(game.hud.coins, 2);
    EXPECT_FALSE(game.coins[0].active);
    EXPECT_FALSE(game.coins[7].active);
    EXPECT_EQ(play.whole->sounds.channels->coin.getStatus(), sf::Sound::Status::Playing);
}

TEST(Pickups, WhilePausedNoCoinIsTakenButTheHeartStillIs) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    // Four pixels is well within a coin's reach of 10, so distance is not what keeps this coin.
    game.coins[0].x = game.player.x + 4;
    game.coins[0].y = game.player.y;
    game.coins[0].active = true;
    HeartUnderTheCharacter(game);
    play.Wait(1);
    play.Hold(Keys({&FrameKeys::pause}), 1);
    EXPECT_TRUE(game.paused);
    EXPECT_TRUE(game.player.won);
    EXPECT_EQ(game.hud.hearts[0], 1);
    EXPECT_TRUE(game.coins[0].active);
    EXPECT_EQ(game.hud.coins, 0);
}

TEST(Pickups, CoinsCanBeTakenBehindTheTitleScreen) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    game.screen = ScreenState::Title;
    game.coins[0].x = 160;
    // The character starts at y 128 and steps to 130, so the coin is 12 and then 10 below it,
    // within the limit of 13 either way.
    game.coins[0].y = 140;
    game.coins[0].active = true;
    play.Hold(Keys({&FrameKeys::down}), 1);
    EXPECT_EQ(game.hud.coins, 1);
    EXPECT_EQ(game.screen, ScreenState::Title);
}

TEST(Pickups, EveryWorldPlacesTwentyCoinsOnOpenTiles) {
    PlayHarness play(99);
    GameState& game = *play.game;
    for (int level = 0; level < 20; ++level) {
        for (int i = 0; i < kCoinsPerWorld; ++i) {
            const Coin& coin = game.coins[i];
            // Checked before the restart, so the first pass covers the world the harness starts
            // with.
            ASSERT_FALSE(game.world.IsSolidAt(coin.x, coin.y)) << play.Where();
        }
        play.Wait(1);
        play.Hold(Keys({&FrameKeys::restart}), 1);
    }
}

}  // namespace
