/*
 * Checks how raw pad readings, a button mask plus stick and D-pad travel per slot, become the same
 * FrameKeys the keyboard gives. The first tests call Gamepads::Read or MergeKeys directly and
 * compare the keys heard. The last three put a scripted pad into the frame loop through PadPlay
 * and look at the game state instead. A Gamepads remembers between reads which stick direction was
 * held, so a test either takes a fresh one for a single answer or keeps one for a sequence.
 */
#include "desktop/gamepads.h"

#include <gtest/gtest.h>

#include <string>

#include "support/play_harness.h"

namespace {

// The pad is at rest: buttons and axes keep PadReading's defaults, so whatever a test sets
// afterwards is the only thing held.
PadReading PadOf(unsigned vendor, unsigned product) {
    PadReading pad;
    pad.connected = true;
    pad.vendor = vendor;
    pad.product = product;
    return pad;
}

// What one pad alone holds, fresh from the drawer.
FrameKeys KeysOf(const PadReading& pad) {
    PadReadings pads;
    pads[0] = pad;
    return Gamepads{}.Read(pads);
}

TEST(Gamepads, EachFamilysButtonsDoWhatTheirKeysDo) {
    const struct {
        const char* family;
        unsigned vendor, product;
        int start, readme, pause, sound, restart;
    } kFamilies[] = {
        {"Xbox 360", 0x045e, 0x028e, 0, 3, 7, 6, 4},
        {"Xbox Series", 0x045e, 0x0b12, 0, 3, 7, 6, 4},
        {"Steam Input", 0x28de, 0x11ff, 0, 3, 7, 6, 4},
        {"DualShock 4", 0x054c, 0x05c4, 0, 2, 9, 8, 4},
        {"DualSense", 0x054c, 0x0ce6, 0, 2, 9, 8, 4},
        {"Switch Pro", 0x057e, 0x2009, 0, 2, 10, 9, 5},
        {"unknown", 0x1234, 0x5678, 0, -1, -1, -1, -1},
    };
    // Each of the 32 buttons is pressed alone, so a button outside the family's row must give no
    // key. Button 9 is mask 512: pause on a DualShock 4, sound on a Switch Pro, nothing on an Xbox
    // 360. The -1 entries never equal a button, which leaves an unknown pad with button 0 for
    // start only.
    for (const auto& f : kFamilies) {
        for (int button = 0; button < 32; ++button) {
            PadReading pad = PadOf(f.vendor, f.product);
            pad.buttons = 1u << button;
            FrameKeys expected;
            expected.start = button == f.start;
            expected.readme = button == f.readme;
            expected.pause = button == f.pause;
            expected.sound = button == f.sound;
            expected.restart = button == f.restart;
            EXPECT_EQ(HeardKeysOf(KeysOf(pad)), HeardKeysOf(expected))
                << f.family << ", button " << button;
        }
    }
}

TEST(Gamepads, TheStickHasADeadZoneAndLetsGoOnlyWellInsideIt) {
    // Travel to the right, frame after frame, and whether right is held.
    const struct {
        float travel;
        bool held;
    } kSteps[] = {{0, false},  {24, false}, {25, true},  {21, true},  {20, true},
                  {19, false}, {24, false}, {100, true}, {-30, false}};
    // One Gamepads lives through all the steps because the answer depends on the step before.
    // Right begins at 25 and lasts down to 20, so 24 is not held on the way up, 21 is still held
    // after 25, and 24 is not held again once 19 has let go.
    Gamepads pads;
    PadReadings readings;
    readings[0] = PadOf(0x045e, 0x028e);
    for (const auto& step : kSteps) {
        readings[0].stickX = step.travel;
        const FrameKeys keys = pads.Read(readings);
        EXPECT_EQ(keys.right, step.held) << "at " << step.travel;
        // Only the last step, -30, reaches -25: going there straight from 100 must drop right and
        // take up left in the same read.
        EXPECT_EQ(keys.left, step.travel <= -25) << "at " << step.travel;
    }
}

TEST(Gamepads, DiagonalsTheDPadAndSeveralPadsAllCount) {
    PadReadings readings;
    readings[0] = PadOf(0x045e, 0x028e);
    readings[0].stickX = 40;
    readings[0].stickY = -40;  // up and to the right
    EXPECT_EQ(HeardKeysOf(Gamepads{}.Read(readings)),
              HeardKeysOf(Keys({&FrameKeys::up, &FrameKeys::right})));

    // Opposite directions do not cancel each other: the D-pad's left and the stick's right are
    // both expected, on top of the stick's up.
    readings[0].padX = -100;  // the D-pad left, the stick still right
    readings[3] = PadOf(0x054c, 0x0ce6);
    readings[3].padY = 100;  // a second pad's D-pad down
    // Button 9 is pause because this pad is a DualSense; the pad in slot 0 would need button 7, so
    // each pad must be read by its own family's layout.
    readings[3].buttons = 1u << 9;
    EXPECT_EQ(HeardKeysOf(Gamepads{}.Read(readings)),
              HeardKeysOf(Keys({&FrameKeys::up, &FrameKeys::right, &FrameKeys::left,
                                &FrameKeys::down, &FrameKeys::pause})));
}

TEST(Gamepads, EveryKeyHeldOnOnePadIsHeardWhateverTheOtherPadsHold) {
    // One pad holds one thing; another pad, in a slot before or after it, holds nothing.
    const struct {
        const char* what;
        void (*hold)(PadReading&);
        FrameKey key;
    } kHolds[] = {
        {"A", [](PadReading& pad) { pad.buttons = 1u << 0; }, &FrameKeys::start},
        {"Y", [](PadReading& pad) { pad.buttons = 1u << 3; }, &FrameKeys::readme},
        {"Start", [](PadReading& pad) { pad.buttons = 1u << 7; }, &FrameKeys::pause},
        {"Back", [](PadReading& pad) { pad.buttons = 1u << 6; }, &FrameKeys::sound},
        {"the left shoulder", [](PadReading& pad) { pad.buttons = 1u << 4; }, &FrameKeys::restart},
        {"the D-pad up", [](PadReading& pad) { pad.padY = -100; }, &FrameKeys::up},
        {"the D-pad down", [](PadReading& pad) { pad.padY = 100; }, &FrameKeys::down},
        {"the stick left", [](PadReading& pad) { pad.stickX = -100; }, &FrameKeys::left},
        {"the stick right", [](PadReading& pad) { pad.stickX = 100; }, &FrameKeys::right},
    };
    struct Slots {
        int holding;
        int idle;
    };
    // Both orders are tried, next to each other and with a gap, so that neither a later idle pad
    // wipes out an earlier pad's key nor an earlier one hides a later one's.
    const Slots kSlots[] = {{0, 1}, {1, 0}, {3, 7}, {7, 3}};
    for (const auto& hold : kHolds) {
        for (const auto& slots : kSlots) {
            PadReadings readings;
            readings[slots.holding] = PadOf(0x045e, 0x028e);
            hold.hold(readings[slots.holding]);
            readings[slots.idle] = PadOf(0x045e, 0x028e);
            EXPECT_EQ(HeardKeysOf(Gamepads{}.Read(readings)), HeardKeysOf(Keys({hold.key})))
                << hold.what << " held on the pad in slot " << slots.holding
                << ", nothing on the pad in slot " << slots.idle;
        }
    }
}

TEST(Gamepads, AKeyHeldOnTheKeyboardAndAPadAtOnceIsHeld) {
    for (FrameKey key : kEveryFrameKey) {
        const FrameKeys held = Keys({key});
        const struct {
            const char* where;
            FrameKeys keyboard, pads, merged;
        } kSources[] = {
            {"the keyboard", held, {}, held},
            {"the pads", {}, held, held},
            {"both", held, held, held},
            {"neither", {}, {}, {}},
        };
        for (const auto& source : kSources) {
            EXPECT_EQ(HeardKeysOf(MergeKeys(source.keyboard, source.pads)),
                      HeardKeysOf(source.merged))
                << HeardKeysOf(held) << " held on " << source.where;
        }
    }
}

// The real frame loop with a scripted pad in place of the keyboard.
struct PadPlay {
    PlayHarness play;
    Gamepads pads;
    PadReadings readings;

    PadPlay() {
        readings[0] = PadOf(0x045e, 0x028e);
        // The lambda looks at the readings anew at each call, so a test changes the pad between
        // frames simply by writing to them. It holds this object's address, so a PadPlay must stay
        // where it was built.
        play.io.readKeys = [this] { return MergeKeys(play.held, pads.Read(readings)); };
    }
    // The button is let go after the last frame without running another, so two calls in a row
    // with the same button look to the game like one unbroken hold.
    void Press(int button, int frames) {
        readings[0].buttons = 1u << button;
        play.Frames(frames);
        readings[0].buttons = 0;
    }
};

TEST(Gamepads, AnUnfocusedWindowHearsNoPad) {
    PadPlay pad;
    pad.play.focused = false;
    // Five frames of A leave the title up, while one focused frame of the same button is enough to
    // start playing.
    pad.Press(0, 5);
    EXPECT_EQ(pad.play.game->screen, ScreenState::Title);
    pad.play.focused = true;
    pad.Press(0, 1);
    EXPECT_EQ(pad.play.game->screen, ScreenState::Playing);
}

TEST(Gamepads, StartSharesTheHalfSecondWithTheKeys) {
    PadPlay pad;
    ClearStage(*pad.play.game);
    pad.Press(7, 16);  // Start, held from the first frame
    EXPECT_FALSE(pad.play.game->paused);
    // This continues the same hold: sixteen frames were not enough and the seventeenth pauses. The
    // fifteen keyboard frames that follow, half a second at thirty a second, must not toggle it
    // back, so both sources share one wait.
    pad.Press(7, 1);
    EXPECT_TRUE(pad.play.game->paused);
    pad.play.Hold(Keys({&FrameKeys::pause}), 15);  // Escape on the keyboard waits its turn
    EXPECT_TRUE(pad.play.game->paused);
}

TEST(Gamepads, APadPulledOutMidWalkLeavesNothingHeld) {
    PadPlay pad;
    GameState& game = *pad.play.game;
    ClearStage(game);
    pad.readings[0].stickX = 100;
    pad.play.Frames(5);
    EXPECT_EQ(game.player.x, 170);
    pad.readings[0].connected = false;  // pulled out, its last reading never to change
    pad.play.Frames(5);
    EXPECT_EQ(game.player.x, 170);
    pad.readings[0].connected = true;  // back, resting just short of the dead zone's edge
    // Travel of 22 lies between letting go below 20 and taking hold at 25. Had the pad's earlier
    // right been remembered while it was out, 22 would keep it held and the character would walk
    // on from 170.
    pad.readings[0].stickX = 22;
    pad.play.Frames(5);
    EXPECT_EQ(game.player.x, 170);
}

}  // namespace
