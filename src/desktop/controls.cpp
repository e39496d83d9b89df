/*
 * Turns held keys into one frame's FrameKeys. HeardKeys empties the keys of an unfocused window
 * and then lets pauseWanted have its say; the ReadKeyboard overloads differ only in where the
 * bindings and the key question come from, and all end in the one that asks about each action in
 * turn.
 */
#include "desktop/frame.h"

FrameKeys HeardKeys(FrameIo& io) {
    // The focus is asked once a frame: a frame that heard keys never also pauses for the
    // window being left.
    const bool focused = io.hasFocus();
    FrameKeys keys = focused ? io.readKeys() : FrameKeys{};
    // Comes after the focus test, so a pause set here survives in a frame whose keys were just
    // emptied.
    if (io.pauseWanted && io.pauseWanted(focused)) keys.pauseAtOnce = true;
    return keys;
}

FrameKeys ReadKeyboard(const KeyQuestion& held, const Bindings& bindings) {
    const auto action = [&](Action a) { return ActionHeld(bindings, a, held); };
    FrameKeys keys;
    keys.restart = action(Action::NextWorld);
    keys.sound = action(Action::Sound);
    keys.pause = action(Action::Pause);
    keys.up = action(Action::WalkUp);
    keys.down = action(Action::WalkDown);
    keys.left = action(Action::WalkLeft);
    keys.right = action(Action::WalkRight);
    keys.start = action(Action::Start);
    keys.readme = action(Action::Readme);
    return keys;
}

FrameKeys ReadKeyboard(const KeyQuestion& held) { return ReadKeyboard(held, DefaultBindings()); }

FrameKeys ReadKeyboard(const Bindings& bindings) { return ReadKeyboard(KeyIsHeld, bindings); }
