/*
 * Reads numbers from request text strictly: digits only, a limit on length that keeps the sum from
 * overflowing, and nullopt for anything else.
 */
#include "board/request_parts.h"

#include <algorithm>

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<int> PageNumber(std::string_view text) {
    if (!AllDigits(text) || text.size() > 6) return std::nullopt;
    int page = 0;
    for (char c : text)
        page = page * 10 + (c - '0');
    if (page < 1) return std::nullopt;
    return page;
}

std::optional<std::int64_t> RunIdOfPath(std::string_view path) {
    constexpr std::string_view kStart = "/runs/";
    constexpr std::string_view kEnd = ".replay";
    // The length is tested first, so the two ends cannot overlap and "/runs/.replay" is refused.
    if (path.size() <= kStart.size() + kEnd.size() || path.substr(0, kStart.size()) != kStart ||
        path.substr(path.size() - kEnd.size()) != kEnd) {
        return std::nullopt;
    }
    const std::string_view digits =
        path.substr(kStart.size(), path.size() - kStart.size() - kEnd.size());
    // Eighteen digits always fit in 64 bits; leading zeros pass, so "007" gives 7.
    if (!AllDigits(digits) || digits.size() > 18) return std::nullopt;
    std::int64_t id = 0;
    for (char c : digits)
        id = id * 10 + (c - '0');
    return id;
}
