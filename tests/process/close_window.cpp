// Finds the game's top-level window by its title and asks it to close, the way a window manager
// does: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, which SFML turns into a Closed
// event. (Destroying the window, as `xdotool windowclose` does, would skip the game's own exit.)
//
//   close_window [--find] [--timeout SECONDS] [TITLE]
//
// Waits up to SECONDS (default 10) for a window whose WM_NAME is TITLE (default the game's
// title), prints its id in decimal and, unless --find is given, sends the close request.
// Exits 0 on success, 1 when no such window appeared in time, 2 on bad arguments or no display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace {

constexpr const char* kGameTitle = "Tovalinn by Halvetorp (#Zentaro)";

// A window may vanish between listing and asking for its name; that is no reason to stop.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

std::optional<std::string> WindowName(Display* display, Window window) {
    XTextProperty property{};
    if (XGetWMName(display, window, &property) == 0 || property.value == nullptr) {
        return std::nullopt;
    }
    std::string name(reinterpret_cast<const char*>(property.value), property.nitems);
    XFree(property.value);
    return name;
}

// Searches the root's children and, one level down, their children, for windows a window
// manager might have reparented.
Window FindWindow(Display* display, const std::string& title) {
    Window root = DefaultRootWindow(display);
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) == 0) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        if (WindowName(display, children[i]) == title) {
            found = children[i];
            break;
        }
        Window* inner = nullptr;
        unsigned innerCount = 0;
        if (XQueryTree(display, children[i], &rootReturn, &parent, &inner, &innerCount) != 0) {
            for (unsigned j = 0; j < innerCount && found == 0; ++j) {
                if (WindowName(display, inner[j]) == title) found = inner[j];
            }
            if (inner != nullptr) XFree(inner);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

void SendCloseRequest(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
    bool findOnly = false;
    double timeoutSeconds = 10.0;
    std::string title = kGameTitle;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--find") == 0) {
            findOnly = true;
        } else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            timeoutSeconds = std::atof(argv[++i]);
        } else if (argv[i][0] == '-') {
            std::cerr << "usage: close_window [--find] [--timeout SECONDS] [TITLE]\n";
            return 2;
        } else {
            title = argv[i];
        }
    }

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "close_window: cannot open the display\n";
        return 2;
    }
    XSetErrorHandler(IgnoreXErrors);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    Window window = FindWindow(display, title);
    while (window == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        window = FindWindow(display, title);
    }
    if (window == 0) {
        std::cerr << "close_window: no window named \"" << title << "\" appeared\n";
        XCloseDisplay(display);
        return 1;
    }
    std::cout << window << '\n';
    if (!findOnly) SendCloseRequest(display, window);
    XCloseDisplay(display);
    return 0;
}
