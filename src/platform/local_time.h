#pragma once

#include <ctime>

// The local calendar time of a moment, on every system.
std::tm LocalTimeOf(std::time_t when);
