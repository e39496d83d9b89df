#include "main/gamepads.h"

#include <SFML/Window/Joystick.hpp>

namespace {

// Button numbers as the system's joystick driver gives them. Xbox pads number alike
// everywhere. On Linux (hid-playstation, hid-nintendo) the bottom face button comes first;
// Windows numbers the PlayStation and Switch pads as DirectInput does, left face button first.
constexpr PadButtons kXboxButtons{0, 3, 7, 6, 4};
#ifdef _WIN32
constexpr PadButtons kPlayStationButtons{1, 3, 9, 8, 4};
constexpr PadButtons kSwitchProButtons{0, 3, 9, 8, 4};
// Windows reports a D-pad as an angle, which SFML turns into PovY +100 for up; Linux reports
// it as two axes, up being -100 like the stick's.
constexpr float kPovYSign = -1;
#else
constexpr PadButtons kPlayStationButtons{0, 2, 9, 8, 4};
constexpr PadButtons kSwitchProButtons{0, 2, 10, 9, 5};
constexpr float kPovYSign = 1;
#endif

constexpr unsigned kMicrosoft = 0x045e;
constexpr unsigned kValve = 0x28de;  // Steam Input's virtual pad presents itself as an Xbox pad
constexpr unsigned kSony = 0x054c;
constexpr unsigned kNintendo = 0x057e;

struct KnownPad {
    unsigned vendor;
    unsigned product;
    const PadButtons* buttons;
};

constexpr KnownPad kKnownPads[] = {
    {kMicrosoft, 0x028e, &kXboxButtons},      // Xbox 360
    {kMicrosoft, 0x028f, &kXboxButtons},      // Xbox 360, wireless
    {kMicrosoft, 0x0719, &kXboxButtons},      // Xbox 360 wireless receiver
    {kMicrosoft, 0x02d1, &kXboxButtons},      // Xbox One
    {kMicrosoft, 0x02dd, &kXboxButtons},      // Xbox One
    {kMicrosoft, 0x02e3, &kXboxButtons},      // Xbox One Elite
    {kMicrosoft, 0x02ea, &kXboxButtons},      // Xbox One S
    {kMicrosoft, 0x0b00, &kXboxButtons},      // Xbox One Elite 2
    {kMicrosoft, 0x0b12, &kXboxButtons},      // Xbox Series
    {kMicrosoft, 0x0b13, &kXboxButtons},      // Xbox Series, Bluetooth
    {kValve, 0x11ff, &kXboxButtons},          // Steam Input
    {kSony, 0x05c4, &kPlayStationButtons},    // DualShock 4
    {kSony, 0x09cc, &kPlayStationButtons},    // DualShock 4, second model
    {kSony, 0x0ba0, &kPlayStationButtons},    // DualShock 4 wireless adapter
    {kSony, 0x0ce6, &kPlayStationButtons},    // DualSense
    {kSony, 0x0df2, &kPlayStationButtons},    // DualSense Edge
    {kNintendo, 0x2009, &kSwitchProButtons},  // Switch Pro
};

constexpr float kPadPressed = 50;  // a D-pad is all or nothing; half way tells the two apart

bool Held(std::uint32_t buttons, int button) {
    return button >= 0 && button < 32 && (buttons >> button & 1u) != 0;
}

// One direction of the stick with its memory: pressed from kStickPress on, let go below
// kStickRelease.
bool StickDirection(bool& held, float travel) {
    held = held ? travel >= kStickRelease : travel >= kStickPress;
    return held;
}

}  // namespace

PadButtons ButtonsOf(unsigned vendor, unsigned product) {
    for (const KnownPad& pad : kKnownPads) {
        if (pad.vendor == vendor && pad.product == product) return *pad.buttons;
    }
    return PadButtons{};
}

FrameKeys Gamepads::Read(const PadReadings& pads) {
    FrameKeys keys;
    for (int i = 0; i < kPadSlots; ++i) {
        const PadReading& pad = pads[i];
        StickHeld& stick = sticks[i];
        if (!pad.connected) {
            stick = StickHeld{};  // a pad pulled out holds nothing, now or when it comes back
            continue;
        }
        const bool stickUp = StickDirection(stick.up, -pad.stickY);
        const bool stickDown = StickDirection(stick.down, pad.stickY);
        const bool stickLeft = StickDirection(stick.left, -pad.stickX);
        const bool stickRight = StickDirection(stick.right, pad.stickX);
        keys.up = keys.up || stickUp || pad.padY <= -kPadPressed;
        keys.down = keys.down || stickDown || pad.padY >= kPadPressed;
        keys.left = keys.left || stickLeft || pad.padX <= -kPadPressed;
        keys.right = keys.right || stickRight || pad.padX >= kPadPressed;

        const PadButtons buttons = ButtonsOf(pad.vendor, pad.product);
        keys.start = keys.start || Held(pad.buttons, buttons.start);
        keys.readme = keys.readme || Held(pad.buttons, buttons.readme);
        keys.pause = keys.pause || Held(pad.buttons, buttons.pause);
        keys.sound = keys.sound || Held(pad.buttons, buttons.sound);
        keys.restart = keys.restart || Held(pad.buttons, buttons.restart);
    }
    return keys;
}

PadReadings ReadJoysticks() {
    using Axis = sf::Joystick::Axis;
    PadReadings pads;
    for (unsigned i = 0; i < kPadSlots; ++i) {
        PadReading& pad = pads[i];
        pad.connected = sf::Joystick::isConnected(i);
        if (!pad.connected) continue;
        const sf::Joystick::Identification id = sf::Joystick::getIdentification(i);
        pad.vendor = id.vendorId;
        pad.product = id.productId;
        const unsigned count = sf::Joystick::getButtonCount(i);
        for (unsigned b = 0; b < count && b < 32; ++b) {
            if (sf::Joystick::isButtonPressed(i, b)) pad.buttons |= 1u << b;
        }
        pad.stickX = sf::Joystick::getAxisPosition(i, Axis::X);
        pad.stickY = sf::Joystick::getAxisPosition(i, Axis::Y);
        pad.padX = sf::Joystick::getAxisPosition(i, Axis::PovX);
        pad.padY = kPovYSign * sf::Joystick::getAxisPosition(i, Axis::PovY);
    }
    return pads;
}

FrameKeys MergeKeys(const FrameKeys& a, const FrameKeys& b) {
    FrameKeys keys;
    for (FrameKey key : kEveryFrameKey)
        keys.*key = a.*key || b.*key;
    return keys;
}
