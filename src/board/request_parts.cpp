#include "board/request_parts.h"

#include <algorithm>

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool IsPlayerName(std::string_view name) {
    if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (byte < 0x80) {
            length = 1;
            code = byte;
        } else if ((byte & 0xe0) == 0xc0) {
            length = 2;
            code = byte & 0x1f;
        } else if ((byte & 0xf0) == 0xe0) {
            length = 3;
            code = byte & 0x0f;
        } else if ((byte & 0xf8) == 0xf0) {
            length = 4;
            code = byte & 0x07;
        } else {
            return false;
        }
        if (i + length > name.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            code = code << 6 | (next & 0x3f);
        }
        // Neither a longer spelling than needed, nor a surrogate, nor past the last character.
        constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kShortest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        // No control character, nor a line or paragraph separator.
        if (code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0x2028 || code == 0x2029)
            return false;
        i += length;
        ++characters;
    }
    return characters <= 24;
}

bool IsToken(std::string_view text, std::size_t shortest, std::size_t longest) {
    if (text.size() < shortest || text.size() > longest) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-' || c == '_';
    });
}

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
    if (path.size() <= kStart.size() + kEnd.size() || path.substr(0, kStart.size()) != kStart ||
        path.substr(path.size() - kEnd.size()) != kEnd) {
        return std::nullopt;
    }
    const std::string_view digits =
        path.substr(kStart.size(), path.size() - kStart.size() - kEnd.size());
    if (!AllDigits(digits) || digits.size() > 18) return std::nullopt;
    std::int64_t id = 0;
    for (char c : digits)
        id = id * 10 + (c - '0');
    return id;
}
