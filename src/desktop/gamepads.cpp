#include "desktop/gamepads.h"

namespace {

constexpr float kPadPressed = 50;  // a D-pad is all or nothing; half way tells the two apart

// One direction of the stick with its memory: pressed from kStickPress on, let go below
// kStickRelease.
bool StickDirection(bool& held, float travel) {
    held = held ? travel >= kStickRelease : travel >= kStickPress;
    return held;
}

}  // namespace

FrameKeys Gamepads::Read(const PadReadings& pads, const Bindings& bindings) {
    FrameKeys keys;
    saveHeld = false;
    for (int i = 0; i < kPadSlots; ++i) {
        const PadReading& pad = pads[i];
        StickHeld& stick = sticks[i];
        if (!pad.connected) {
            stick = StickHeld{};  // a pad pulled out holds nothing, now or when it comes back
            continue;
        }
        const PadFamily family = FamilyOf(pad.vendor, pad.product);
        const auto held = [&](Action action) {
            return ButtonHeld(pad.buttons, bindings.ButtonOf(family, action));
        };
        const bool stickUp = StickDirection(stick.up, -pad.stickY);
        const bool stickDown = StickDirection(stick.down, pad.stickY);
        const bool stickLeft = StickDirection(stick.left, -pad.stickX);
        const bool stickRight = StickDirection(stick.right, pad.stickX);
        keys.up = keys.up || stickUp || pad.padY <= -kPadPressed || held(Action::WalkUp);
        keys.down = keys.down || stickDown || pad.padY >= kPadPressed || held(Action::WalkDown);
        keys.left = keys.left || stickLeft || pad.padX <= -kPadPressed || held(Action::WalkLeft);
        keys.right = keys.right || stickRight || pad.padX >= kPadPressed || held(Action::WalkRight);
        keys.start = keys.start || held(Action::Start);
        keys.readme = keys.readme || held(Action::Readme);
        keys.pause = keys.pause || held(Action::Pause);
        keys.sound = keys.sound || held(Action::Sound);
        keys.restart = keys.restart || held(Action::NextWorld);
        saveHeld = saveHeld || held(Action::SaveRun);
    }
    return keys;
}

FrameKeys MergeKeys(const FrameKeys& a, const FrameKeys& b) {
    FrameKeys keys;
    for (FrameKey key : kEveryFrameKey)
        keys.*key = a.*key || b.*key;
    return keys;
}
