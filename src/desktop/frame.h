#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Window/Event.hpp>
#include <functional>
#include <optional>

#include "desktop/bindings.h"
#include "desktop/game.h"
#include "desktop/presenter.h"
#include "media/sfml_compat.h"
#include "rules/rules.h"

// The keys the game listens to are the rules' FrameKeys, as held at the start of one frame.
// Shift and Caps Lock make no difference. Where the media library can tell (2.6 on), W A S D,
// M and R are read by where they sit, so they steer from the same place on any keyboard
// layout; with 2.5 they are read by the letter the layout gives them. Arrows, Escape, 1 and 2
// are read by what they mean.

// Where a frame meets the outside world. The game wires it to its window and keyboard; tests
// wire it to a script and an offscreen target.
struct FrameIo {
    std::function<FrameKeys()> readKeys;
    std::function<bool()> hasFocus;
    // Whether the game must pause at once this frame, told whether the frame had the focus;
    // may be empty.
    std::function<bool(bool focused)> pauseWanted;
    std::function<std::optional<sf::Event>()> nextEvent;
    std::function<sf::RenderTarget&()> target;  // where this frame draws
    std::function<void()> present;
    // Sees every finished frame with the keys it heard: the run's recording keeps them.
    std::function<void(const GameState&, const FrameKeys&)> ran;
    // Runs before a frame begins, between two frames' recordings; may be empty. A new run
    // (today's caves, chosen on the options screen) starts here.
    std::function<void()> beforeFrame;
};

// The real window and keyboard. The presenter takes the window's events that are its own and
// says where each frame draws.
FrameIo WindowIo(sf::RenderWindow& window, Presenter& presenter);
// Reads the keys bound to each action through `held`, which answers whether a key is down when
// asked for by what it means or by where it sits.
FrameKeys ReadKeyboard(const KeyQuestion& held, const Bindings& bindings);
FrameKeys ReadKeyboard(const KeyQuestion& held);
FrameKeys ReadKeyboard(const Bindings& bindings);
// The keys this frame hears. The keyboard is read whole, whichever program it types into, so
// while the window does not have the focus the game hears nothing: typing in another program
// never steers the character, pauses or mutes. A pause that must come at once comes all the
// same.
FrameKeys HeardKeys(FrameIo& io);

// One frame of the game: the keys and the window's events are taken, the rules step, and the
// sounds and the picture follow from what the step left.
void RunFrame(Game& game, FrameIo& io);
// Runs frames until the window is closed; returns how many ran.
long RunGame(Game& game, FrameIo& io);
// A frame's sounds, from the state after its step: the volumes as the frame began, the music
// back with a new level, a coin, and the jingles of a fresh death or win.
void PlayFrameSounds(SoundCues& sounds, const GameState& game, const FrameReport& report);
