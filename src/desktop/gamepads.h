#pragma once

#include <array>

#include "desktop/bindings.h"
#include "desktop/frame.h"
#include "desktop/pads.h"

// Gamepads are one more source of the frame's keys: what they hold is merged with the
// keyboard, so every rule of the keys (the shared debounce, the order in which directions set
// the facing, nothing heard without the focus) holds for them unchanged.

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
    bool saveHeld = false;  // a button bound to saving the run, held in the last reading

    // Each pad's buttons as its family's bindings say.
    FrameKeys Read(const PadReadings& pads, const Bindings& bindings);
    FrameKeys Read(const PadReadings& pads) { return Read(pads, DefaultBindings()); }
};

// Either source holding a key holds it.
FrameKeys MergeKeys(const FrameKeys& a, const FrameKeys& b);
