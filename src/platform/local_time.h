#pragma once

#include <ctime>

// The local calendar time of a moment, on every system.
std::tm LocalTimeOf(std::time_t when);
// The same in UTC, which is everyone's calendar for today's caves.
std::tm UtcTimeOf(std::time_t when);
