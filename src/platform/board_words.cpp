/*
 * Checks on names, tokens and addresses that look only at the bytes passed in and keep no state.
 * Names are decoded as UTF-8 by hand, so length is counted in code points, while the limits on
 * tokens and addresses count bytes.
 */
#include "platform/board_words.h"

#include <algorithm>
#include <cstdint>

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
        // Checked before the continuation bytes are read, so a sequence cut off at the end is
        // refused without reading past it.
        if (i + length > name.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts as 3, then 3 << 6 | 0x29 gives
            // 0xE9.
            code = code << 6 | (next & 0x3f);
        }
        // Neither a longer spelling than needed, nor a surrogate, nor past the last character.
        constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Indexed by sequence length: C0 AF decodes to 0x2F, below the 0x80 that two bytes must
        // reach, so it is refused.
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
    // Both bounds are inclusive.
    if (text.size() < shortest || text.size() > longest) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-' || c == '_';
    });
}

bool IsBoardAddress(std::string_view text) {
    for (const std::string_view scheme :
         {std::string_view("http://"), std::string_view("https://")}) {
        if (text.substr(0, scheme.size()) != scheme || text.size() == scheme.size()) continue;
        for (const char c : text) {
            // The cast keeps bytes from 0x80 up from turning negative where char is signed, which
            // would refuse them as if they were control characters.
            if (static_cast<unsigned char>(c) <= 32 || c == 127) return false;
        }
        // The scheme counts towards the 200 bytes.
        return text.size() <= 200;
    }
    return false;
}
