/*
 * Backs the board's SQL interface with a single SQLite connection. OpenSqlite opens the file and
 * sets the connection up; afterwards callers borrow the one session through Use, which holds a
 * mutex until their callback returns. Within the session, Run and Bytes both go through Prepare,
 * which turns a statement and its values into a bound sqlite3_stmt that they step, read and
 * finalize. SQLite failures are thrown as std::runtime_error with SQLite's own message.
 */
#include <sqlite3.h>

#include <mutex>
#include <stdexcept>

#include "board/sql.h"

namespace {

// SQLite numbers its parameters ?1, ?2, …: the board's $1, $2, … become those.
std::string SqliteText(const std::string& sql) {
    // The number after the sign is kept, so $12 becomes ?12 and parameters may appear in any
    // order. Every dollar sign is swapped, even inside a quoted literal.
    std::string text = sql;
    for (char& c : text) {
        if (c == '$') c = '?';
    }
    return text;
}

struct SqliteSession final : SqlSession {
    sqlite3* db = nullptr;

    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("SQLite: " + what + ": " + sqlite3_errmsg(db));
    }

    // The caller owns the returned statement and has to finalize it. SQLite counts parameters from
    // 1, so params[0] is bound to ?1.
    sqlite3_stmt* Prepare(const std::string& sql, const std::vector<SqlValue>& params) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, SqliteText(sql).c_str(), -1, &statement, nullptr) != SQLITE_OK)
            Fail("preparing");
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int at = static_cast<int>(i) + 1;
            int result = SQLITE_OK;
            if (const auto* number = std::get_if<std::int64_t>(&params[i])) {
                result = sqlite3_bind_int64(statement, at, *number);
            } else if (const auto* text = std::get_if<std::string>(&params[i])) {
                // SQLITE_TRANSIENT makes SQLite take its own copy, so the statement does not
                // depend on `params` staying alive.
                result = sqlite3_bind_text(statement, at, text->data(),
                                           static_cast<int>(text->size()), SQLITE_TRANSIENT);
            } else if (const auto* bytes = std::get_if<SqlBytes>(&params[i])) {
                result = sqlite3_bind_blob(statement, at, bytes->bytes.data(),
                                           static_cast<int>(bytes->bytes.size()), SQLITE_TRANSIENT);
            } else {
                result = sqlite3_bind_null(statement, at);
            }
            if (result != SQLITE_OK) {
                // Fail does not return, so the statement has to be released first.
                sqlite3_finalize(statement);
                Fail("binding");
            }
        }
        return statement;
    }

    std::vector<SqlRow> Run(const std::string& sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* statement = Prepare(sql, params);
        std::vector<SqlRow> rows;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            SqlRow row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                // The text is fetched before its length because fetching may convert the value:
                // the integer 42 becomes "42", and sqlite3_column_bytes then reports 2.
                const auto* text = sqlite3_column_text(statement, c);
                if (text == nullptr) {
                    row.emplace_back();
                } else {
                    row.emplace_back(
                        std::string(reinterpret_cast<const char*>(text),
                                    static_cast<std::size_t>(sqlite3_column_bytes(statement, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE) Fail("running");
        return rows;
    }

    std::optional<std::string> Bytes(const std::string& sql,
                                     const std::vector<SqlValue>& params) override {
        sqlite3_stmt* statement = Prepare(sql, params);
        std::optional<std::string> bytes;
        const int step = sqlite3_step(statement);
        if (step == SQLITE_ROW) {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, 0));
            // SQLite hands back a null pointer for a blob of no bytes. The row still exists, so
            // the result is an empty string and not none.
            bytes = std::string(data ? data : "",
                                static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
        }
        sqlite3_finalize(statement);
        if (step != SQLITE_ROW && step != SQLITE_DONE) Fail("reading");
        return bytes;
    }

    // The write lock is taken at the start, so a transaction that reads first cannot be refused
    // the lock when it comes to write.
    std::string Begin() const override { return "BEGIN IMMEDIATE"; }
};

// One connection, one request at a time: SQLite writes one transaction at a time anyway, and a
// page's few reads take well under a millisecond.
struct SqliteDatabase final : SqlDatabase {
    std::mutex mutex;
    SqliteSession session;

    ~SqliteDatabase() override { sqlite3_close_v2(session.db); }

    void Use(const std::function<void(SqlSession&)>& use) override {
        // The mutex is not recursive: calling Use again from inside `use` on the same thread must
        // not happen.
        const std::lock_guard lock(mutex);
        use(session);
    }
    std::string IdColumn() const override { return "INTEGER PRIMARY KEY"; }
    std::string BytesColumn() const override { return "BLOB"; }
    bool Shared() const override { return false; }
};

}  // namespace

std::unique_ptr<SqlDatabase> OpenSqlite(const std::string& path) {
    auto database = std::make_unique<SqliteDatabase>();
    if (sqlite3_open_v2(path.c_str(), &database->session.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        // Copied into a string because the throw destroys `database`, which closes the handle that
        // owns the message.
        const std::string why =
            database->session.db ? sqlite3_errmsg(database->session.db) : "out of memory";
        throw std::runtime_error(path + ": " + why);
    }
    // A write-ahead log lets pages be read while a run is written; FULL makes every commit
    // reach the disk before the board answers that the run is kept.
    for (const char* pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA busy_timeout=5000"}) {
        // The busy timeout is in milliseconds: a statement waits up to five seconds for another
        // connection's lock before it fails.
        database->session.Run(pragma, {});
    }
    return database;
}
