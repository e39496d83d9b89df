#include <gtest/gtest.h>

#include <SFML/Config.hpp>
#include <functional>
#include <string>

#include "support/play_harness.h"

namespace {

const FrameKeys kM = Keys({&FrameKeys::sound});
const FrameKeys kEscape = Keys({&FrameKeys::pause});
const FrameKeys kMAndRight = Keys({&FrameKeys::sound, &FrameKeys::right});

struct DebounceCase {
    const char* name;
    std::function<void(PlayHarness&)> play;
    bool soundOn;
    bool paused;
};

// At 30 frames a second the 0.5 s debounce runs out 16 frames after the frame that reset it
// (start-up resets it just before the first frame).
const DebounceCase kDebounceCases[] = {
    {"MTooSoonAfterStartDoesNothing", [](PlayHarness& p) { p.Hold(kM, 16); }, true, false},
    {"MActsOnceTheHalfSecondIsOver", [](PlayHarness& p) { p.Hold(kM, 17); }, false, false},
    {"MHeldWithAnArrowDoesNothing", [](PlayHarness& p) { p.Hold(kMAndRight, 60); }, true, false},
    {"MWithinHalfASecondOfReleasingAnArrowDoesNothing",
     [](PlayHarness& p) {
         p.Hold(Keys({&FrameKeys::right}), 30);
         p.Hold(kM, 15);
     },
     true, false},
    {"MHalfASecondAfterReleasingAnArrowActs",
     [](PlayHarness& p) {
         p.Hold(Keys({&FrameKeys::right}), 30);
         p.Hold(kM, 16);
     },
     false, false},
    {"MAndEscapeTogetherToggleOnlyTheSound",
     [](PlayHarness& p) {
         p.Wait(1);
         p.Hold(Keys({&FrameKeys::sound, &FrameKeys::pause}), 40);  // M acts 3 times
     },
     false, false},
};

void PrintTo(const DebounceCase& c, std::ostream* out) { *out << c.name; }

class Debounce : public testing::TestWithParam<DebounceCase> {};

TEST_P(Debounce, TogglesOnlyWhenTheSharedClockHasRunOut) {
    PlayHarness play;
    ClearStage(*play.game);
    GetParam().play(play);
    EXPECT_EQ(play.game->soundOn, GetParam().soundOn) << play.Where();
    EXPECT_EQ(play.game->paused, GetParam().paused) << play.Where();
}

INSTANTIATE_TEST_SUITE_P(Keys, Debounce, testing::ValuesIn(kDebounceCases),
                         [](const testing::TestParamInfo<DebounceCase>& info) {
                             return info.param.name;
                         });

TEST(Debounce, HoldingEscapeForTwoSecondsFlipsPauseFourTimes) {
    PlayHarness play;
    ClearStage(*play.game);
    play.Wait(1);
    play.held = kEscape;
    int flips = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const bool before = play.game->paused;
        play.Frame();
        if (play.game->paused != before) ++flips;
    }
    EXPECT_EQ(flips, 4);
}

// The options screen or the focus leaving pause as Escape pauses, but at once: the key clock
// may be far from run out. Asked again, they never resume.
TEST(Debounce, APauseAtOnceComesWhateverTheKeyClockSays) {
    PlayHarness play;
    ClearStage(*play.game);
    play.Hold(Keys({&FrameKeys::right}), 3);  // the key clock just started again
    play.Hold(Keys({&FrameKeys::pauseAtOnce}), 1);
    EXPECT_TRUE(play.game->paused);
    play.Wait(1);
    play.Hold(Keys({&FrameKeys::pauseAtOnce}), 3);
    EXPECT_TRUE(play.game->paused);
    play.Hold(kEscape, 1);
    EXPECT_FALSE(play.game->paused);
    // As after Escape, Escape goes on only once the half second is over.
    play.Wait(1);
    play.Hold(Keys({&FrameKeys::pauseAtOnce}), 1);
    play.Hold(kEscape, 15);
    EXPECT_TRUE(play.game->paused);
    play.Hold(kEscape, 1);
    EXPECT_FALSE(play.game->paused);
}

TEST(Focus, AnUnfocusedWindowHearsNoKeys) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    game.screen = ScreenState::Title;
    play.Wait(1);
    play.focused = false;
    play.Hold(Keys({&FrameKeys::restart, &FrameKeys::sound, &FrameKeys::pause, &FrameKeys::up,
                    &FrameKeys::left, &FrameKeys::start}),
              30);
    EXPECT_EQ(game.player.x, 160);
    EXPECT_EQ(game.player.y, 128);
    EXPECT_EQ(game.player.facing, kFacingRight);
    EXPECT_TRUE(game.soundOn);
    EXPECT_FALSE(game.paused);
    EXPECT_EQ(game.biome, 0);
    EXPECT_EQ(game.screen, ScreenState::Title);

    play.focused = true;
    play.Hold(Keys({&FrameKeys::up}), 1);
    EXPECT_EQ(game.player.y, 126);
}

// Which key sets which of the frame's keys, and whether it is a letter: letters are asked for by
// where they sit when the media library can tell (2.6 on), by their letter with 2.5; the rest
// always by what they mean.
struct KeyRule {
    sf::Keyboard::Key key;
    bool letter;
    FrameKey heard;
};

using Key = sf::Keyboard::Key;
const KeyRule kKeyRules[] = {
    {Key::R, true, &FrameKeys::restart},
    {Key::M, true, &FrameKeys::sound},
    {Key::Escape, false, &FrameKeys::pause},
    {Key::Up, false, &FrameKeys::up},
    {Key::W, true, &FrameKeys::up},
    {Key::Down, false, &FrameKeys::down},
    {Key::S, true, &FrameKeys::down},
    {Key::Left, false, &FrameKeys::left},
    {Key::A, true, &FrameKeys::left},
    {Key::Right, false, &FrameKeys::right},
    {Key::D, true, &FrameKeys::right},
    {Key::Num1, false, &FrameKeys::start},
    {Key::Numpad1, false, &FrameKeys::start},
    {Key::Num2, false, &FrameKeys::readme},
    {Key::Numpad2, false, &FrameKeys::readme},
};

TEST(KeyboardReading, EachKeyIsAskedForInItsOwnWayAndSetsOnlyItsOwnFrameKey) {
    constexpr bool kLibraryKnowsPlaces =
        SFML_VERSION_MAJOR >= 3 || (SFML_VERSION_MAJOR == 2 && SFML_VERSION_MINOR >= 6);
    const KeyLookup letters = kLibraryKnowsPlaces ? KeyLookup::ByPosition : KeyLookup::ByMeaning;
    for (const KeyRule& rule : kKeyRules) {
        const KeyLookup right = rule.letter ? letters : KeyLookup::ByMeaning;
        const KeyLookup wrong =
            right == KeyLookup::ByMeaning ? KeyLookup::ByPosition : KeyLookup::ByMeaning;
        FrameKeys expected;
        expected.*rule.heard = true;
        const FrameKeys asked = ReadKeyboard(
            [&](Key key, KeyLookup lookup) { return key == rule.key && lookup == right; });
        EXPECT_EQ(HeardKeysOf(asked), HeardKeysOf(expected)) << "key " << int(rule.key);
        const FrameKeys askedTheOtherWay = ReadKeyboard(
            [&](Key key, KeyLookup lookup) { return key == rule.key && lookup == wrong; });
        EXPECT_EQ(HeardKeysOf(askedTheOtherWay), HeardKeysOf(FrameKeys{}))
            << "key " << int(rule.key);
    }
}

}  // namespace
