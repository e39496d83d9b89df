// The player's options: keys and buttons bound to the game's actions, the options screen and
// what it puts to work in a running game.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "desktop/bindings.h"
#include "desktop/gamepads.h"
#include "desktop/options_screen.h"
#include "desktop/player_options.h"
#include "media/sfml_compat.h"
#include "recordings/run_recording.h"
#include "support/listening_recorder.h"
#include "support/play_harness.h"
#include "world/random_draw.h"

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

// ---- The Board row

// Types as the window tells it: each character as a typed character.
void Type(OptionsScreen& screen, const std::u32string& text) {
    for (char32_t character : text)
        screen.TakeEvent(TextEvent(character), {});
}

// The screen open on `settings`, on the board's page, typing on `row`: chosen with Enter, whose
// own '\r' comes after.
OptionsScreen TypingOnTheBoardPage(const Settings& settings, BoardRow row) {
    OptionsScreen screen;
    screen.Open(settings);
    screen.row = static_cast<int>(OptionsRow::Board);
    Press(screen, kEnterKey);
    screen.row = static_cast<int>(row);
    Press(screen, kEnterKey);
    Type(screen, U"\r");
    return screen;
}

// The board's page takes the board's address and the player's name there, in any script;
// Enter's own character and a space before anything are not typed, and Backspace takes a whole
// character away, however many bytes it is. Send runs is on only with both set.
TEST(OptionsScreen, TheBoardPageTakesAnAddressAndAName) {
    OptionsScreen screen = TypingOnTheBoardPage({}, BoardRow::Address);
    EXPECT_EQ(screen.typing, OptionsScreen::Typing::BoardAddress);
    Type(screen, U" http://board.example:8080 ");
    Press(screen, Key::Down);  // the keys that choose rows only type
    EXPECT_EQ(screen.row, static_cast<int>(BoardRow::Address));
    Press(screen, kEnterKey);
    EXPECT_EQ(screen.typing, OptionsScreen::Typing::Nothing);
    EXPECT_EQ(screen.settings.board, "http://board.example:8080");

    Press(screen, Key::Down);
    Press(screen, Key::Down);
    Press(screen, kEnterKey);
    EXPECT_TRUE(screen.settings.sendRuns);
    EXPECT_EQ(screen.note, "Runs go once a board and a name are set");
    Press(screen, Key::Up);
    Press(screen, kEnterKey);
    Type(screen, U"\r");
    EXPECT_EQ(screen.typing, OptionsScreen::Typing::PlayerName);
    Type(screen, U"ねずみ");
    Press(screen, Key::Backspace);
    Type(screen, U"こ");
    EXPECT_EQ(screen.typed, "ねずこ");
    Press(screen, kEnterKey);
    EXPECT_EQ(screen.typing, OptionsScreen::Typing::Nothing);
    EXPECT_EQ(screen.settings.playerName, "ねずこ");

    Press(screen, Key::Escape);
    EXPECT_EQ(screen.page, OptionsScreen::Page::Main);
    EXPECT_EQ(screen.row, static_cast<int>(OptionsRow::Board));
}

// What a board would refuse is never kept: an address that is not one stays to be mended, a
// name stops at 24 characters; Escape, F1 or a pad's Back leave everything as it was, and an
// empty address sets no board at all.
TEST(OptionsScreen, TheBoardPageKeepsOnlyWhatABoardTakes) {
    Settings before;
    before.board = "http://old.example";
    before.playerName = "Ada";
    const struct {
        const char* what;
        BoardRow row;
        std::function<void(OptionsScreen&)> act;
        std::string board;
        std::string name;
        OptionsScreen::Typing typing;
    } kCases[] = {
        {"not an address", BoardRow::Address,
         [](OptionsScreen& screen) {
             for (int i = 0; i < 18; ++i)
                 Press(screen, Key::Backspace);
             Type(screen, U"ftp://x");
             Press(screen, kEnterKey);
             EXPECT_EQ(screen.note, "Not an address: http:// or https://, then the host");
         },
         "http://old.example", "Ada", OptionsScreen::Typing::BoardAddress},
        {"Escape", BoardRow::Name,
         [](OptionsScreen& screen) {
             Type(screen, U"Bob");
             Press(screen, Key::Escape);
         },
         "http://old.example", "Ada", OptionsScreen::Typing::Nothing},
        {"F1", BoardRow::Address,
         [](OptionsScreen& screen) {
             Type(screen, U"/more");
             Press(screen, Key::F1);
             EXPECT_FALSE(screen.open);
         },
         "http://old.example", "Ada", OptionsScreen::Typing::Nothing},
        {"a pad's Back", BoardRow::Address,
         [](OptionsScreen& screen) { screen.Navigate(OptionsScreen::Move::Back); },
         "http://old.example", "Ada", OptionsScreen::Typing::Nothing},
        {"no address", BoardRow::Address,
         [](OptionsScreen& screen) {
             for (int i = 0; i < 18; ++i)
                 Press(screen, Key::Backspace);
             Press(screen, kEnterKey);
             EXPECT_EQ(screen.note, "No board: nothing is sent");
         },
         "", "Ada", OptionsScreen::Typing::Nothing},
        {"a long name", BoardRow::Name,
         [](OptionsScreen& screen) {
             Type(screen, U"-Lovelace-of-the-caves-and-more");
             Press(screen, kEnterKey);
         },
         "http://old.example", "Ada-Lovelace-of-the-cave", OptionsScreen::Typing::Nothing},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.what);
        OptionsScreen screen = TypingOnTheBoardPage(before, test.row);
        test.act(screen);
        EXPECT_EQ(screen.settings.board, test.board);
        EXPECT_EQ(screen.settings.playerName, test.name);
        EXPECT_EQ(screen.typing, test.typing);
    }
}

// ---- The controls page

// The names the controls page shows in its key columns for the game as it was made. Where the
// library can tell places, letters are bound by where they sit and named as the player's layout
// prints them; every other key is named from the game's own table, on every library version.
TEST(ControlsPage, NamesEveryKeyOfTheGameAsItWasMade) {
    const struct {
        Action action;
        const char* names[kKeysPerAction];
    } kRows[] = {
        {Action::WalkUp, {"Up", "W"}},     {Action::WalkDown, {"Down", "S"}},
        {Action::WalkLeft, {"Left", "A"}}, {Action::WalkRight, {"Right", "D"}},
        {Action::Start, {"1", "Numpad1"}}, {Action::Readme, {"2", "Numpad2"}},
        {Action::Sound, {"M", "-"}},       {Action::Pause, {"Escape", "-"}},
        {Action::NextWorld, {"R", "-"}},   {Action::SaveRun, {"F9", "-"}},
    };
    ASSERT_EQ(std::size(kRows), static_cast<std::size_t>(kActionCount));
    for (const auto& row : kRows) {
        for (int slot = 0; slot < kKeysPerAction; ++slot) {
            const KeyBinding& key = DefaultBindings().KeysOf(row.action)[slot];
            const std::string shown = KeyLabel(key);
            const std::string where =
                std::string(kActionNames[static_cast<int>(row.action)].shown) + ", key " +
                std::to_string(slot + 1);
            if (key.lookup == KeyLookup::ByPosition) {
                EXPECT_NE(shown, "-") << where << ": named by the layout, but named";
                continue;
            }
            EXPECT_EQ(shown, row.names[slot]) << where;
        }
    }
}

// The number row's keys show their digit; the keypad's keep their own names, so that 1 and
// keypad 1 never look alike on the page.
TEST(ControlsPage, NamesTheKeypadApartFromTheNumberRow) {
    std::vector<std::pair<Key, std::string>> rows = {
        {Key::Add, "Add"},       {Key::Subtract, "Subtract"}, {Key::Multiply, "Multiply"},
        {Key::Divide, "Divide"}, {Key::Escape, "Escape"},     {Key::F9, "F9"},
        {Key::Left, "Left"},     {Key::Pause, "Pause"},
    };
    for (int digit = 0; digit <= 9; ++digit) {
        rows.emplace_back(static_cast<Key>(static_cast<int>(Key::Num0) + digit),
                          std::to_string(digit));
        rows.emplace_back(static_cast<Key>(static_cast<int>(Key::Numpad0) + digit),
                          "Numpad" + std::to_string(digit));
    }
    for (const auto& [key, name] : rows)
        EXPECT_EQ(KeyLabel(Meaning(key)), name) << "key code " << static_cast<int>(key);
    EXPECT_EQ(KeyLabel({}), "-");
}

// The page has three columns, the two keys and the pad button, each reached by the arrows
// from the keyboard or by the D-pad from a pad, and the last one binds the pad's button.
TEST(ControlsPage, ThePadButtonColumnIsReachedAndBindsTheButtonPressed) {
    constexpr int kButtonX = 2;  // the Xbox pad's X: no action has it as the game was made
    const PadMenuButtons menu = MenuButtonsOf(PadFamily::Xbox);
    for (const bool byPad : {false, true}) {
        SCOPED_TRACE(byPad ? "from the pad" : "from the keyboard");
        OptionsScreen screen;
        PadReadings pads;
        pads[1] = {true, 0x045e, 0x028e};  // an Xbox 360 pad
        const auto read = [&](std::uint32_t buttons, float padX = 0, float padY = 0) {
            pads[1].buttons = buttons;
            pads[1].padX = padX;
            pads[1].padY = padY;
            screen.TakePads(pads, {});
        };
        // Each move, then everything let go.
        const auto step = [&](Move move) {
            if (!byPad) {
                const Key keys[] = {Key::Up, Key::Down, Key::Left, Key::Right, kEnterKey};
                Press(screen, keys[static_cast<int>(move)]);
                return;
            }
            if (move == Move::Down) read(0, 0, 100);
            if (move == Move::Right) read(0, 100, 0);
            if (move == Move::Choose) read(1u << menu.choose);
            read(0);
        };
        read(0);
        if (byPad) {
            read(1u << menu.leftStick | 1u << menu.rightStick);
            read(0);
        } else {
            Press(screen, Key::F1);
        }
        ASSERT_TRUE(screen.open);
        step(Move::Choose);  // the controls
        ASSERT_EQ(screen.page, OptionsScreen::Page::Controls);
        for (int row = 0; row < static_cast<int>(Action::Pause); ++row)
            step(Move::Down);
        for (int column = 0; column < 3; ++column)  // the last one against the page's edge
            step(Move::Right);
        step(Move::Choose);
        ASSERT_TRUE(screen.waitingForKey) << screen.note;
        EXPECT_NE(screen.note.find("pad button"), std::string::npos) << screen.note;
        Press(screen, Key::P);
        EXPECT_TRUE(screen.waitingForKey) << "a key is no pad button";
        read(1u << kButtonX);
        EXPECT_FALSE(screen.waitingForKey);
        const Bindings& bound = screen.settings.bindings;
        EXPECT_EQ(bound.ButtonOf(PadFamily::Xbox, Action::Pause), kButtonX);
        EXPECT_TRUE(bound.keys == DefaultBindings().keys) << "the keys stay as they were";
        EXPECT_EQ(screen.note, "B2: Pause (Esc)");
    }
}

// An action's keys as the settings file names them: "Up, place:W".
std::string KeysNamed(const std::array<KeyBinding, kKeysPerAction>& keys) {
    return KeyFileName(keys[0]) + ", " + KeyFileName(keys[1]);
}

// A key pressed in a key column replaces the key in that column only: the action keeps its
// other key, and the key replaced no longer does anything.
TEST(ControlsPage, AKeyReplacesOnlyTheKeyInItsColumn) {
    const KeyBinding up = DefaultBindings().KeysOf(Action::WalkUp)[0];
    const KeyBinding w = DefaultBindings().KeysOf(Action::WalkUp)[1];
    const struct {
        int column;
        std::array<KeyBinding, kKeysPerAction> keys;
        std::set<Key> walkUp, stand;
    } kCases[] = {
        {0, {Meaning(Key::I), w}, {Key::I, Key::W}, {Key::Up}},
        {1, {up, Meaning(Key::I)}, {Key::I, Key::Up}, {Key::W}},
    };
    for (const auto& c : kCases) {
        OptionsScreen screen;
        Press(screen, Key::F1);
        Press(screen, kEnterKey);  // the controls, on Walk up
        for (int column = 0; column < c.column; ++column)
            Press(screen, Key::Right);
        Press(screen, kEnterKey);
        Press(screen, Key::I);
        ASSERT_FALSE(screen.waitingForKey) << "column " << c.column;
        EXPECT_EQ(KeysNamed(screen.settings.bindings.KeysOf(Action::WalkUp)), KeysNamed(c.keys))
            << "column " << c.column;
        for (Key key : c.walkUp) {
            EXPECT_TRUE(KeysWhenHeld(screen.settings.bindings, {key}).up)
                << "column " << c.column << ", key code " << static_cast<int>(key);
        }
        for (Key key : c.stand) {
            EXPECT_FALSE(KeysWhenHeld(screen.settings.bindings, {key}).up)
                << "column " << c.column << ", key code " << static_cast<int>(key);
        }
    }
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
    void Hold(std::set<Key> keys, int count) {
        held = std::move(keys);
        Frames(count);
        held = {};
    }
    // F1, down to the Records row, and the first record chosen: it plays in the window as the
    // next frame is shown, over the game, hearing `heard` for the window's events.
    void WatchTheFirstRecord(std::function<std::optional<sf::Event>()> heard) {
        options->watchEvents = std::move(heard);
        Tap(Key::F1);
        for (int row = 0; row < static_cast<int>(OptionsRow::Records); ++row)
            Tap(Key::Down);
        Tap(kEnterKey);
        Tap(kEnterKey);
        Frames(1);
    }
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

// The key that closes the screen comes among the window's events, after the frame has read the
// keys; a key first pressed in the frame after is the player's next move, not one left held.
TEST(PlayerOptions, AKeyPressedJustAfterTheScreenClosesIsHeard) {
    GameWithOptions game;
    game.Frames(20);
    game.Tap(Key::F1);
    game.Frames(1);
    ASSERT_TRUE(game.options->screen.open);
    game.Tap(Key::F1);
    game.Frames(1);
    ASSERT_FALSE(game.options->screen.open);
    game.Hold({Key::Num1}, 1);
    EXPECT_EQ(game.play.game->screen, ScreenState::Playing);
}

// A pad closes the screen as the keys are read: a button pressed with the one that closes it
// was held as it closed, and waits to be let go like a key.
TEST(PlayerOptions, APadsButtonPressedAsItClosesTheScreenWaitsToBeLetGo) {
    GameWithOptions game;
    const PadMenuButtons menu = MenuButtonsOf(PadFamily::Xbox);
    const int readme = DefaultBindings().ButtonOf(PadFamily::Xbox, Action::Readme);
    std::uint32_t buttons = 0;
    game.options->readPads = [&buttons] {
        PadReadings pads;
        pads[0] = {true, 0x045e, 0x028e};
        pads[0].buttons = buttons;
        return pads;
    };
    game.Frames(20);
    buttons = 1u << menu.leftStick | 1u << menu.rightStick;
    game.Frames(1);
    buttons = 0;
    game.Frames(1);
    ASSERT_TRUE(game.options->screen.open);
    buttons = 1u << menu.back | 1u << readme;
    game.Frames(1);
    ASSERT_FALSE(game.options->screen.open);
    game.Frames(5);
    EXPECT_EQ(game.play.game->screen, ScreenState::Title) << "the readme's button, held on";
    buttons = 0;
    game.Frames(1);
    buttons = 1u << readme;
    game.Frames(1);
    EXPECT_EQ(game.play.game->screen, ScreenState::Readme) << "pressed afresh";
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

// The window can be left between two looks at it in one frame: the frame asks once, so it
// either heard the keys or pauses for the window being left, never both.
TEST(PlayerOptions, AFrameHearsTheKeysOrPausesForTheFocusNeverBoth) {
    for (const bool focusFirst : {true, false}) {
        FrameIo io;
        int asked = 0;
        io.hasFocus = [&asked, focusFirst] { return asked++ == 0 ? focusFirst : !focusFirst; };
        io.readKeys = [] { return Keys({&FrameKeys::start}); };
        io.pauseWanted = [](bool focused) { return !focused; };
        const FrameKeys keys = HeardKeys(io);
        EXPECT_EQ(asked, 1);
        EXPECT_NE(keys.start, keys.pauseAtOnce) << "focused first: " << focusFirst;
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

// The record the screen lists: a run the suite keeps, with a death and a second world in it.
constexpr const char* kRecordFile = "tests/replays/death-and-restart.replay";
// Rounds of the window's events while it is watched: more than its 247 frames, so that it ends
// and stays shown a while before Escape.
constexpr int kWatchedRounds = 300;

// Escape once the record has been watched for kWatchedRounds, after `meanwhile` each round.
std::function<std::optional<sf::Event>()> EscapeAfterWatching(std::function<void()> meanwhile) {
    return [rounds = 0, meanwhile]() mutable -> std::optional<sf::Event> {
        meanwhile();
        if (++rounds == kWatchedRounds) return KeyPressEvent(Key::Escape);
        return std::nullopt;
    };
}

std::vector<ShownRecord> TheRecord() {
    return {{"Most coins at once", "0", "2026-12-17 14:03", kRecordFile}};
}

// While a record plays over the game, the game's own music and effects are silent; back in
// the game, they are heard again as before.
TEST(WatchingARecord, TheGamesOwnSoundsAreSilentMeanwhileAndComeBackAfter) {
    GameWithOptions game;
    game.window.setFramerateLimit(0);  // the watched frames as fast as they draw
    game.options->listRecords = TheRecord;
    SoundCues& sounds = game.play.whole->sounds;
    if (!sounds.Heard()) GTEST_SKIP() << "no audio output";
    const SoundCues::Channels& heard = *sounds.Heard();
    const auto audible = [&heard](const sf::Sound& sound) {
        return sound.getStatus() == sf::Sound::Status::Playing && sound.getVolume() > 0;
    };
    game.Frames(2);
    game.Hold({Key::Num1}, 1);
    game.Frames(5);
    ASSERT_TRUE(audible(heard.music)) << "the game's music plays before";
    const float volume = heard.music.getVolume();

    int rounds = 0, heardAt = -1;
    game.WatchTheFirstRecord(EscapeAfterWatching([&] {
        const bool anyAudible = audible(heard.music) || audible(heard.fanfare) ||
                                audible(heard.ohno) || audible(heard.coin);
        if (anyAudible && heardAt < 0) heardAt = rounds;
        ++rounds;
    }));
    ASSERT_GE(rounds, kWatchedRounds) << "the record was not watched";
    EXPECT_EQ(heardAt, -1) << "the game's own sounds were heard under the record, from round "
                           << heardAt;
    game.Frames(1);
    EXPECT_TRUE(audible(heard.music)) << "the game's music is not heard again";
    EXPECT_FLOAT_EQ(heard.music.getVolume(), volume);
}

// The game's own run goes on being recorded while a record plays over it, hearing none of the
// record's random numbers and every one of its own afterwards: a run saved after watching, in
// which a new world was carved, is the same run when checked.
TEST(WatchingARecord, TheGamesOwnRecordingHearsOnlyTheGame) {
    constexpr unsigned kSeed = 1;  // the harness's
    ListeningRecorder listening(kSeed);
    GameWithOptions game;
    ASSERT_EQ(game.play.seed, kSeed);
    game.window.setFramerateLimit(0);
    game.options->listRecords = TheRecord;
    game.io.ran = [&listening](const GameState& played, const FrameKeys& keys) {
        listening.recorder.Frame(played, keys);
    };
    GameState& state = *game.play.game;

    game.Frames(2);
    game.Hold({Key::Num1}, 1);
    game.Hold({Key::Right}, 10);
    int rounds = 0;
    game.WatchTheFirstRecord(EscapeAfterWatching([&rounds] { ++rounds; }));
    ASSERT_GE(rounds, kWatchedRounds) << "the record was not watched";
    // Played on: out of the pause the screen made, then R for a new world, then a walk.
    game.Frames(20);
    game.Hold({Key::Escape}, 1);
    ASSERT_FALSE(state.paused);
    const int biome = state.biome;
    game.Frames(20);
    game.Hold({Key::R}, 1);
    ASSERT_NE(state.biome, biome) << "no world carved after the watching";
    game.Hold({Key::Left}, 10);

    const ReplayRead saved = DecodeReplay(EncodeReplay(listening.recorder.Finished()));
    ASSERT_TRUE(saved.replay) << saved.error;
    const Verdict verdict = VerifyReplay(*saved.replay);
    EXPECT_EQ(verdict.status, 0) << verdict.line;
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

// Today's caves chosen on the screen come from wherever the game finds them (a board, on a
// thread of its own): the screen stays up, saying so, and the game goes on without waiting;
// the frame after they are here, the screen closes and the run starts in them. Chosen again
// while they are on their way, the row waits for the same answer.
TEST(PlayerOptions, TodaysCavesStartOnceTheyAreFound) {
    GameWithOptions game;
    std::promise<TodaysCaves> board;
    int asked = 0;
    std::vector<TodaysCaves> started;
    game.options->findDaily = [&] {
        ++asked;
        return board.get_future();
    };
    game.options->startDaily = [&started](const TodaysCaves& caves) { started.push_back(caves); };
    game.Tap(Key::F1);
    for (int row = 0; row < static_cast<int>(OptionsRow::TodaysCaves); ++row)
        game.Tap(Key::Down);
    game.Tap(kEnterKey);
    game.Frames(3);
    game.Tap(kEnterKey);
    game.Frames(3);
    EXPECT_TRUE(game.options->screen.open);
    EXPECT_EQ(game.options->screen.note, "Finding today's caves...");
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(started.empty());

    board.set_value({"2026-12-18", 12345, "ticket-of-the-day"});
    game.Frames(1);
    EXPECT_FALSE(game.options->screen.open);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].seed, 12345u);
    EXPECT_EQ(started[0].ticket, "ticket-of-the-day");
    game.Frames(3);
    EXPECT_EQ(started.size(), 1u);
}

}  // namespace
