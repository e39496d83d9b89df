#pragma once

// The actions the rules hear in one frame, as held at its start. Where they come from (keys,
// pads, a recording) is the desktop's business; the rules only read this small value.
struct FrameKeys {
    bool restart = false;  // R
    bool sound = false;    // M
    bool pause = false;    // Escape
    bool up = false;       // Up arrow or W
    bool down = false;     // Down arrow or S
    bool left = false;     // Left arrow or A
    bool right = false;    // Right arrow or D
    bool start = false;    // 1 or keypad 1
    bool readme = false;   // 2 or keypad 2
    // Not a key: the game must pause now, whatever the key clock says, as Escape would pause
    // it. The options screen opening during play asks for it, and so may the window losing the
    // focus.
    bool pauseAtOnce = false;
};

// One of the keys above, for tables of keys. A recording keeps them as bits in this order.
using FrameKey = bool FrameKeys::*;
inline constexpr FrameKey kEveryFrameKey[] = {
    &FrameKeys::restart, &FrameKeys::sound,       &FrameKeys::pause, &FrameKeys::up,
    &FrameKeys::down,    &FrameKeys::left,        &FrameKeys::right, &FrameKeys::start,
    &FrameKeys::readme,  &FrameKeys::pauseAtOnce,
};
