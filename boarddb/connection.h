// The board database behind one small interface, on either engine: SQLite
// (a file path, the embedded default) or PostgreSQL (a "postgresql://" URI
// or a libpq connection string, for boards whose nodes run on several
// machines). Both hold the same schema (boarddb/schema.h) and give the same
// answers.
//
// Statements name their parameters ?1, ?2, ... and every value reaches the
// engine bound, never spliced into the text. Texts are the board's bytes
// (code page 1252) both ways: SQLite keeps them as they are, and the
// PostgreSQL connection talks LATIN1, which carries every byte but NUL.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace boarddb {

enum class Engine { Sqlite, Postgres };

// One bound parameter: SQL NULL, an integer or a text.
using Value = std::variant<std::nullptr_t, int64_t, std::string>;
using Values = std::vector<Value>;

// One row of an answer, valid only inside the callback that receives it.
class Row {
  public:
    virtual ~Row() = default;
    virtual int ColumnCount() const = 0;
    virtual bool IsNull(int column) const = 0;
    // NULL gives 0.
    virtual int64_t Int(int column) const = 0;
    // NULL gives the empty text.
    virtual std::string_view Text(int column) const = 0;
};

// Called for each row in answer order; returning false stops the answer.
using RowSink = std::function<bool(const Row&)>;

// A query read a few rows at a time: between two calls the rows wait in the
// engine, so a long answer is never held whole by the caller.
class Cursor {
  public:
    virtual ~Cursor() = default;
    // Hands up to `limit` rows to `sink`; true when at least one more row
    // follows them.
    virtual base::Result<bool> Next(size_t limit, const RowSink& sink) = 0;
};

// A connection, and what it hands out, is used by one thread at a time; a
// program that shares one between threads locks around every use.
class Connection {
  public:
    virtual ~Connection() = default;
    virtual Engine engine() const = 0;

    // Runs statements separated by semicolons, without parameters: the
    // schema's own texts and seed files, never text from a caller.
    virtual base::Result<void> ExecuteScript(const std::string& sql) = 0;
    // Runs one statement; returns the rows it changed.
    virtual base::Result<int64_t> Execute(std::string_view sql, const Values& parameters = {}) = 0;
    // Runs one query and hands its rows to `sink` one at a time, as the engine
    // delivers them: an answer is never held whole in memory.
    virtual base::Result<void> Query(std::string_view sql, const Values& parameters,
                                     const RowSink& sink) = 0;
    // Opens a query to be read with Cursor::Next. An SQLite cursor keeps its
    // statement, and with it one moment of the board, until it is destroyed;
    // the default reads the whole answer at once and hands it out in pieces.
    virtual base::Result<std::unique_ptr<Cursor>> OpenCursor(std::string_view sql,
                                                             const Values& parameters);

    // One transaction at a time; Rollback after a failed step. A Write
    // transaction waits for any other writer first (schema changes, seeds),
    // so that two programs opening one board never change it at once.
    enum class Intent { Read, Write };
    virtual base::Result<void> Begin(Intent intent) = 0;
    virtual base::Result<void> Commit() = 0;
    virtual base::Result<void> Rollback() = 0;

    // Where the connection leads, for messages (never a password).
    virtual const std::string& Describe() const = 0;
};

// The first row's first column as a number; an answer without rows gives
// `none`.
base::Result<int64_t> QueryInt(Connection& connection, std::string_view sql,
                               const Values& parameters = {}, int64_t none = 0);

enum class Missing {
    Create,  // a missing SQLite file is made (empty)
    Fail,    // a missing SQLite file is an error
};

// True when `target` names a PostgreSQL database: a "postgresql://" or
// "postgres://" URI, or a libpq keyword string ("host=/run/pg dbname=board").
// Anything else is the path of an SQLite file.
bool IsPostgresTarget(std::string_view target);

// Opens the database `target` names, without touching its schema.
base::Result<std::unique_ptr<Connection>> Connect(const std::string& target,
                                                  Missing missing = Missing::Fail);

// Runs `step` inside a transaction: committed when it succeeds, rolled back
// when it fails.
base::Result<void> InTransaction(Connection& connection, Connection::Intent intent,
                                 const std::function<base::Result<void>()>& step);

}  // namespace boarddb
