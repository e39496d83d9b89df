#pragma once

#include <array>
#include <cstdint>

// The gamepads as the library reports them, and the families of pads the game knows: which
// button sits where differs between Xbox, PlayStation and Switch pads, and between systems.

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

// The joysticks as SFML sees them now.
PadReadings ReadJoysticks();

enum class PadFamily { Xbox = 0, PlayStation = 1, SwitchPro = 2, Other = 3 };
inline constexpr int kPadFamilies = 4;
inline constexpr const char* kPadFamilyNames[kPadFamilies] = {"xbox", "playstation", "switch",
                                                              "other"};

// The family of the pad with these USB ids; Other for a pad the game does not know.
PadFamily FamilyOf(unsigned vendor, unsigned product);

// The buttons of a family that the options screen reads whatever the bindings say: the bottom
// face button chooses, the right one goes back, and both sticks pressed in together open it.
// -1 where the family has none.
struct PadMenuButtons {
    int choose = 0;
    int back = 1;
    int leftStick = -1;
    int rightStick = -1;
};
PadMenuButtons MenuButtonsOf(PadFamily family);

inline bool ButtonHeld(std::uint32_t buttons, int button) {
    return button >= 0 && button < 32 && (buttons >> button & 1u) != 0;
}
