/*
 * Keeps the board's days, names, tickets and runs in a SQL database and computes the rankings from
 * the kept runs. The constructor lays down the tables first, since every other method queries
 * them. A ticket from IssueTicket carries the day's seed and whether it is the key's ranked try;
 * FindTicket reads it back, and Keep uses it to decide whether a run is ranked, which Rank then
 * filters on for the daily list. Primary keys and UNIQUE columns, rather than locks in memory,
 * settle who came first, so the answer also holds between processes sharing one database.
 */
#include "board/store.h"

#include <stdexcept>

#include "board/digest.h"

namespace {

// The kinds' columns, in the order of kRecordKinds.
constexpr const char* kKindColumns[kRecordKindCount] = {"most_hearts", "collections", "most_coins",
                                                        "worlds_won", "fastest_collection"};

// EntryOf reads these by position, so a change of order here must be made there too. The five
// kinds stand in the order of kKindColumns. The stored file is left out, so listing runs does not
// load it; RunBytes fetches it alone.
constexpr const char* kEntryColumns =
    "id, name, sent_us, speed, daily, ranked, most_hearts, collections, most_coins, worlds_won, "
    "fastest_collection, life_worlds, life_coins, life_us, line";

// NULL becomes 0, for columns where the two may be treated alike. Text that does not start with a
// number makes std::stoll throw.
std::int64_t Number(const std::optional<std::string>& text) { return text ? std::stoll(*text) : 0; }

// Keeps NULL apart from 0: a run with no value for a kind must not look like one that scored
// nothing.
std::optional<std::int64_t> Maybe(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::stoll(*text);
}

// The reverse of Maybe: an absent value is bound as SQL NULL, which Rank's IS NOT NULL later
// leaves out of that kind's records.
SqlValue Param(const std::optional<std::int64_t>& value) {
    if (!value) return nullptr;
    return *value;
}

// The indexes follow kEntryColumns: 0 to 5 are the plain fields, 6 to 10 the kinds, 11 to 14 the
// first life and the verdict line. A shorter row would be read past its end.
RunEntry EntryOf(const SqlRow& row) {
    RunEntry entry;
    entry.id = Number(row[0]);
    entry.name = row[1].value_or("");
    entry.sentMicros = Number(row[2]);
    entry.speed = static_cast<int>(Number(row[3]));
    entry.daily = row[4].value_or("");
    entry.ranked = Number(row[5]) != 0;
    for (int k = 0; k < kRecordKindCount; ++k)
        entry.values[k] = Maybe(row[6 + static_cast<std::size_t>(k)]);
    // Only two kinds of the first life have columns; the other places in `life` are not filled
    // from the database.
    entry.life[static_cast<int>(RecordKind::WorldsWon)] = Maybe(row[11]);
    entry.life[static_cast<int>(RecordKind::MostCoins)] = Maybe(row[12]);
    entry.lifeMicros = Number(row[13]);
    entry.line = row[14].value_or("");
    return entry;
}

Ticket TicketOf(const SqlRow& row) {
    Ticket ticket;
    ticket.ticket = row[0].value_or("");
    ticket.date = row[1].value_or("");
    ticket.seed = static_cast<unsigned>(Number(row[2]));
    ticket.keyHash = row[3].value_or("");
    ticket.issuedMicros = Number(row[4]);
    // The sixth column comes from FindTicket's LEFT JOIN with ranked_tickets: it is NULL when the
    // ticket has no row there, which means it was not the key's first of the day.
    ticket.ranked = row[5].has_value();
    return ticket;
}

}  // namespace

// IF NOT EXISTS makes this harmless on a database already in use, but it also means that editing a
// column here does not alter a table that already exists.
BoardStore::BoardStore(SqlDatabase& database) : database(database) {
    std::vector<std::string> schema;
    schema.emplace_back(
        "CREATE TABLE IF NOT EXISTS days (date TEXT PRIMARY KEY, seed BIGINT NOT NULL)");
    schema.emplace_back(
        "CREATE TABLE IF NOT EXISTS names (name TEXT PRIMARY KEY, key_hash TEXT NOT NULL)");
    schema.emplace_back(
        "CREATE TABLE IF NOT EXISTS tickets (ticket TEXT PRIMARY KEY, date TEXT NOT NULL, "
        "seed BIGINT NOT NULL, key_hash TEXT NOT NULL, issued_us BIGINT NOT NULL)");
    // A key's first ticket of a day is its ranked try: the first insert of the pair wins, on
    // one board process or many.
    schema.emplace_back(
        "CREATE TABLE IF NOT EXISTS ranked_tickets (date TEXT NOT NULL, key_hash TEXT NOT NULL, "
        "ticket TEXT NOT NULL UNIQUE, PRIMARY KEY (date, key_hash))");
    // Built in pieces because the id and bytes columns are worded differently by each database.
    // ranked_ticket is UNIQUE yet may be NULL on many rows, since NULLs do not collide: one ranked
    // run for each ticket, with no limit on unranked ones.
    std::string runs = "CREATE TABLE IF NOT EXISTS runs (id ";
    runs += database.IdColumn();
    runs +=
        ", run_hash TEXT NOT NULL UNIQUE, key_hash TEXT NOT NULL, name TEXT NOT NULL, "
        "sent_us BIGINT NOT NULL, speed INTEGER NOT NULL, daily TEXT, "
        "ranked INTEGER NOT NULL, ranked_ticket TEXT UNIQUE, "
        "most_hearts BIGINT, collections BIGINT, most_coins BIGINT, worlds_won BIGINT, "
        "fastest_collection BIGINT, life_worlds BIGINT, life_coins BIGINT, "
        "life_us BIGINT NOT NULL, line TEXT NOT NULL, bytes ";
    runs += database.BytesColumn();
    runs += " NOT NULL)";
    schema.push_back(std::move(runs));
    schema.emplace_back("CREATE INDEX IF NOT EXISTS runs_by_day ON runs (daily, ranked)");
    // One transaction for the whole schema, so a statement that fails leaves no half-made set of
    // tables.
    InTransaction(database, [&schema](SqlSession& session) {
        for (const std::string& statement : schema)
            session.Run(statement, {});
    });
}

// The seed is drawn on the first request for a date and stays fixed from then on.
unsigned BoardStore::DaySeed(const std::string& date) {
    unsigned seed = 0;
    database.Use([&](SqlSession& session) {
        auto rows = session.Run("SELECT seed FROM days WHERE date = $1", {date});
        if (rows.empty()) {
            // Two processes may both find no row and draw, say, 5 and 9. The first insert wins,
            // the other does nothing, and reading the row again gives both of them 5. Returning
            // the number just drawn would hand out two different caves for one day.
            session.Run("INSERT INTO days (date, seed) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                        {date, std::int64_t{drawSeed()}});
            rows = session.Run("SELECT seed FROM days WHERE date = $1", {date});
        }
        if (rows.empty()) throw std::runtime_error("the day's seed was not kept");
        seed = static_cast<unsigned>(Number(rows[0][0]));
    });
    return seed;
}

Ticket BoardStore::IssueTicket(const std::string& date, const std::string& keyHash,
                               std::int64_t nowMicros) {
    Ticket ticket;
    ticket.ticket = RandomToken(32);
    ticket.date = date;
    // Runs before the transaction opens because DaySeed borrows a connection of its own.
    ticket.seed = DaySeed(date);
    ticket.keyHash = keyHash;
    ticket.issuedMicros = nowMicros;
    InTransaction(database, [&](SqlSession& session) {
        session.Run(
            "INSERT INTO tickets (ticket, date, seed, key_hash, issued_us) "
            "VALUES ($1, $2, $3, $4, $5)",
            {ticket.ticket, date, std::int64_t{ticket.seed}, keyHash, nowMicros});
        // RETURNING yields a row only when the insert took place. A key's first ticket for the
        // date gets one and is ranked; its second meets the (date, key_hash) primary key, gets no
        // row and is unranked. Both inserts share the transaction, so a ranked entry cannot
        // outlast a ticket that failed to be stored.
        ticket.ranked = !session
                             .Run(
                                 "INSERT INTO ranked_tickets (date, key_hash, ticket) "
                                 "VALUES ($1, $2, $3) ON CONFLICT DO NOTHING RETURNING ticket",
                                 {date, keyHash, ticket.ticket})
                             .empty();
    });
    return ticket;
}

std::optional<Ticket> BoardStore::FindTicket(const std::string& ticket) {
    std::optional<Ticket> found;
    database.Use([&](SqlSession& session) {
        const auto rows = session.Run(
            "SELECT t.ticket, t.date, t.seed, t.key_hash, t.issued_us, r.ticket FROM tickets t "
            "LEFT JOIN ranked_tickets r ON r.ticket = t.ticket WHERE t.ticket = $1",
            {ticket});
        if (!rows.empty()) found = TicketOf(rows[0]);
    });
    return found;
}

// Refusals and repeats leave the lambda with a plain return, which commits: a name newly claimed
// by the first insert stays claimed even when the run turns out to be stored already. Only an
// exception rolls back. New is never assigned here, so an inserted run leaves the outcome as Kept
// starts it.
Kept BoardStore::Keep(const RunCheck& check, const std::string& bytes, const std::string& name,
                      const std::string& keyHash, const std::optional<Ticket>& ticket,
                      std::int64_t nowMicros) {
    Kept kept;
    std::int64_t id = 0;
    InTransaction(database, [&](SqlSession& session) {
        session.Run("INSERT INTO names (name, key_hash) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                    {name, keyHash});
        // Insert first, then read the owner: whether the name was free, already this key's or
        // another's, the row now names the one key that holds it.
        const auto owner = session.Run("SELECT key_hash FROM names WHERE name = $1", {name});
        if (owner.empty() || owner[0][0] != keyHash) {
            kept.outcome = Kept::Outcome::NameTaken;
            return;
        }
        const auto sent =
            session.Run("SELECT id, key_hash FROM runs WHERE run_hash = $1", {check.runHash});
        if (!sent.empty()) {
            // The same run from the same key is answered with the entry already stored; from
            // another key it is refused.
            kept.outcome = sent[0][1] == keyHash ? Kept::Outcome::Again : Kept::Outcome::RunTaken;
            id = Number(sent[0][0]);
            return;
        }
        // A run counts for the day only with a ranked ticket, issued to this very key, for the
        // date the run itself states. Otherwise it is still kept, as unranked.
        bool ranked =
            ticket && ticket->ranked && ticket->keyHash == keyHash && ticket->date == check.daily;
        // A ranked ticket is spent by the first run that uses it. A later run with it is stored
        // with ranked 0 and a NULL ranked_ticket, so it does not hit the UNIQUE column.
        if (ranked) {
            ranked = session.Run("SELECT id FROM runs WHERE ranked_ticket = $1", {ticket->ticket})
                         .empty();
        }
        const auto life = [&check](RecordKind kind) {
            return Param(check.life[static_cast<int>(kind)]);
        };
        // In the order of $1 to $18 in the INSERT below; the five values follow kKindColumns.
        const std::vector<SqlValue> params = {
            check.runHash,
            keyHash,
            name,
            nowMicros,
            std::int64_t{check.speed},
            check.daily.empty() ? SqlValue(nullptr) : SqlValue(check.daily),
            std::int64_t{ranked ? 1 : 0},
            ranked ? SqlValue(ticket->ticket) : SqlValue(nullptr),
            Param(check.values[0]),
            Param(check.values[1]),
            Param(check.values[2]),
            Param(check.values[3]),
            Param(check.values[4]),
            life(RecordKind::WorldsWon),
            life(RecordKind::MostCoins),
            check.lifeMicros,
            check.line,
            SqlBytes{bytes},
        };
        const auto inserted = session.Run(
            "INSERT INTO runs (run_hash, key_hash, name, sent_us, speed, daily, ranked, "
            "ranked_ticket, most_hearts, collections, most_coins, worlds_won, fastest_collection, "
            "life_worlds, life_coins, life_us, line, bytes) VALUES ($1, $2, $3, $4, $5, $6, $7, "
            "$8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18) RETURNING id",
            params);
        id = Number(inserted.at(0)[0]);
    });
    // Read back after the commit, so the entry is what the database holds. For a repeat that is
    // the first sending, with its original name and time.
    if (kept.outcome == Kept::Outcome::New || kept.outcome == Kept::Outcome::Again) {
        if (std::optional<RunEntry> entry = Run(id)) kept.entry = std::move(*entry);
    }
    return kept;
}

std::optional<RunEntry> BoardStore::Run(std::int64_t id) {
    std::optional<RunEntry> entry;
    database.Use([&](SqlSession& session) {
        const auto rows =
            session.Run(std::string("SELECT ") + kEntryColumns + " FROM runs WHERE id = $1", {id});
        if (!rows.empty()) entry = EntryOf(rows[0]);
    });
    return entry;
}

std::optional<std::string> BoardStore::RunBytes(std::int64_t id) {
    std::optional<std::string> bytes;
    database.Use([&](SqlSession& session) {
        bytes = session.Bytes("SELECT bytes FROM runs WHERE id = $1", {id});
    });
    return bytes;
}

// Newest first, with pages counted from 1: page 3 of 50 skips 100 runs.
std::vector<RunEntry> BoardStore::Runs(int page, int perPage) {
    std::vector<RunEntry> entries;
    database.Use([&](SqlSession& session) {
        const auto rows =
            session.Run(std::string("SELECT ") + kEntryColumns +
                            " FROM runs ORDER BY id DESC LIMIT $1 OFFSET $2",
                        {std::int64_t{perPage}, std::int64_t{perPage} * (std::int64_t{page} - 1)});
        for (const SqlRow& row : rows)
            entries.push_back(EntryOf(row));
    });
    return entries;
}

// `perKind` limits the records only; the daily list comes back whole. COALESCE counts a missing
// value as 0, because databases differ on where NULL sorts.
Rankings BoardStore::Rank(const std::string& date, int perKind) {
    Rankings rankings;
    rankings.date = date;
    database.Use([&](SqlSession& session) {
        // Worlds won in the day's one life, then the most coins held in it, then the shorter.
        const auto daily = session.Run(
            "SELECT name, life_worlds, life_coins, life_us, sent_us, speed, id FROM runs "
            "WHERE daily = $1 AND ranked = 1 ORDER BY speed DESC, COALESCE(life_worlds, 0) DESC, "
            "COALESCE(life_coins, 0) DESC, life_us ASC, id ASC",
            {date});
        // Ranks restart at each speed, which relies on the rows being sorted by speed: speeds 120,
        // 120, 100 give ranks 1, 2, 1. No row is expected at speed 0, the starting value.
        int speed = 0;
        int rank = 0;
        for (const SqlRow& row : daily) {
            RankedEntry entry;
            entry.name = row[0].value_or("");
            entry.kind = "daily";
            entry.value = Number(row[1]);
            entry.coins = Number(row[2]);
            entry.lifeMicros = Number(row[3]);
            entry.sentMicros = Number(row[4]);
            entry.speed = static_cast<int>(Number(row[5]));
            entry.id = Number(row[6]);
            rank = entry.speed == speed ? rank + 1 : 1;
            speed = entry.speed;
            entry.rank = rank;
            rankings.daily.push_back(std::move(entry));
        }
        // Each kind: every name's best life at each speed, the best first.
        for (const RecordKindNames& names : kRecordKinds) {
            // A column name cannot be a bound parameter, so it is joined into the text; it comes
            // from the constant table above, not from a request.
            const std::string column = kKindColumns[static_cast<int>(names.kind)];
            const std::string order = names.fewerIsBetter ? " ASC" : " DESC";
            // Each name's best at each speed (n = 1), the best of those first.
            std::string best = "SELECT name, v, sent_us, speed, id FROM (SELECT name, ";
            best += column;
            best += " AS v, sent_us, speed, id, ROW_NUMBER() OVER (PARTITION BY speed, name ";
            best += "ORDER BY " + column;
            best += order;
            best += ", id) AS n FROM runs WHERE " + column;
            best += " IS NOT NULL) AS best WHERE n = 1 ORDER BY speed DESC, v";
            best += order;
            best += ", id";
            const auto rows = session.Run(best, {});
            speed = 0;
            rank = 0;
            for (const SqlRow& row : rows) {
                const int rowSpeed = static_cast<int>(Number(row[3]));
                rank = rowSpeed == speed ? rank + 1 : 1;
                speed = rowSpeed;
                // Skips rather than breaks, since rows of slower speeds may follow. With perKind
                // 2, three names at 120 and one at 100 give ranks 1, 2, 1.
                if (rank > perKind) continue;
                RankedEntry entry;
                entry.rank = rank;
                entry.name = row[0].value_or("");
                entry.kind = names.name;
                entry.value = Number(row[1]);
                entry.sentMicros = Number(row[2]);
                entry.speed = rowSpeed;
                entry.id = Number(row[4]);
                rankings.records.push_back(std::move(entry));
            }
        }
    });
    return rankings;
}

std::int64_t BoardStore::NewestId() {
    std::int64_t id = 0;
    database.Use([&](SqlSession& session) {
        const auto rows = session.Run("SELECT MAX(id) FROM runs", {});
        // MAX over an empty table still returns one row, holding NULL, which Number turns into 0.
        if (!rows.empty()) id = Number(rows[0][0]);
    });
    return id;
}
