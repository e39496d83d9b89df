// The player's options: keys and buttons bound to the game's actions, the options screen and
// what it puts to work in a running game.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "desktop/bindings.h"
#include "desktop/gamepads.h"
#include "desktop/options_screen.h"
#include "desktop/player_options.h"
#include "media/sfml_compat.h"
#include "support/play_harness.h"

namespace {

using Key = sf::Keyboard::Key;
using Move = OptionsScreen::Move;

KeyBinding Meaning(Key key) { return {key, KeyLookup::ByMeaning}; }

// The frame's keys when exactly these keys are down, however they are asked for.
FrameKeys KeysWhenHeld(const Bindings& bindings, std::set<Key> down) {
    return ReadKeyboard([&down](Key key, KeyLookup) { return down.count(key) > 0; }, bindings);
}

TEST(Bindings, AKeyAnotherActionHoldsMovesThereBySwap) {
    Bindings bindings = DefaultBindings();
    // A, walk left's second key, becomes walk right's first; walk left gets Right for it.
    const Rebinding done = BindKey(bindings, Action::WalkRight, 0, {Key::A, kLetterLookup});
    ASSERT_TRUE(done.done);
    EXPECT_EQ(done.swappedWith, Action::WalkLeft);
    EXPECT_EQ(HeardKeysOf(KeysWhenHeld(bindings, {Key::A})),
              HeardKeysOf(Keys({&FrameKeys::right})));
    EXPECT_EQ(HeardKeysOf(KeysWhenHeld(bindings, {Key::Right})),
              HeardKeysOf(Keys({&FrameKeys::left})));
    EXPECT_EQ(HeardKeysOf(KeysWhenHeld(bindings, {Key::D})),
              HeardKeysOf(Keys({&FrameKeys::right})));

    // A key no action holds is simply taken, and the old one is let go.
    const Rebinding fresh = BindKey(bindings, Action::Sound, 0, Meaning(Key::K));
    EXPECT_FALSE(fresh.swappedWith);
    EXPECT_TRUE(KeysWhenHeld(bindings, {Key::K}).sound);
    EXPECT_FALSE(KeysWhenHeld(bindings, {Key::M}).sound);
}

TEST(Bindings, TheScreensAndTheWindowsKeysAndTheSticksCannotBeBound) {
    Bindings bindings = DefaultBindings();
    for (Key key : {Key::F1, Key::F10, Key::F11}) {
        const Rebinding refused = BindKey(bindings, Action::Pause, 0, Meaning(key));
        EXPECT_FALSE(refused.done) << int(key);
        EXPECT_FALSE(refused.refusal.empty());
    }
    for (PadFamily family : {PadFamily::Xbox, PadFamily::PlayStation, PadFamily::SwitchPro}) {
        const PadMenuButtons menu = MenuButtonsOf(family);
        EXPECT_FALSE(BindButton(bindings, family, Action::Pause, menu.leftStick).done);
        EXPECT_FALSE(BindButton(bindings, family, Action::Pause, menu.rightStick).done);
    }
    EXPECT_EQ(bindings, DefaultBindings());
}

TEST(Bindings, APadsButtonMovesBySwapWithinItsFamilyOnly) {
    Bindings bindings = DefaultBindings();
    // The Xbox pad's Start (7) pauses; given to walking right, pause gets walk right's none.
    const Rebinding done = BindButton(bindings, PadFamily::Xbox, Action::WalkRight, 7);
    EXPECT_EQ(done.swappedWith, Action::Pause);
    PadReadings pads;
    pads[0] = {true, 0x045e, 0x028e, 1u << 7};  // an Xbox 360 pad holding Start
    pads[1] = {true, 0x054c, 0x0ce6, 1u << 9};  // a DualSense holding Options
    const FrameKeys keys = Gamepads{}.Read(pads, bindings);
    EXPECT_TRUE(keys.right);
    EXPECT_TRUE(keys.pause) << "the DualSense still pauses with its own button";
    pads[1] = {};
    EXPECT_FALSE(Gamepads{}.Read(pads, bindings).pause);
}

TEST(Bindings, EveryKeyNameSurvivesTheSettingsFile) {
    for (const KeyName& name : kKeyNames) {
        for (KeyLookup lookup : {KeyLookup::ByMeaning, KeyLookup::ByPosition}) {
            const KeyBinding key{name.key, lookup};
            EXPECT_EQ(ParseKeyFileName(KeyFileName(key)), key) << KeyFileName(key);
        }
    }
    EXPECT_EQ(ParseKeyFileName("none"), KeyBinding{});
    for (const char* unknown : {"", "place:", "Shift", "w", "place:place:W", "F13"}) {
        EXPECT_FALSE(ParseKeyFileName(unknown)) << unknown;
    }
}

TEST(Bindings, AKeyIsBoundByItsPlaceWhereTheLibraryCanTellPlaces) {
    // The key in W's place on a French keyboard: the layout calls it Z.
    KeyPress press{Key::Z, false, kKeyNames[22].place};
    ASSERT_STREQ(kKeyNames[22].name, "W");
    const std::optional<KeyBinding> bound = KeyBindingOf(press);
    ASSERT_TRUE(bound);
    if (kKeysByPosition) {
        EXPECT_EQ(*bound, (KeyBinding{Key::W, KeyLookup::ByPosition}));
    } else {
        EXPECT_EQ(*bound, (KeyBinding{Key::Z, KeyLookup::ByMeaning}));
    }
    // Saving the run answers to whichever key it is bound to.
    Bindings bindings = DefaultBindings();
    BindKey(bindings, Action::SaveRun, 1, *bound);
    EXPECT_TRUE(PressIsAction(bindings, Action::SaveRun, press));
    EXPECT_TRUE(PressIsAction(bindings, Action::SaveRun, {Key::F9}));
    EXPECT_FALSE(PressIsAction(bindings, Action::SaveRun, {Key::F8}));
}

// Every action's keys bound to letters, none of them the screen's own.
Settings EveryKeyALetter() {
    Settings settings;
    for (int a = 0; a < kActionCount; ++a) {
        settings.bindings.keys[a] = {Meaning(static_cast<Key>(static_cast<int>(Key::A) + 2 * a)),
                                     Meaning(static_cast<Key>(static_cast<int>(Key::B) + 2 * a))};
    }
    return settings;
}

void Press(OptionsScreen& screen, Key key, const Settings& current = {}) {
    screen.TakeEvent(KeyPressEvent(key), current);
}

TEST(OptionsScreen, NoBindingLocksTheNavigationOut) {
    OptionsScreen screen;
    const Settings letters = EveryKeyALetter();
    Press(screen, Key::F1, letters);
    ASSERT_TRUE(screen.open);
    // Down to the controls' last row and back up, Enter in and Escape out.
    Press(screen, kEnterKey);
    EXPECT_EQ(screen.page, OptionsScreen::Page::Controls);
    Press(screen, Key::Up);
    EXPECT_EQ(screen.row, kActionCount);  // Back, from the top
    Press(screen, Key::Escape);
    EXPECT_EQ(screen.page, OptionsScreen::Page::Main);
    // Reset, asked and answered Yes, brings every key back.
    Press(screen, Key::Up);
    Press(screen, Key::Up);
    EXPECT_EQ(screen.row, static_cast<int>(OptionsRow::Reset));
    Press(screen, Key::Space);
    Press(screen, Key::Down);
    Press(screen, kEnterKey);
    EXPECT_EQ(screen.settings.bindings, DefaultBindings());
    Press(screen, Key::Escape);
    EXPECT_FALSE(screen.open);
}

TEST(OptionsScreen, ResetAsksFirstWithTheCursorOnNo) {
    OptionsScreen screen;
    Settings changed = EveryKeyALetter();
    changed.musicVolume = 30;
    changed.gameSpeed = 50;
    changed.pixelPerfect = true;
    screen.Open(changed);
    screen.row = static_cast<int>(OptionsRow::Reset);
    screen.Navigate(Move::Choose);
    ASSERT_EQ(screen.page, OptionsScreen::Page::ConfirmReset);
    screen.Navigate(Move::Choose);  // No
    EXPECT_EQ(screen.settings, changed);
    screen.Navigate(Move::Choose);
    screen.Navigate(Move::Down);
    screen.Navigate(Move::Choose);  // Yes
    Settings expected;
    expected.pixelPerfect = true;  // the picture's settings have their own keys, and stay
    EXPECT_EQ(screen.settings, expected);
}

TEST(OptionsScreen, BindingWaitsForAKeyThatItMayHave) {
    OptionsScreen screen;
    screen.Open({});
    screen.Navigate(Move::Choose);  // the controls
    screen.row = static_cast<int>(Action::WalkRight);
    screen.Navigate(Move::Choose);
    ASSERT_TRUE(screen.waitingForKey);
    Press(screen, Key::Down);  // a navigation key is a key like any other here
    EXPECT_FALSE(screen.waitingForKey);
    EXPECT_EQ(screen.settings.bindings.keys[3][0], Meaning(Key::Down));
    EXPECT_EQ(screen.settings.bindings.keys[1][0], Meaning(Key::Right));
    EXPECT_NE(screen.note.find("swapped with Walk down"), std::string::npos) << screen.note;

    screen.Navigate(Move::Choose);
    Press(screen, Key::F10);
    EXPECT_TRUE(screen.waitingForKey) << "F10 is refused, and the screen still waits";
    EXPECT_NE(screen.note.find("F10"), std::string::npos) << screen.note;
    Press(screen, Key::Escape);
    EXPECT_FALSE(screen.waitingForKey);
    EXPECT_EQ(screen.settings.bindings.keys[3][0], Meaning(Key::Down));
}

int kMusic(const Settings& settings) { return settings.musicVolume; }
int kEffects(const Settings& settings) { return settings.effectsVolume; }
int kSpeed(const Settings& settings) { return settings.gameSpeed; }

TEST(OptionsScreen, VolumesGoByTensAndTheSpeedStopsAtItsEnds) {
    const struct {
        OptionsRow row;
        std::vector<Move> moves;
        int (*value)(const Settings&);
        int expected;
    } kCases[] = {
        {OptionsRow::MusicVolume, {Move::Right}, kMusic, 100},
        {OptionsRow::MusicVolume, {Move::Left, Move::Left, Move::Left}, kMusic, 70},
        {OptionsRow::EffectsVolume, std::vector<Move>(12, Move::Left), kEffects, 0},
        {OptionsRow::GameSpeed, {Move::Left}, kSpeed, 75},
        {OptionsRow::GameSpeed, {Move::Left, Move::Left, Move::Left}, kSpeed, 50},
        {OptionsRow::GameSpeed, {Move::Left, Move::Right, Move::Right}, kSpeed, 100},
        {OptionsRow::GameSpeed, {Move::Choose, Move::Choose}, kSpeed, 50},
    };
    for (const auto& c : kCases) {
        OptionsScreen screen;
        screen.Open({});
        screen.row = static_cast<int>(c.row);
        for (Move move : c.moves)
            screen.Navigate(move);
        EXPECT_EQ(c.value(screen.settings), c.expected) << "row " << static_cast<int>(c.row);
    }
}

TEST(OptionsScreen, APadOpensItWithBothSticksAndFindsItsWayWithTheDPad) {
    OptionsScreen screen;
    const PadMenuButtons menu = MenuButtonsOf(PadFamily::Xbox);
    PadReadings pads;
    pads[2] = {true, 0x045e, 0x028e};
    const auto read = [&](std::uint32_t buttons, float padY = 0) {
        pads[2].buttons = buttons;
        pads[2].padY = padY;
        screen.TakePads(pads, {});
    };
    read(1u << menu.leftStick);
    EXPECT_FALSE(screen.open) << "one stick pressed in is not enough";
    read(1u << menu.leftStick | 1u << menu.rightStick);
    ASSERT_TRUE(screen.open);
    read(0, 100);  // the D-pad down, held: one step
    read(0, 100);
    read(0);
    EXPECT_EQ(screen.row, 1);
    read(1u << menu.choose);  // Music volume: nothing to take
    read(0);
    screen.row = 0;
    read(1u << menu.choose);
    EXPECT_EQ(screen.page, OptionsScreen::Page::Controls);
    read(1u << menu.back);
    EXPECT_EQ(screen.page, OptionsScreen::Page::Main);
    read(0);
    read(1u << menu.back);
    EXPECT_FALSE(screen.open);
}

TEST(OptionsScreen, TheRecordsPageListsThemAndChoosingOneWatchesIt) {
    OptionsScreen screen;
    screen.Open({});
    screen.records = {{"Most coins at once", "5", "2026-12-17 14:03", "/r/most-coins.replay"},
                      {"Worlds won", "2", "2026-12-17 14:05", "/r/worlds-won.replay"}};
    screen.row = static_cast<int>(OptionsRow::Records);
    screen.Navigate(Move::Choose);
    ASSERT_EQ(screen.page, OptionsScreen::Page::Records);
    screen.Navigate(Move::Up);  // Back, from the top
    screen.Navigate(Move::Choose);
    EXPECT_EQ(screen.page, OptionsScreen::Page::Main);
    EXPECT_EQ(screen.row, static_cast<int>(OptionsRow::Records));
    EXPECT_FALSE(screen.watchWanted);

    screen.Navigate(Move::Choose);
    screen.Navigate(Move::Down);
    screen.Navigate(Move::Choose);
    EXPECT_FALSE(screen.open) << "the record plays in the window, the screen out of its way";
    EXPECT_EQ(screen.watchWanted, std::filesystem::path("/r/worlds-won.replay"));
}

// A game with its options, in a real window, its keys and time scripted.
struct GameWithOptions {
    PlayHarness play;
    sf::RenderWindow window;
    std::unique_ptr<Presenter> presenter;
    std::unique_ptr<PlayerOptions> options;
    std::vector<Settings> saved;
    std::set<Key> held;
    FrameIo io;

    explicit GameWithOptions(const Settings& settings = {}) {
        OpenWindow(window);
        window.setTitle("Tovalinn options test");  // not the game's: tests find it by name
        presenter = std::make_unique<Presenter>(window, sf::Vector2u{kWindowWidth, kWindowHeight},
                                                kWindowPosition, settings, false, nullptr, nullptr);
        options = std::make_unique<PlayerOptions>(
            *play.whole, *presenter, [this](const Settings& changed) { saved.push_back(changed); });
        options->keyHeld = [this](Key key, KeyLookup) { return held.count(key) > 0; };
        options->readPads = [] { return PadReadings{}; };
        io = play.io;
        io.target = [this]() -> sf::RenderTarget& { return presenter->Target(); };
        io.present = [this] { presenter->ShowPicture(); };
        options->Listen(io);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            RunFrame(*play.whole, io);
            play.Wait(PlayHarness::kFrameSeconds);
        }
    }
    void Tap(Key key) { play.pendingEvents.push_back(KeyPressEvent(key)); }
    // Playing, the key clock run out, the character on a quiet stage.
    void StartPlaying() {
        ClearStage(*play.game);
        Frames(20);
    }
};

TEST(PlayerOptions, TheScreenPausesPlayAndTheGameHearsNoKeysWhileItIsUp) {
    GameWithOptions game;
    game.StartPlaying();
    game.Tap(Key::F1);
    game.Frames(1);
    GameState& state = *game.play.game;
    const float x = state.player.x, y = state.player.y;
    const Facing facing = state.player.facing;
    game.held = {Key::Left, Key::M};
    game.Frames(40);
    EXPECT_TRUE(game.options->screen.open);
    EXPECT_TRUE(state.paused);
    EXPECT_TRUE(state.soundOn);
    EXPECT_EQ(state.player.x, x);
    EXPECT_EQ(state.player.y, y);
    EXPECT_EQ(state.player.facing, facing) << "not even turned by the arrows";

    // Escape closes the screen; held on, it does not go on to resume the game.
    game.held = {Key::Escape};
    game.Tap(Key::Escape);
    game.Frames(40);
    EXPECT_FALSE(game.options->screen.open);
    EXPECT_TRUE(state.paused);
    game.held = {};
    game.Frames(20);
    game.held = {Key::Escape};
    game.Frames(1);
    EXPECT_FALSE(state.paused) << "a fresh Escape goes on";
}

TEST(PlayerOptions, TheScreenDoesNotPauseTheTitleOrUnpauseAPausedGame) {
    GameWithOptions title;
    title.Frames(20);
    title.Tap(Key::F1);
    title.Frames(3);
    EXPECT_FALSE(title.play.game->paused);

    GameWithOptions paused;
    paused.StartPlaying();
    paused.play.game->paused = true;
    paused.Tap(Key::F1);
    paused.Frames(3);
    paused.Tap(Key::F1);
    paused.Frames(3);
    EXPECT_TRUE(paused.play.game->paused);
}

TEST(PlayerOptions, LeavingTheWindowPausesPlayOnlyWhenChosen) {
    const struct {
        bool chosen;
        bool playing;
        bool paused;
    } kCases[] = {
        {true, true, true},    // chosen, in play: paused
        {false, true, false},  // not chosen: the game goes on, as it always did
        {true, false, false},  // on the title or the readme: never
    };
    for (const auto& c : kCases) {
        Settings settings;
        settings.pauseOnFocusLoss = c.chosen;
        GameWithOptions game(settings);
        if (c.playing) game.StartPlaying();
        game.play.focused = false;
        game.Frames(2);
        EXPECT_EQ(game.play.game->paused, c.paused) << c.chosen << c.playing;
        game.play.focused = true;
        game.Frames(30);
        EXPECT_EQ(game.play.game->paused, c.paused) << "coming back changes nothing";
    }
}

TEST(PlayerOptions, WhatTheScreenChangesIsPutToWorkAndSaved) {
    GameWithOptions game;
    GameState& state = *game.play.game;
    game.Frames(1);
    game.Tap(Key::F1);
    game.Tap(Key::Down);  // music
    game.Tap(Key::Left);
    game.Tap(Key::Down);  // effects
    game.Tap(Key::Left);
    game.Tap(Key::Left);
    game.Tap(Key::Down);
    game.Tap(Key::Down);  // speed
    game.Tap(Key::Left);
    game.Tap(Key::Left);
    game.Frames(1);
    EXPECT_FLOAT_EQ(game.play.whole->sounds.musicLevel, 0.9f);
    EXPECT_FLOAT_EQ(game.play.whole->sounds.effectsLevel, 0.8f);
    EXPECT_EQ(state.time.pacePercent, 50);
    EXPECT_EQ(game.presenter->slowFrame, sf::microseconds(66666));
    ASSERT_FALSE(game.saved.empty());
    EXPECT_EQ(game.saved.back().gameSpeed, 50);
    EXPECT_EQ(game.saved.back(), game.presenter->remembered);
}

TEST(PlayerOptions, TheScreenShowsInTheFrameAfterItIsAskedFor) {
    GameWithOptions game;
    int asked = 0;
    game.options->listRecords = [&asked] {
        ++asked;
        return std::vector<ShownRecord>{{"Worlds won", "2", "2026-12-17 14:05", "w.replay"}};
    };
    game.Frames(2);
    const sf::Image without = CaptureWindow(game.window);
    game.Tap(Key::F1);
    game.Frames(1);
    const sf::Image with = CaptureWindow(game.window);
    int changed = 0;
    for (unsigned y = 0; y < kWindowHeight; y += 4) {
        for (unsigned x = 0; x < kWindowWidth; x += 4)
            changed += PixelAt(without, x, y) != PixelAt(with, x, y);
    }
    EXPECT_GT(changed, 32 * 18 * 8) << "most of the picture is shaded under the screen";
    EXPECT_EQ(asked, 1) << "the records are asked for as the screen opens";
    ASSERT_EQ(game.options->screen.records.size(), 1u);
}

}  // namespace
