#pragma once

#include <array>
#include <cstdint>

#include "main/frame.h"

// Gamepads are one more source of the frame's keys: what they hold is merged with the
// keyboard, so every rule of the keys (the shared debounce, the order in which directions set
// the facing, nothing heard without the focus) holds for them unchanged.

inline constexpr int kPadSlots = 8;  // as many as SFML tells apart

// One pad as SFML reports it this frame.
struct PadReading {
    bool connected = false;
    unsigned vendor = 0;
    unsigned product = 0;
    std::uint32_t buttons = 0;  // bit b: button b held
    float stickX = 0;           // the left stick, -100 (left) to 100
    float stickY = 0;           // -100 (up) to 100
    float padX = 0;             // the D-pad, as the stick
    float padY = 0;             // the D-pad, -100 for up on every system
};
using PadReadings = std::array<PadReading, kPadSlots>;

// Which button does what on one family of pads; -1 where the family has none.
struct PadButtons {
    int start = 0;     // 1 on the title: the bottom face button
    int readme = -1;   // 2 on the title: the top face button
    int pause = -1;    // Escape: Start, Options, +
    int sound = -1;    // M: Back, Select, Share, Create, -
    int restart = -1;  // R: the left shoulder
};

// The buttons of the pad with these USB ids. A pad the table does not know still walks, and
// its first button starts the game.
PadButtons ButtonsOf(unsigned vendor, unsigned product);

// The left stick counts as a direction from a quarter of its travel and lets go only below a
// fifth, so that a stick resting near the edge does not flicker.
inline constexpr float kStickPress = 25;
inline constexpr float kStickRelease = 20;

// The pads' part of the frame's keys, with the sticks' memory of what they held.
struct Gamepads {
    struct StickHeld {
        bool up = false, down = false, left = false, right = false;
    };
    std::array<StickHeld, kPadSlots> sticks;

    FrameKeys Read(const PadReadings& pads);
};

// The joysticks as SFML sees them now.
PadReadings ReadJoysticks();

// Either source holding a key holds it.
FrameKeys MergeKeys(const FrameKeys& a, const FrameKeys& b);
