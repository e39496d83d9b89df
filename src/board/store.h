#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/digest.h"
#include "board/run_check.h"
#include "board/sql.h"

// What the board keeps: the days' seeds, the tickets, who holds which name, and every run with
// what its playback showed. Everything lives in the database, so several board processes on
// one PostgreSQL serve one board.

struct Ticket {
    std::string ticket;
    std::string date;
    unsigned seed = 0;
    std::string keyHash;
    std::int64_t issuedMicros = 0;  // on the board's clock, since 1970
    bool ranked = false;            // the key's first ticket of its day
};

// A kept run, as the lists show it.
struct RunEntry {
    std::int64_t id = 0;
    std::string name;
    std::int64_t sentMicros = 0;
    int speed = 100;
    std::string daily;  // empty for an ordinary run
    bool ranked = false;
    RecordValues values;
    RecordValues life;
    std::int64_t lifeMicros = 0;
    std::string line;
};

// One line of a ranking: today's runs, or a kind's best lives.
struct RankedEntry {
    int rank = 0;
    std::string name;
    std::string kind;  // "daily", or a kind's file name: "most-coins"
    std::int64_t value = 0;
    std::int64_t coins = 0;       // daily: the most coins held in the life
    std::int64_t lifeMicros = 0;  // daily: how long the life lasted
    std::int64_t sentMicros = 0;
    int speed = 100;
    std::int64_t id = 0;
};

struct Rankings {
    std::string date;
    std::vector<RankedEntry> daily;
    std::vector<RankedEntry> records;
};

// What became of a run sent to be kept.
struct Kept {
    enum class Outcome { New, Again, NameTaken, RunTaken };
    Outcome outcome = Outcome::New;
    RunEntry entry;  // New and Again
};

struct BoardStore {
    SqlDatabase& database;
    // Draws a new day's seed: a random one, which tests replace with a seed of their choosing.
    std::function<unsigned()> drawSeed = RandomSeed;

    explicit BoardStore(SqlDatabase& database);  // makes the tables that are missing

    // The day's seed, drawn the first time the day is asked for.
    unsigned DaySeed(const std::string& date);
    Ticket IssueTicket(const std::string& date, const std::string& keyHash, std::int64_t nowMicros);
    std::optional<Ticket> FindTicket(const std::string& ticket);
    // Keeps a checked run for the key that sent it, in one transaction: the name must be the
    // key's or nobody's, the run nobody else's. A daily run is ranked when `ticket` is the
    // key's ranked ticket of the run's day and no run has used it yet.
    Kept Keep(const RunCheck& check, const std::string& bytes, const std::string& name,
              const std::string& keyHash, const std::optional<Ticket>& ticket,
              std::int64_t nowMicros);
    std::optional<RunEntry> Run(std::int64_t id);
    std::optional<std::string> RunBytes(std::int64_t id);
    // Newest first, `perPage` a page from page 1.
    std::vector<RunEntry> Runs(int page, int perPage);
    // Today's ranked runs, and each kind's best lives (each name once a kind and speed).
    Rankings Rank(const std::string& date, int perKind);
    // The newest run's id: what the page depends on, besides the date.
    std::int64_t NewestId();
};
