#pragma once

#include <SFML/Window/Keyboard.hpp>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/pads.h"
#include "media/sfml_compat.h"
#include "platform/translation.h"

// Which keys and pad buttons do what. The player binds physical keys and buttons to the
// game's actions; the game still hears only the actions, so the rules and the recordings never
// learn that a key was moved.

enum class Action {
    WalkUp,
    WalkDown,
    WalkLeft,
    WalkRight,
    Start,      // 1 on the title
    Readme,     // 2 on the title
    Sound,      // M
    Pause,      // Escape
    NextWorld,  // R
    SaveRun,    // F9
};
inline constexpr int kActionCount = 10;
inline constexpr int kKeysPerAction = 2;

struct ActionName {
    const char* inFile;  // "walk-up"
    const char* shown;   // "Walk up"
};
// TRANSLATORS: the actions of the controls page, at 16 px from x 24 with the first key at
// x 196: at most 21 columns, a full-width character two. The key in brackets is the one it
// has as the game comes.
inline constexpr ActionName kActionNames[kActionCount] = {
    {"walk-up", N_("Walk up")},           {"walk-down", N_("Walk down")},
    {"walk-left", N_("Walk left")},       {"walk-right", N_("Walk right")},
    {"start", N_("Start (1)")},           {"readme", N_("Readme (2)")},
    {"sound", N_("Sound (M)")},           {"pause", N_("Pause (Esc)")},
    {"next-world", N_("Next world (R)")}, {"save-run", N_("Save run (F9)")},
};

// A key, asked for by what it means in the layout or by where it sits. No key: Unknown.
struct KeyBinding {
    sf::Keyboard::Key key = sf::Keyboard::Key::Unknown;
    KeyLookup lookup = KeyLookup::ByMeaning;
    bool IsSet() const { return key != sf::Keyboard::Key::Unknown; }
    bool operator==(const KeyBinding&) const = default;
};

struct Bindings {
    std::array<std::array<KeyBinding, kKeysPerAction>, kActionCount> keys;
    // Per family of pads, the button each action has; -1 for none. The sticks and the D-pad
    // always walk.
    std::array<std::array<int, kActionCount>, kPadFamilies> buttons;
    bool operator==(const Bindings&) const = default;

    const std::array<KeyBinding, kKeysPerAction>& KeysOf(Action action) const {
        return keys[static_cast<int>(action)];
    }
    int ButtonOf(PadFamily family, Action action) const {
        return buttons[static_cast<int>(family)][static_cast<int>(action)];
    }
};

// The game as it has always been: the arrows or W A S D walk, 1 and 2 choose on the title
// (keypad too), M, Escape, R and F9; letters by where they sit where the library can tell.
const Bindings& DefaultBindings();

// The keys the options screen and the window keep for themselves: F1 opens the screen, F10 and
// F11 change the picture. No action can have them.
bool IsReservedKey(sf::Keyboard::Key key);
// The buttons that open the options screen, both held: no action can have them either.
bool IsReservedButton(PadFamily family, int button);

// The key a press means for binding: its place where the library can tell places, its
// meaning elsewhere. Nothing for a key the game has no name for.
std::optional<KeyBinding> KeyBindingOf(const KeyPress& press);

// What binding a key or a button did: where the key came from when another action had it.
struct Rebinding {
    bool done = false;
    std::optional<Action> swappedWith;  // the action that now has the key this one gave up
    std::string refusal;                // why not, when not done
};
// Gives `action` the key in its slot `slot` (0 or 1). An action that already has the key gives
// it up for the key `action` had there, so that no key ever does two things.
Rebinding BindKey(Bindings& bindings, Action action, int slot, KeyBinding key);
Rebinding BindButton(Bindings& bindings, PadFamily family, Action action, int button);

// Whether any key bound to `action` is held, asked through `held`.
using KeyQuestion = std::function<bool(sf::Keyboard::Key, KeyLookup)>;
bool ActionHeld(const Bindings& bindings, Action action, const KeyQuestion& held);
// Whether a press is one of the keys bound to `action`.
bool PressIsAction(const Bindings& bindings, Action action, const KeyPress& press);

// A key's name in the settings file: "Up", or "place:W" for a key bound by where it sits; and
// back. Nothing for a name the game does not know.
std::string KeyFileName(const KeyBinding& key);
std::optional<KeyBinding> ParseKeyFileName(std::string_view name);
// How the options screen names a key: what the layout prints on it where the library can
// tell, its own name elsewhere; "-" for none.
std::string KeyLabel(const KeyBinding& key);
