#pragma once

#include <cstddef>
#include <string_view>

// The words a board takes, the same in the game that sends and the board that receives: a name
// the game accepts is never refused for its spelling.

// 1 to 24 characters of UTF-8, none a control character, no space at either end.
bool IsPlayerName(std::string_view name);
// `shortest` to `longest` letters, digits, '-' or '_': a key or a ticket.
bool IsToken(std::string_view text, std::size_t shortest, std::size_t longest);
// Whether `text` is a board's address the game can use: http:// or https://, then a host.
bool IsBoardAddress(std::string_view text);
