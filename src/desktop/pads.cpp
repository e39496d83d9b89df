#include "desktop/pads.h"

#include <SFML/Window/Joystick.hpp>

namespace {

#ifdef _WIN32
// Windows reports a D-pad as an angle, which SFML turns into PovY +100 for up; Linux reports
// it as two axes, up being -100 like the stick's.
constexpr float kPovYSign = -1;
#else
constexpr float kPovYSign = 1;
#endif

constexpr unsigned kMicrosoft = 0x045e;
constexpr unsigned kValve = 0x28de;  // Steam Input's virtual pad presents itself as an Xbox pad
constexpr unsigned kSony = 0x054c;
constexpr unsigned kNintendo = 0x057e;

struct KnownPad {
    unsigned vendor;
    unsigned product;
    PadFamily family;
};

constexpr KnownPad kKnownPads[] = {
    {kMicrosoft, 0x028e, PadFamily::Xbox},      // Xbox 360
    {kMicrosoft, 0x028f, PadFamily::Xbox},      // Xbox 360, wireless
    {kMicrosoft, 0x0719, PadFamily::Xbox},      // Xbox 360 wireless receiver
    {kMicrosoft, 0x02d1, PadFamily::Xbox},      // Xbox One
    {kMicrosoft, 0x02dd, PadFamily::Xbox},      // Xbox One
    {kMicrosoft, 0x02e3, PadFamily::Xbox},      // Xbox One Elite
    {kMicrosoft, 0x02ea, PadFamily::Xbox},      // Xbox One S
    {kMicrosoft, 0x0b00, PadFamily::Xbox},      // Xbox One Elite 2
    {kMicrosoft, 0x0b12, PadFamily::Xbox},      // Xbox Series
    {kMicrosoft, 0x0b13, PadFamily::Xbox},      // Xbox Series, Bluetooth
    {kValve, 0x11ff, PadFamily::Xbox},          // Steam Input
    {kSony, 0x05c4, PadFamily::PlayStation},    // DualShock 4
    {kSony, 0x09cc, PadFamily::PlayStation},    // DualShock 4, second model
    {kSony, 0x0ba0, PadFamily::PlayStation},    // DualShock 4 wireless adapter
    {kSony, 0x0ce6, PadFamily::PlayStation},    // DualSense
    {kSony, 0x0df2, PadFamily::PlayStation},    // DualSense Edge
    {kNintendo, 0x2009, PadFamily::SwitchPro},  // Switch Pro
};

}  // namespace

PadFamily FamilyOf(unsigned vendor, unsigned product) {
    for (const KnownPad& pad : kKnownPads) {
        if (pad.vendor == vendor && pad.product == product) return pad.family;
    }
    return PadFamily::Other;
}

PadMenuButtons MenuButtonsOf(PadFamily family) {
    // Numbered as the system's joystick driver numbers them. Xbox pads number alike everywhere
    // but for the sticks; on Linux (hid-playstation, hid-nintendo) the bottom face button comes
    // first, while Windows numbers the PlayStation and Switch pads as DirectInput does, left
    // face button first.
    switch (family) {
#ifdef _WIN32
        case PadFamily::Xbox:
            return {0, 1, 8, 9};
        case PadFamily::PlayStation:
            return {1, 2, 10, 11};
        case PadFamily::SwitchPro:
            return {0, 1, 10, 11};
#else
        case PadFamily::Xbox:
            return {0, 1, 9, 10};
        case PadFamily::PlayStation:
        case PadFamily::SwitchPro:
            return {0, 1, 11, 12};
#endif
        case PadFamily::Other:
            break;
    }
    return {};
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
