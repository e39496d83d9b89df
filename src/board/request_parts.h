#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/board_words.h"

// What the board reads from a request before anything else, besides the name, the key and the
// ticket (platform/board_words.h): a page number and a run's address. Each says no to anything
// it does not expect.

// "3" of ?page=3: a number from 1 to 999 999.
std::optional<int> PageNumber(std::string_view text);
// 7 of "/runs/7.replay".
std::optional<std::int64_t> RunIdOfPath(std::string_view path);
