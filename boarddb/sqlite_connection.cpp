#include "boarddb/sqlite_connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "boarddb/schema.h"

namespace boarddb {
namespace {

// How long a statement waits for another program's write to end before it
// fails: the host's nodes, grail-server and kivstats share one file.
constexpr int kBusyTimeoutMs = 10000;

void GrailStampFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    int values[5] = {0, 1, 1, 0, 0};
    for (int i = 0; i < argc && i < 5; ++i) values[i] = sqlite3_value_int(argv[i]);
    sqlite3_result_int64(context,
                         GrailStamp(values[0], values[1], values[2], values[3], values[4]));
}

class SqliteRow : public Row {
  public:
    explicit SqliteRow(sqlite3_stmt* statement) : statement_(statement) {}
    int ColumnCount() const override { return sqlite3_column_count(statement_); }
    bool IsNull(int column) const override {
        return sqlite3_column_type(statement_, column) == SQLITE_NULL;
    }
    int64_t Int(int column) const override { return sqlite3_column_int64(statement_, column); }
    std::string_view Text(int column) const override {
        const auto* text = sqlite3_column_text(statement_, column);
        if (text == nullptr) return {};
        return {reinterpret_cast<const char*>(text),
                static_cast<size_t>(sqlite3_column_bytes(statement_, column))};
    }

  private:
    sqlite3_stmt* statement_;
};

// A statement for one use: the kept one, or one of its own while a cursor
// still reads the kept one.
struct Statement {
    sqlite3_stmt* statement = nullptr;
    bool own = false;
};

// A statement in use: a kept one reset and unbound when the caller is done,
// so that it holds no read of the database between two calls; one of its own
// finalized.
class InUse {
  public:
    explicit InUse(Statement statement) : statement_(statement.statement), own_(statement.own) {}
    ~InUse() {
        if (own_) {
            sqlite3_finalize(statement_);
            return;
        }
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

  private:
    sqlite3_stmt* statement_;
    bool own_;
};

// A statement stepped a few rows at a time. The row the last step found
// waits for the next call, so that Next can tell whether more rows follow.
// A kept statement is reset and unbound at the end, one of its own finalized.
class SqliteCursor : public Cursor {
  public:
    SqliteCursor(sqlite3* db, Statement statement)
        : db_(db), statement_(statement.statement), own_(statement.own) {}
    ~SqliteCursor() override {
        if (own_) {
            sqlite3_finalize(statement_);
        } else {
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
    }
    SqliteCursor(const SqliteCursor&) = delete;
    SqliteCursor& operator=(const SqliteCursor&) = delete;

    base::Result<bool> Next(size_t limit, const RowSink& sink) override {
        SqliteRow row(statement_);
        for (size_t given = 0; given < limit; ++given) {
            if (!Step()) return Failed();
            if (!rowWaiting_) return false;
            rowWaiting_ = false;
            sink(row);
        }
        if (!Step()) return Failed();
        return rowWaiting_;
    }

  private:
    // Makes sure the statement stands on its next row, if there is one.
    bool Step() {
        if (rowWaiting_ || done_) return true;
        const int step = sqlite3_step(statement_);
        if (step == SQLITE_ROW) {
            rowWaiting_ = true;
        } else {
            done_ = true;
            if (step != SQLITE_DONE) return false;
        }
        return true;
    }
    base::Error Failed() const { return base::MakeError(sqlite3_errmsg(db_)); }

    sqlite3* db_;
    sqlite3_stmt* statement_;
    bool own_;
    bool rowWaiting_ = false;
    bool done_ = false;
};

class SqliteConnection : public Connection {
  public:
    SqliteConnection(sqlite3* db, std::string path) : db_(db), description_(std::move(path)) {}
    ~SqliteConnection() override {
        for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    Engine engine() const override { return Engine::Sqlite; }
    const std::string& Describe() const override { return description_; }
    sqlite3* handle() const { return db_; }

    base::Result<void> ExecuteScript(const std::string& sql) override {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            base::Error error = Failure(message ? message : sqlite3_errmsg(db_));
            sqlite3_free(message);
            return error;
        }
        return {};
    }

    base::Result<int64_t> Execute(std::string_view sql, const Values& parameters) override {
        base::Result<Statement> statement = Bound(sql, parameters);
        if (!statement) return statement.error();
        InUse use(*statement);
        int step;
        while ((step = sqlite3_step(statement->statement)) == SQLITE_ROW) {
        }
        if (step != SQLITE_DONE) return Failure(sqlite3_errmsg(db_));
        return static_cast<int64_t>(sqlite3_changes(db_));
    }

    base::Result<void> Query(std::string_view sql, const Values& parameters,
                             const RowSink& sink) override {
        base::Result<Statement> statement = Bound(sql, parameters);
        if (!statement) return statement.error();
        InUse use(*statement);
        SqliteRow row(statement->statement);
        int step;
        while ((step = sqlite3_step(statement->statement)) == SQLITE_ROW) {
            if (!sink(row)) return {};
        }
        if (step != SQLITE_DONE) return Failure(sqlite3_errmsg(db_));
        return {};
    }

    base::Result<std::unique_ptr<Cursor>> OpenCursor(std::string_view sql,
                                                     const Values& parameters) override {
        base::Result<Statement> statement = Bound(sql, parameters);
        if (!statement) return statement.error();
        return std::unique_ptr<Cursor>(new SqliteCursor(db_, *statement));
    }

    base::Result<void> Begin(Intent intent) override {
        // IMMEDIATE takes the write lock at once: a writer that first read
        // and then found another writer before it could not go on.
        return ExecuteScript(intent == Intent::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    base::Result<void> Commit() override { return ExecuteScript("COMMIT"); }
    base::Result<void> Rollback() override { return ExecuteScript("ROLLBACK"); }

  private:
    base::Error Failure(const std::string& what) const {
        return base::MakeError(description_ + ": " + what);
    }

    // The prepared statement of `sql`, made once and kept: the Grail server
    // asks tens of thousands of items of a few shapes, and preparing costs
    // more than answering. While a cursor still reads the kept statement, the
    // caller gets a statement of its own.
    base::Result<Statement> Bound(std::string_view sql, const Values& parameters) {
        Statement statement;
        const std::string key(sql);
        auto it = statements_.find(key);
        if (it == statements_.end() || sqlite3_stmt_busy(it->second)) {
            if (sqlite3_prepare_v2(db_, key.c_str(), static_cast<int>(key.size()),
                                   &statement.statement, nullptr) != SQLITE_OK) {
                sqlite3_finalize(statement.statement);
                return Failure(sqlite3_errmsg(db_));
            }
            if (it == statements_.end()) {
                statements_.emplace(key, statement.statement);
            } else {
                statement.own = true;
            }
        } else {
            statement.statement = it->second;
        }
        if (base::Result<void> bound = Bind(statement.statement, parameters); !bound) {
            if (statement.own) sqlite3_finalize(statement.statement);
            return bound.error();
        }
        return statement;
    }

    base::Result<void> Bind(sqlite3_stmt* statement, const Values& parameters) {
        for (size_t i = 0; i < parameters.size(); ++i) {
            const int index = static_cast<int>(i) + 1;
            int bound = SQLITE_OK;
            if (const auto* number = std::get_if<int64_t>(&parameters[i])) {
                bound = sqlite3_bind_int64(statement, index, *number);
            } else if (const auto* text = std::get_if<std::string>(&parameters[i])) {
                bound = sqlite3_bind_text(statement, index, text->data(),
                                          static_cast<int>(text->size()), SQLITE_TRANSIENT);
            } else {
                bound = sqlite3_bind_null(statement, index);
            }
            if (bound != SQLITE_OK) {
                sqlite3_clear_bindings(statement);
                return Failure(sqlite3_errmsg(db_));
            }
        }
        return {};
    }

    sqlite3* db_;
    std::string description_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

// The board holds every caller's private mail and password hash: a new
// database file is made readable by its owner only, whatever the umask, and
// SQLite gives its journal and WAL files the mode of the database. An empty
// file is a new database to SQLite. In-memory and temporary databases have
// no file of their own.
base::Result<void> CreatePrivateFile(const std::string& path) {
    if (path.empty() || path == ":memory:") return {};
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    // There already: SQLite opens it as it is (and says so if it is no database).
    if (errno == EEXIST) return {};
    return base::MakeError("cannot open " + path + ": " + std::strerror(errno));
}

}  // namespace

base::Result<std::unique_ptr<Connection>> ConnectSqlite(const std::string& path, Missing missing) {
    if (missing == Missing::Create) {
        if (base::Result<void> created = CreatePrivateFile(path); !created) return created.error();
    }
    sqlite3* db = nullptr;
    // A connection is used by one thread at a time (kivweb's store locks
    // around every use of its one), so SQLite's own lock around each call is
    // not taken: grail-server reads every column of a long list through it.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX |
                      (missing == Missing::Create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string message = "cannot open " + path + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return base::MakeError(std::move(message));
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // SQLite reads the file only when it is first asked; a file that is no
    // database is found out here, where the caller still knows it opened it.
    char* message = nullptr;
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &message) !=
        SQLITE_OK) {
        std::string text = path + ": " + (message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        sqlite3_close(db);
        return base::MakeError(std::move(text));
    }
    sqlite3_create_function(db, "grail_stamp", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            GrailStampFunction, nullptr, nullptr);
    return std::unique_ptr<Connection>(new SqliteConnection(db, path));
}

sqlite3* SqliteHandle(Connection& connection) {
    auto* sqlite = dynamic_cast<SqliteConnection*>(&connection);
    return sqlite ? sqlite->handle() : nullptr;
}

}  // namespace boarddb
