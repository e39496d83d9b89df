/*
 * Keeps a token bucket for each caller, topped up from the time since its last request instead of
 * by a timer; one mutex guards all the buckets.
 */
#include "board/rate_limit.h"

#include <algorithm>

namespace {

constexpr std::int64_t kMinute = 60'000'000;

}  // namespace

bool RateLimit::Take(const std::string& who, std::int64_t nowMicros) {
    if (perMinute <= 0) return true;
    const std::lock_guard lock(mutex);
    const double full = perMinute;
    const auto refilled = [&](const Bucket& bucket) {
        // At 600 a minute, 100 000 µs bring back one token; a clock set back brings none.
        const double gained =
            static_cast<double>(std::max<std::int64_t>(0, nowMicros - bucket.lastMicros)) * full /
            kMinute;
        return std::min(full, bucket.tokens + gained);
    };
    if (nowMicros - lastSweepMicros > kMinute) {
        // A full bucket equals a new one, so dropping it changes no answer.
        std::erase_if(buckets, [&](const auto& entry) { return refilled(entry.second) >= full; });
        lastSweepMicros = nowMicros;
    }
    auto [at, made] = buckets.try_emplace(who, Bucket{full, nowMicros});
    Bucket& bucket = at->second;
    if (!made) bucket.tokens = refilled(bucket);
    bucket.lastMicros = nowMicros;
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}
