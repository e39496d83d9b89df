#include "desktop/display.h"

#ifdef _WIN32

// A Windows desktop always has its display; there is nothing to connect to.
bool DisplayAvailable() { return true; }

#else

#include <X11/Xlib.h>

bool DisplayAvailable() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

#endif
