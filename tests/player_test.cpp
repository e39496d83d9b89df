#include <gtest/gtest.h>

#include "support/lone_character.h"
#include "support/play_harness.h"
#include "support/scripted_random.h"
#include "support/text_map.h"

namespace {

const FrameKeys kRight = Keys({&FrameKeys::right});

TEST(PlayerMovement, TwoHeldDirectionsMoveOnBothAxesAtOnce) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    play.Hold(Keys({&FrameKeys::right, &FrameKeys::down}), 3);
    EXPECT_EQ(game.player.x, 166);
    EXPECT_EQ(game.player.y, 134);
    EXPECT_EQ(game.player.facing, kFacingRight);  // the last of the keys tested
    EXPECT_EQ(game.player.vx, 0);
    EXPECT_EQ(game.player.vy, 0);
}

TEST(PlayerMovement, FacingIsSetByTheLastHeldKeyInTestingOrder) {
    struct Case {
        FrameKeys keys;
        Facing facing;
    };
    const Case cases[] = {
        {Keys({&FrameKeys::up}), kFacingUp},
        {Keys({&FrameKeys::up, &FrameKeys::down}), kFacingDown},
        {Keys({&FrameKeys::up, &FrameKeys::left}), kFacingLeft},
        {Keys({&FrameKeys::left, &FrameKeys::right}), kFacingRight},
        {Keys({&FrameKeys::down, &FrameKeys::left}), kFacingLeft},
    };
    PlayHarness play;
    ClearStage(*play.game);
    for (const Case& c : cases) {
        play.Hold(c.keys, 1);
        EXPECT_EQ(play.game->player.facing, c.facing) << play.Where();
    }
}

TEST(PlayerMovement, AMoveEndingWithItsCentreInAWallIsCancelledWhole) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    // A wall at tile (11, 8): the centre (160 + 8 + 2, 128 + 8) is still open after one
    // step right, then 174 + 2 + 8 = 184 is not... one more step would reach column 11.
    game.world.tiles[11][8] = Tile{1, 255};
    play.Hold(kRight, 3);  // 162, 164, 166: centre 174 stays in column 10
    EXPECT_EQ(game.player.x, 166);
    play.Hold(kRight, 5);  // 168 would put the centre at 176: column 11, a wall
    EXPECT_EQ(game.player.x, 166);

    // Diagonally the whole move is refused, even though the vertical half alone was open.
    play.Hold(Keys({&FrameKeys::right, &FrameKeys::up}), 1);
    EXPECT_EQ(game.player.x, 166);
    EXPECT_EQ(game.player.y, 128);
}

TEST(PlayerMovement, KeysHeldWhilePausedAddUpAndMoveAtOnceWhenUnpaused) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    play.Wait(1);
    play.Hold(Keys({&FrameKeys::pause}), 1);
    ASSERT_TRUE(game.paused);
    play.Hold(Keys({&FrameKeys::left}), 10);
    EXPECT_EQ(game.player.x, 160);
    EXPECT_EQ(game.player.facing, kFacingLeft);  // the keys still turn the character
    play.Wait(1);
    play.Hold(Keys({&FrameKeys::pause}), 1);
    EXPECT_FALSE(game.paused);
    EXPECT_EQ(game.player.x, 140);
}

TEST(PlayerMovement, OnTheTitleScreenTheCharacterAlreadyWalks) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    game.screen = ScreenState::Title;
    play.Hold(kRight, 4);
    EXPECT_EQ(game.player.x, 168);
    EXPECT_EQ(game.screen, ScreenState::Title);
}

TEST(PlayerAnimation, DeathAndVictoryFramesFollowTheirClocks) {
    struct Case {
        bool dead, won;
        float seconds;
        SheetCell cell;
    };
    const Case cases[] = {
        {true, false, 0.4f, {0, 1}}, {true, false, 1.0f, {2, 1}}, {true, false, 1.6f, {3, 1}},
        {true, false, 30.f, {3, 1}}, {false, true, 0.2f, {2, 0}}, {false, true, 0.6f, {3, 0}},
        {false, true, 4.9f, {3, 0}}, {true, true, 0.6f, {1, 1}},  // death wins over victory
    };
    for (const Case& c : cases) {
        LoneCharacter lone;
        Player& player = lone.player;
        if (c.dead) player.Die();
        if (c.won) player.Win();
        lone.time.Advance(c.seconds);
        EXPECT_EQ(player.Cell(), c.cell)
            << "dead " << c.dead << ", won " << c.won << ", at " << c.seconds << " s";
    }
}

TEST(PlayerAnimation, StandingShowsTheFacingColumn) {
    LoneCharacter lone;
    Player& player = lone.player;
    for (Facing facing : {kFacingUp, kFacingRight, kFacingDown, kFacingLeft}) {
        player.facing = facing;
        EXPECT_EQ(player.Cell(), (SheetCell{facing, 2}));
    }
}

// The sheet's character row holds the four facings in the columns up, right, down, left.
TEST(PlayerAnimation, EachArrowShowsItsOwnSheetColumn) {
    const struct {
        FrameKey key;
        int left;  // of the drawn cell, in sheet pixels
    } kArrows[] = {{&FrameKeys::up, 0},
                   {&FrameKeys::right, 16},
                   {&FrameKeys::down, 32},
                   {&FrameKeys::left, 48}};
    for (const auto& arrow : kArrows) {
        PlayHarness play;
        ClearStage(*play.game);
        play.Hold(Keys({arrow.key}), 1);
        EXPECT_EQ(play.game->player.Cell(), (SheetCell{arrow.left / 16, 2}));
    }
}

// Standing on the heart, the character celebrates where it stands: the keys still turn it and
// add to its velocity, for the next level's first step.
TEST(PlayerMovement, AfterAWinKeysTurnTheCharacterButItStandsStill) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    HeartUnderTheCharacter(game);
    play.Frame();
    ASSERT_TRUE(game.player.won);
    play.Hold(Keys({&FrameKeys::up}), 2);
    play.Hold(Keys({&FrameKeys::left}), 3);
    EXPECT_EQ(game.player.x, 160);
    EXPECT_EQ(game.player.y, 128);
    EXPECT_EQ(game.player.vx, -6);
    EXPECT_EQ(game.player.vy, -4);
    EXPECT_EQ(game.player.facing, kFacingLeft);
}

TEST(PlayerPlacement, StandsOnATileOfTheLastRoomCarved) {
    World world;
    world.room = {-3, 4, 3, 2};  // a room that reaches past the left edge
    LoneCharacter lone;
    Player& player = lone.player;
    player.facing = kFacingLeft;
    player.vx = 6;
    // The column comes from the room's width, the row from its height: swapped, 2 and 3 would
    // land on column -3 and row 4.
    ScriptedRandom script({2, 3});
    player.PlaceInRoom(world);
    EXPECT_EQ(player.x, -16);  // column -1: the character may start outside the window
    EXPECT_EQ(player.y, 80);
    EXPECT_EQ(player.facing, kFacingLeft);
    EXPECT_EQ(player.vx, 6);
}

// The wall probe is the sprite's centre, (x + 8, y + 8), whichever way the character walks: it
// walks on, 2 px a frame, until one more step would put the centre in the wall.
TEST(PlayerMovement, TheWallProbeIsTheCentreOfTheSpriteInEveryDirection) {
    const struct {
        const char* way;
        FrameKey key;
        int wallColumn, wallRow;
        float x, y;  // where the character stops, starting from (160, 128)
    } kCases[] = {
        {"up", &FrameKeys::up, 10, 6, 160, 104},        // centre 112: row 7; 110 is row 6
        {"down", &FrameKeys::down, 10, 10, 160, 150},   // centre 158: row 9; 160 is row 10
        {"left", &FrameKeys::left, 6, 8, 104, 128},     // centre 112: column 7
        {"right", &FrameKeys::right, 14, 8, 214, 128},  // centre 222: column 13
    };
    for (const auto& c : kCases) {
        PlayHarness play;
        GameState& game = *play.game;
        ClearStage(game);
        game.world.tiles[c.wallColumn][c.wallRow] = Tile{1, 255};
        play.Hold(Keys({c.key}), 40);
        EXPECT_EQ(game.player.x, c.x) << c.way;
        EXPECT_EQ(game.player.y, c.y) << c.way;
    }
}

}  // namespace
