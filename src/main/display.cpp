/*
 * Tests for a display by briefly connecting to the default X server.
 */
#include "main/display.h"

#include <X11/Xlib.h>

bool DisplayAvailable() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}
