// Saves what a window shows as a PNG, once it shows a picture rather than one flat colour.
//
//   capture_window [--timeout SECONDS] [--min-colours N] WINDOW_ID OUT.png
//
// Grabs the window's contents again and again until at least N different colours (default 16)
// appear, or SECONDS (default 10) pass. Exits 0 after writing OUT.png, 1 when the window stayed
// blank (the last grab is still written, for a look), 2 on bad arguments or X errors.
// The media library comes first: X11 defines macros (Status, None) that its headers use as
// names.
// clang-format off
#include "media/sfml_compat.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <SFML/Graphics/Image.hpp>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <unordered_set>

namespace {

bool xFailed = false;
int NoteXError(Display*, XErrorEvent*) {
    xFailed = true;
    return 0;
}

int Shift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1UL) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    const unsigned long value = (pixel & mask) >> Shift(mask);
    const unsigned long top = mask >> Shift(mask);
    return static_cast<std::uint8_t>(value * 255 / top);
}

// One grab of the window as an SFML image; empty on failure.
sf::Image Grab(Display* display, Window window) {
    sf::Image picture;
    XWindowAttributes attributes{};
    xFailed = false;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || xFailed) return picture;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    XSync(display, False);
    if (image == nullptr || xFailed) return picture;
    picture = BlankImage(static_cast<unsigned>(image->width), static_cast<unsigned>(image->height));
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            SetPixelAt(picture, static_cast<unsigned>(x), static_cast<unsigned>(y),
                       sf::Color(Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                                 Channel(pixel, image->blue_mask)));
        }
    }
    XDestroyImage(image);
    return picture;
}

std::size_t DistinctColours(const sf::Image& picture, std::size_t enough) {
    std::unordered_set<std::uint32_t> colours;
    for (unsigned y = 0; y < picture.getSize().y; ++y) {
        for (unsigned x = 0; x < picture.getSize().x; ++x) {
            colours.insert(PixelAt(picture, x, y).toInteger());
            if (colours.size() >= enough) return colours.size();
        }
    }
    return colours.size();
}

}  // namespace

int main(int argc, char** argv) {
    double timeoutSeconds = 10.0;
    std::size_t minColours = 16;
    std::string positional[2];
    int positionalCount = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            timeoutSeconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--min-colours") == 0 && i + 1 < argc) {
            minColours = static_cast<std::size_t>(std::atol(argv[++i]));
        } else if (argv[i][0] != '-' && positionalCount < 2) {
            positional[positionalCount++] = argv[i];
        } else {
            positionalCount = -1;
            break;
        }
    }
    if (positionalCount != 2) {
        std::cerr << "usage: capture_window [--timeout S] [--min-colours N] WINDOW_ID OUT.png\n";
        return 2;
    }
    const Window window = std::strtoul(positional[0].c_str(), nullptr, 0);
    const std::string out = positional[1];

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "capture_window: cannot open the display\n";
        return 2;
    }
    XSetErrorHandler(NoteXError);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    sf::Image picture;
    std::size_t colours = 0;
    for (;;) {
        picture = Grab(display, window);
        colours = picture.getSize().x == 0 ? 0 : DistinctColours(picture, minColours);
        if (colours >= minColours || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(display);
    if (picture.getSize().x == 0) {
        std::cerr << "capture_window: cannot read window " << positional[0] << "\n";
        return 2;
    }
    if (!picture.saveToFile(out)) return 2;
    if (colours < minColours) {
        std::cerr << "capture_window: the window shows only " << colours << " colours\n";
        return 1;
    }
    return 0;
}
