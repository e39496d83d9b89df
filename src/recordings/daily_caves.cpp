/*
 * Turns a moment into a UTC date, a date into a seed, and a seed into the source of random numbers
 * for as long as a TodaysDraws object lives.
 */
#include "recordings/daily_caves.h"

#include <cstdint>
#include <utility>

#include "platform/c_rand.h"
#include "platform/local_time.h"
#include "world/random_draw.h"

std::string UtcDate(std::time_t when) {
    const std::tm utc = UtcTimeOf(when);
    char date[16];
    // A four-digit year fills exactly 10 characters; year 10000 would give 11 and falls back.
    if (std::strftime(date, sizeof date, "%Y-%m-%d", &utc) != 10) return "1970-01-01";
    return date;
}

unsigned DailySeed(std::string_view date) {
    constexpr std::uint32_t kOffsetBasis = 2166136261u;
    constexpr std::uint32_t kPrime = 16777619u;
    std::uint32_t hash = kOffsetBasis;
    for (const std::string_view part : {std::string_view("tovalinn daily "), date}) {
        for (const char c : part) {
            hash ^= static_cast<std::uint8_t>(c);
            hash *= kPrime;
        }
    }
    return hash & 0x7fffffffu;
}

TodaysDraws::TodaysDraws(unsigned seed) : before(TakeRandomSource()) {
    // The lambda owns the generator; `mutable` lets Next advance it.
    SetRandomSource(
        [replica = RandReplica(RandFamily::Glibc, seed)]() mutable { return replica.Next(); });
}

TodaysDraws::~TodaysDraws() { SetRandomSource(std::move(before)); }
