#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// What the board reads from a request before anything else: the player's name and key, a
// ticket, a page number and a run's address. Each says no to anything it does not expect.

// 1 to 24 characters of UTF-8, none a control character, no space at either end.
bool IsPlayerName(std::string_view name);
// `shortest` to `longest` letters, digits, '-' or '_': a key or a ticket.
bool IsToken(std::string_view text, std::size_t shortest, std::size_t longest);
// "3" of ?page=3: a number from 1 to 999 999.
std::optional<int> PageNumber(std::string_view text);
// 7 of "/runs/7.replay".
std::optional<std::int64_t> RunIdOfPath(std::string_view path);
