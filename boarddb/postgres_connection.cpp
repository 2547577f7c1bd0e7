#include "boarddb/postgres_connection.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <vector>

namespace boarddb {
namespace {

// Type ids of the parameters as PostgreSQL's catalogue numbers them (int8
// and text), so that a parameter has the type of its value wherever it
// stands, not one the server guesses from its place.
constexpr Oid kInt8Type = 20;
constexpr Oid kTextType = 25;

// Any number will do, as long as every program of the board takes the same:
// the lock that Write transactions wait for.
constexpr const char* kWriterLock = "SELECT pg_advisory_xact_lock(4857463)";

void IgnoreNotice(void*, const char*) {}

class PostgresRow : public Row {
  public:
    PostgresRow(const PGresult* result, int row) : result_(result), row_(row) {}
    int ColumnCount() const override { return PQnfields(result_); }
    bool IsNull(int column) const override { return PQgetisnull(result_, row_, column) != 0; }
    int64_t Int(int column) const override {
        if (IsNull(column)) return 0;
        return std::strtoll(PQgetvalue(result_, row_, column), nullptr, 10);
    }
    std::string_view Text(int column) const override {
        if (IsNull(column)) return {};
        return {PQgetvalue(result_, row_, column),
                static_cast<size_t>(PQgetlength(result_, row_, column))};
    }

  private:
    const PGresult* result_;
    int row_;
};

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// ?1, ?2 ... become $1, $2 ...; quoted texts and names are left alone.
std::string Placeholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size());
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
            out.push_back('$');
            continue;
        }
        out.push_back(c);
    }
    return out;
}

class PostgresConnection : public Connection {
  public:
    PostgresConnection(PGconn* connection, std::string description)
        : connection_(connection), description_(std::move(description)) {}
    ~PostgresConnection() override { PQfinish(connection_); }

    Engine engine() const override { return Engine::Postgres; }
    const std::string& Describe() const override { return description_; }

    base::Result<void> ExecuteScript(const std::string& sql) override {
        ResultPtr result(PQexec(connection_, sql.c_str()));
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return Failure(result.get());
        return {};
    }

    base::Result<int64_t> Execute(std::string_view sql, const Values& parameters) override {
        Parameters bound(parameters);
        base::Result<std::string> name = Prepared(sql, bound);
        if (!name) return name.error();
        ResultPtr result(PQexecPrepared(connection_, name->c_str(), bound.count(), bound.values(),
                                        bound.lengths(), nullptr, 0));
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return Failure(result.get());
        return static_cast<int64_t>(std::strtoll(PQcmdTuples(result.get()), nullptr, 10));
    }

    base::Result<void> Query(std::string_view sql, const Values& parameters,
                             const RowSink& sink) override {
        Parameters bound(parameters);
        base::Result<std::string> name = Prepared(sql, bound);
        if (!name) return name.error();
        if (PQsendQueryPrepared(connection_, name->c_str(), bound.count(), bound.values(),
                                bound.lengths(), nullptr, 0) == 0) {
            return Failure(nullptr);
        }
        // Row by row, so that a long answer is never held whole.
        PQsetSingleRowMode(connection_);
        bool wanted = true;
        std::optional<base::Error> error;
        while (PGresult* raw = PQgetResult(connection_)) {
            ResultPtr result(raw);
            switch (PQresultStatus(raw)) {
                case PGRES_SINGLE_TUPLE:
                    // Once the sink has had enough, the rest is read and dropped:
                    // the connection takes no new query before the answer ends.
                    if (wanted) wanted = sink(PostgresRow(raw, 0));
                    break;
                case PGRES_TUPLES_OK:
                case PGRES_COMMAND_OK:
                    break;
                default:
                    if (!error) error = Failure(raw);
                    break;
            }
        }
        if (error) return *error;
        return {};
    }

    base::Result<void> Begin(Intent intent) override {
        // A reader sees the board as it was at its first statement, as a
        // reader of SQLite does, so that figures read one after another
        // agree while the host writes. A writer reads what is there once it
        // holds the lock, so its statements each see the newest rows.
        if (intent == Intent::Read) return ExecuteScript("BEGIN ISOLATION LEVEL REPEATABLE READ");
        if (base::Result<void> begun = ExecuteScript("BEGIN"); !begun) return begun;
        return ExecuteScript(kWriterLock);
    }
    base::Result<void> Commit() override { return ExecuteScript("COMMIT"); }
    base::Result<void> Rollback() override { return ExecuteScript("ROLLBACK"); }

  private:
    // The parameters as libpq takes them: texts, and their types.
    class Parameters {
      public:
        explicit Parameters(const Values& values) {
            texts_.reserve(values.size());
            for (const Value& value : values) {
                if (const auto* number = std::get_if<int64_t>(&value)) {
                    texts_.push_back(std::to_string(*number));
                    types_.push_back(kInt8Type);
                    present_.push_back(true);
                } else if (const auto* text = std::get_if<std::string>(&value)) {
                    texts_.push_back(*text);
                    types_.push_back(kTextType);
                    present_.push_back(true);
                } else {
                    texts_.emplace_back();
                    types_.push_back(0);
                    present_.push_back(false);
                }
            }
            for (size_t i = 0; i < texts_.size(); ++i) {
                pointers_.push_back(present_[i] ? texts_[i].c_str() : nullptr);
                lengths_.push_back(static_cast<int>(texts_[i].size()));
            }
        }
        int count() const { return static_cast<int>(texts_.size()); }
        const char* const* values() const { return pointers_.data(); }
        const int* lengths() const { return lengths_.data(); }
        const Oid* types() const { return types_.data(); }
        // The types spelled out, part of a kept statement's key.
        std::string signature() const {
            std::string text;
            for (Oid type : types_) text += std::to_string(type) + ",";
            return text;
        }

      private:
        std::vector<std::string> texts_;
        std::vector<Oid> types_;
        std::vector<bool> present_;
        std::vector<const char*> pointers_;
        std::vector<int> lengths_;
    };

    base::Error Failure(const PGresult* result) const {
        std::string message =
            result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(connection_);
        if (message.empty()) message = PQerrorMessage(connection_);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        return base::MakeError(description_ + ": " + message);
    }

    // The name of the server-side statement for `sql` with these parameter
    // types, prepared on first use and kept for the connection's life.
    base::Result<std::string> Prepared(std::string_view sql, const Parameters& parameters) {
        std::string key = parameters.signature();
        key += '|';
        key += sql;
        if (auto it = statements_.find(key); it != statements_.end()) return it->second;
        std::string name = "kiv" + std::to_string(statements_.size() + 1);
        ResultPtr result(PQprepare(connection_, name.c_str(), Placeholders(sql).c_str(),
                                   parameters.count(), parameters.types()));
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) return Failure(result.get());
        statements_.emplace(std::move(key), name);
        return name;
    }

    PGconn* connection_;
    std::string description_;
    std::unordered_map<std::string, std::string> statements_;
};

}  // namespace

base::Result<std::unique_ptr<Connection>> ConnectPostgres(const std::string& target) {
    PGconn* connection = PQconnectdb(target.c_str());
    if (connection == nullptr) return base::MakeError("cannot reach PostgreSQL: out of memory");
    // Named by database, host and port alone: the target may hold a password.
    std::string description = "PostgreSQL database ";
    if (const char* db = PQdb(connection)) description += db;
    if (const char* host = PQhost(connection); host != nullptr && *host != '\0') {
        description += std::string(" on ") + host;
        if (const char* port = PQport(connection); port != nullptr && *port != '\0')
            description += std::string(":") + port;
    }
    if (PQstatus(connection) != CONNECTION_OK) {
        std::string message = PQerrorMessage(connection);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        PQfinish(connection);
        return base::MakeError("cannot open " + description + ": " + message);
    }
    // The board's texts are single bytes; LATIN1 carries each of them there
    // and back unchanged, whatever the database's own encoding.
    if (PQsetClientEncoding(connection, "LATIN1") != 0) {
        PQfinish(connection);
        return base::MakeError("cannot open " + description + ": no LATIN1 client encoding");
    }
    // The server's notices ("relation already exists, skipping") are no
    // concern of the board's programs.
    PQsetNoticeProcessor(connection, IgnoreNotice, nullptr);
    return std::unique_ptr<Connection>(new PostgresConnection(connection, std::move(description)));
}

}  // namespace boarddb
