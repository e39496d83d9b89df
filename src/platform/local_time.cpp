/*
 * Turns a moment into calendar fields through each platform's reentrant call, which fills the
 * caller's tm instead of shared storage.
 */
#include "platform/local_time.h"

std::tm LocalTimeOf(std::time_t when) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    return local;
}

std::tm UtcTimeOf(std::time_t when) {
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &when);
#else
    gmtime_r(&when, &utc);
#endif
    return utc;
}
