#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Window/Event.hpp>
#include <functional>
#include <optional>

#include "desktop/bindings.h"
#include "desktop/presenter.h"
#include "main/game_state.h"
#include "media/sfml_compat.h"

// The keys the game listens to, as held at the start of one frame. Shift and Caps Lock make no
// difference. Where the media library can tell (2.6 on), W A S D, M and R are read by where
// they sit, so they steer from the same place on any keyboard layout; with 2.5 they are read
// by the letter the layout gives them. Arrows, Escape, 1 and 2 are read by what they mean.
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

// One of the keys above, for tables of keys.
using FrameKey = bool FrameKeys::*;
inline constexpr FrameKey kEveryFrameKey[] = {
    &FrameKeys::restart, &FrameKeys::sound,       &FrameKeys::pause, &FrameKeys::up,
    &FrameKeys::down,    &FrameKeys::left,        &FrameKeys::right, &FrameKeys::start,
    &FrameKeys::readme,  &FrameKeys::pauseAtOnce,
};

// Where a frame meets the outside world. The game wires it to its window and keyboard; tests
// wire it to a script and an offscreen target.
struct FrameIo {
    std::function<FrameKeys()> readKeys;
    std::function<bool()> hasFocus;
    // Whether the game must pause at once this frame; may be empty.
    std::function<bool()> pauseWanted;
    std::function<std::optional<sf::Event>()> nextEvent;
    std::function<sf::RenderTarget&()> target;  // where this frame draws
    std::function<void()> present;
    // Sees every finished frame with the keys it heard: the run's recording keeps them.
    std::function<void(const GameState&, const FrameKeys&)> ran;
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

// One frame of the game, its fifteen steps in order.
void RunFrame(GameState& game, FrameIo& io);
// Draws the picture of the frame that ran last once more, moving nothing and sounding nothing:
// a watched run shows it while paused or ended. `overlaid` says whether that frame drew the
// title or the readme, which it did when it began on one of them.
void DrawStill(GameState& game, bool overlaid, sf::RenderTarget& target);
// Runs frames until the window is closed; returns how many ran.
long RunGame(GameState& game, FrameIo& io);

// The rules of the keys, each one step of the frame.
bool LevelIsDue(const GameState& game, const FrameKeys& keys);
void ToggleSound(GameState& game, const FrameKeys& keys);
void TogglePause(GameState& game, const FrameKeys& keys);
void SteerPlayer(GameState& game, const FrameKeys& keys);
void ChooseScreen(GameState& game, const FrameKeys& keys);

// Whether the message of a full collection shows this frame: only a completed collection earns
// one, from two seconds after its last heart was reached.
bool CollectionMessageIsShown(const GameState& game);

// Carves the next world in the next biome and places everyone in it.
void StartNextLevel(GameState& game);
