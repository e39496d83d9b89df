// The software OpenGL driver that Xvfb runs on is loaded and unloaded by the GL library on its
// own. Unloaded before the process ends, it leaves the leak checker with allocations it can no
// longer name, so it cannot tell the driver's memory from the game's. Keeping the driver loaded
// for the whole test run lets the checker name it (and the suppressions skip it).
#include <dlfcn.h>

#include <initializer_list>

namespace {

const bool kDriverKept = [] {
    for (const char* driver : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "swrast_dri.so"}) {
        if (dlopen(driver, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE)) return true;
    }
    return false;
}();

}  // namespace
