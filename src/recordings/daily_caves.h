#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

// Today's caves: one seed a day (UTC), and every random number drawn from GNU's rand() seeded
// with it, on every system, so that everyone who plays them on the same day walks the same
// caves and meets the same coins and crawlers from the same keys. A recording of a run in them
// has the generator GNU, the day's seed and the day's date.

// The UTC date of a moment, "2026-12-18": the day whose caves are today's.
std::string UtcDate(std::time_t when);

// The day's seed when no board hands one out: the 32-bit FNV-1a hash of the text
// "tovalinn daily 2026-12-18", with its top bit cleared (so rand()'s seed is the same number
// on every system and in the recording's varint).
unsigned DailySeed(std::string_view date);

// While it lives, every random number this thread draws comes from GNU's rand() rebuilt and
// seeded with `seed`, whatever the C library of this system: the process's own rand() is
// neither drawn from nor reseeded. The source drawn from before comes back after.
struct TodaysDraws {
    std::function<int()> before;

    explicit TodaysDraws(unsigned seed);
    ~TodaysDraws();
    TodaysDraws(const TodaysDraws&) = delete;
    TodaysDraws& operator=(const TodaysDraws&) = delete;
};
