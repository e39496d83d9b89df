#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "desktop/daily_session.h"
#include "platform/board_words.h"
#include "platform/http_client.h"

// The game's side of a board (docs/board.md): it sends the player's name, the player's key and
// a run, nothing else, and asks for a ticket as a run in today's caves begins. Nothing is sent
// unless the player set a board and chose to send runs, or ran --submit.

// tovalinn/board-key in the player's configuration folder; empty when there is none.
std::filesystem::path BoardKeyPath();

// A new key: 32 letters and digits from the system's source of randomness.
std::string MakeBoardKey();
// Whether a board takes `text` as a key: 16 to 128 letters, digits, '-' or '_'.
bool IsBoardKey(std::string_view text);
// The player's key, kept in `path`; made and written (atomically, readable by the player alone)
// the first time. A damaged key file costs one line on `err` and a new key. Empty, after one
// line, when no key can be kept.
std::string PlayersBoardKey(const std::filesystem::path& path, std::ostream& err);

// What a board made of a run: the exit status --submit ends with (0 counted, 1 refused or not
// reached) and one line to say.
struct BoardVerdict {
    int status = 1;
    std::string line;
};

// Sends a recording's bytes to the board, with its ticket when it has one.
BoardVerdict SendRun(const std::string& board, const std::string& name, const std::string& key,
                     std::string_view run, const std::string& ticket,
                     const HttpLimits& limits = {});

// Asks the board for a ticket for today's caves: the board's date, seed and ticket, or nothing
// and why in `why`.
std::optional<TodaysCaves> AskForTicket(const std::string& board, const std::string& key,
                                        std::string& why, const HttpLimits& limits = {});

// --submit: sends the run in `file`; one line on `out` with what the board counted and 0, or one
// line on `err` and 1 for the board's refusal (or no board reached), 2 for a file that holds no
// run, or no board or name set.
int SubmitRunFile(const std::filesystem::path& file, const std::string& board,
                  const std::string& name, const std::filesystem::path& keyPath, std::ostream& out,
                  std::ostream& err);
