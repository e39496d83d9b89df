#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The board's two stores speak one SQL: parameters are written $1, $2, … and always bound,
// never pasted into the text. SQLite keeps a board on one machine, PostgreSQL one that several
// board processes serve.

struct SqlBytes {
    std::string bytes;
};
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string, SqlBytes>;
using SqlRow = std::vector<std::optional<std::string>>;  // each column as text, or NULL

// One connection, used by one request at a time.
struct SqlSession {
    virtual ~SqlSession() = default;
    // Runs one statement and gives back its rows, every column as text.
    virtual std::vector<SqlRow> Run(const std::string& sql,
                                    const std::vector<SqlValue>& params) = 0;
    // The first column of the first row as bytes: a stored file. None when there is no row.
    virtual std::optional<std::string> Bytes(const std::string& sql,
                                             const std::vector<SqlValue>& params) = 0;
    // How a transaction that will write begins.
    virtual std::string Begin() const = 0;
};

struct SqlDatabase {
    virtual ~SqlDatabase() = default;
    // Lends a connection for the length of `use`. Errors are thrown as std::runtime_error.
    virtual void Use(const std::function<void(SqlSession&)>& use) = 0;
    // The words the schema needs that differ: an id that numbers itself, a column of bytes.
    virtual std::string IdColumn() const = 0;
    virtual std::string BytesColumn() const = 0;
    // Whether other processes may write to it too (several boards on one PostgreSQL).
    virtual bool Shared() const = 0;
};

// `use` inside one transaction: committed when it returns, rolled back when it throws.
void InTransaction(SqlDatabase& database, const std::function<void(SqlSession&)>& use);

// DIR/board.sqlite, made when missing; every commit reaches the disk before it returns.
std::unique_ptr<SqlDatabase> OpenSqlite(const std::string& path);
// A pool of `connections` connections to `url` (postgresql://…).
std::unique_ptr<SqlDatabase> OpenPostgres(const std::string& url, int connections);
