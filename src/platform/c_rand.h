#pragma once

#include <array>
#include <cstdint>

// The C libraries' rand(), rebuilt, so a recorded run can be played back with the numbers it
// drew wherever it was made. Each library has its own generator: the same seed gives other
// numbers on Linux and on Windows.
enum class RandFamily : std::uint8_t {
    Unknown = 0,  // none of the ones below
    Glibc = 1,    // GNU C library: additive feedback, 31 words of state
    Msvcrt = 2,   // Microsoft's C runtime: a 32-bit linear congruential generator
};

struct RandReplica {
    RandFamily family = RandFamily::Unknown;
    std::array<std::uint32_t, 31> state{};  // glibc's words; Msvcrt uses the first
    int front = 3;
    int rear = 0;

    RandReplica() = default;
    RandReplica(RandFamily family, unsigned seed);
    // What rand() returns next; 0 for an unknown family.
    int Next();
};

// Which known generator, seeded with `seed`, returns `first` as its first number.
RandFamily FamilyOf(unsigned seed, int first);
