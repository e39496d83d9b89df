#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

// So many a minute for each address or key, and as many at once: a bucket that fills at the
// allowed pace and that each request takes one from. Buckets that have filled up again are
// forgotten now and then, so a crowd of addresses cannot fill the memory.
struct RateLimit {
    struct Bucket {
        double tokens = 0;
        std::int64_t lastMicros = 0;
    };

    int perMinute = 600;
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
    std::int64_t lastSweepMicros = 0;

    explicit RateLimit(int perMinute) : perMinute(perMinute) {}
    // Whether `who` may make one more request at `nowMicros`; takes it when so.
    bool Take(const std::string& who, std::int64_t nowMicros);
};
