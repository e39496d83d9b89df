// Prints the keys the game hears from the pads that SFML sees now, through the game's own
// reading of the joysticks: the way to drive a fake pad's axes and buttons through the
// system's joystick driver and SFML, and see which way the game takes them.
//
//   pad_keys
//
// Prints the held keys' names on one line ("up", "right start"; "nothing" when none is held).
#include <SFML/Window/Joystick.hpp>
#include <iostream>
#include <string>

#include "desktop/gamepads.h"
#include "key_names.h"

int main() {
    // Without a window nobody else asks SFML to look for pads and read them.
    sf::Joystick::update();
    const FrameKeys keys = Gamepads{}.Read(ReadJoysticks());
    std::string held;
    for (const auto& name : kFrameKeyNames) {
        if (keys.*name.key) held += (held.empty() ? "" : " ") + std::string(name.name);
    }
    std::cout << (held.empty() ? "nothing" : held) << "\n";
    return 0;
}
