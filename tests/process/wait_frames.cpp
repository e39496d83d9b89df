// Waits until a window has shown a number of new frames. Every frame the game presents is drawn
// into its window anew, and the X server reports each drawing as damage to the window: counting
// those reports counts the frames shown, however slowly a busy machine runs the game.
//
//   wait_frames [--timeout SECONDS] WINDOW_ID FRAMES
//
// Counts from the moment it starts. Exits 0 once FRAMES frames have been shown, 1 when SECONDS
// (default 30) pass first or the window goes away, 2 on bad arguments or X errors.
//
// One frame may reach the server as more than one drawing request, so a count can run ahead of
// the frames by a little: callers ask for a few more than they strictly need.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

bool xFailed = false;
int NoteXError(Display*, XErrorEvent*) {
    xFailed = true;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    double timeoutSeconds = 30.0;
    std::string positional[2];
    int positionalCount = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            timeoutSeconds = std::atof(argv[++i]);
        } else if (argv[i][0] != '-' && positionalCount < 2) {
            positional[positionalCount++] = argv[i];
        } else {
            positionalCount = -1;
            break;
        }
    }
    if (positionalCount != 2) {
        std::cerr << "usage: wait_frames [--timeout SECONDS] WINDOW_ID FRAMES\n";
        return 2;
    }
    const Window window = std::strtoul(positional[0].c_str(), nullptr, 0);
    const long wanted = std::atol(positional[1].c_str());

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "wait_frames: cannot open the display\n";
        return 2;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::cerr << "wait_frames: the X server reports no damage\n";
        XCloseDisplay(display);
        return 2;
    }
    XSetErrorHandler(NoteXError);
    XSelectInput(display, window, StructureNotifyMask);
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    XSync(display, False);
    if (xFailed) {
        std::cerr << "wait_frames: no window " << positional[0] << "\n";
        XCloseDisplay(display);
        return 1;
    }

    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    long shown = 0;
    bool gone = false;
    while (shown < wanted && !gone) {
        while (XPending(display) > 0 && shown < wanted && !gone) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageEvent + XDamageNotify) {
                ++shown;
                // Empty again, so that the next drawing is reported anew.
                XDamageSubtract(display, damage, 0, 0);
            } else if (event.type == DestroyNotify) {
                gone = true;
            }
        }
        if (shown >= wanted || gone) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
    if (!gone) XDamageDestroy(display, damage);
    XCloseDisplay(display);
    if (shown >= wanted) return 0;
    std::cerr << "wait_frames: window " << positional[0] << " showed " << shown << " of " << wanted
              << " frames" << (gone ? " and went away\n" : " in time\n");
    return 1;
}
