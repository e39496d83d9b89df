#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "recordings/record_kinds.h"

// What the board makes of a run it is sent: the game's rules play it back, and only what the
// playback shows counts. Nothing here trusts a number the file states, but the speed it says it
// was played at, the day and the ticket, which the board checks against its own records.
struct RunCheck {
    enum class Outcome { Counted, NotARun, Differs };
    Outcome outcome = Outcome::NotARun;
    std::string line;     // the verdict in one line, or why the body is no run
    std::string runHash;  // the run's identity: its seed, generator, frames and numbers
    unsigned seed = 0;
    int family = 0;
    int speed = 100;
    std::string daily;
    std::string ticket;
    std::int64_t playMicros = 0;  // the game's time the whole run took
    RecordValues values;          // the best of each kind over its lives
    RecordValues life;            // its first life: the whole of a daily run
    std::int64_t lifeMicros = 0;
};

RunCheck CheckRun(std::string_view bytes);

// Between the board and the process that plays runs back.
nlohmann::json ToJson(const RunCheck& check);
RunCheck RunCheckFromJson(const nlohmann::json& json);
// The values by the kinds' file names ("most-coins": 5); a kind with none is left out.
nlohmann::json ValuesJson(const RecordValues& values);
RecordValues ValuesFromJson(const nlohmann::json& json);
