/*
 * Replays the rand() sequences of two C libraries from a seed. The constructor fills the state for
 * a family, and Next steps that state with each number it returns, so the numbers match only when
 * drawn in the same order from the start. FamilyOf tries a fresh generator of each kind against
 * one known first number.
 */
#include "platform/c_rand.h"

namespace {

constexpr int kGlibcDegree = 31;
constexpr int kGlibcSeparation = 3;
constexpr int kGlibcWarmUp = 310;  // numbers thrown away after seeding

}  // namespace

RandReplica::RandReplica(RandFamily family, unsigned seed) : family(family) {
    if (family == RandFamily::Msvcrt) {
        state[0] = seed;
        return;
    }
    if (family != RandFamily::Glibc) return;
    // The first word is the seed (never 0); each next one is 16807 times the last, modulo
    // 2^31 - 1, worked out without overflowing 31 bits.
    if (seed == 0) seed = 1;
    auto word = static_cast<std::int32_t>(seed);
    state[0] = seed;
    for (int i = 1; i < kGlibcDegree; ++i) {
        const std::int64_t hi = word / 127773;
        const std::int64_t lo = word % 127773;
        word = static_cast<std::int32_t>(16807 * lo - 2836 * hi);
        if (word < 0) word += 2147483647;
        state[i] = static_cast<std::uint32_t>(word);
    }
    front = kGlibcSeparation;
    rear = 0;
    for (int i = 0; i < kGlibcWarmUp; ++i)
        (void)Next();
}

int RandReplica::Next() {
    switch (family) {
        case RandFamily::Glibc: {
            state[front] += state[rear];
            // Dropping the lowest bit leaves 31, so the result is never negative.
            const std::uint32_t value = state[front] >> 1;
            front = (front + 1) % kGlibcDegree;
            rear = (rear + 1) % kGlibcDegree;
            return static_cast<int>(value);
        }
        case RandFamily::Msvcrt:
            // The product wraps modulo 2^32. Seed 1 gives 2745024, and its bits from 16 up make
            // 41.
            state[0] = state[0] * 214013u + 2531011u;
            return static_cast<int>((state[0] >> 16) & 0x7fff);
        case RandFamily::Unknown:
            break;
    }
    return 0;
}

RandFamily FamilyOf(unsigned seed, int first) {
    for (RandFamily family : {RandFamily::Glibc, RandFamily::Msvcrt}) {
        if (RandReplica(family, seed).Next() == first) return family;
    }
    return RandFamily::Unknown;
}
