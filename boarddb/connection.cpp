/*
 * Sorts a target string into PostgreSQL or SQLite and opens it, and supplies the parts that work
 * the same on either engine. The default cursor runs a query to its end through the virtual Query,
 * copies the rows, then deals them out in pieces. The two helpers at the end need only the
 * Connection interface and pass the first error on to their caller.
 */
#include "boarddb/connection.h"

#include <array>
#include <optional>

#include "boarddb/postgres_connection.h"
#include "boarddb/sqlite_connection.h"

namespace boarddb {

// The test is on the start of the text and minds case: "host=/run/pg" is PostgreSQL, while
// "./host=a.db" is a path.
bool IsPostgresTarget(std::string_view target) {
    if (target.starts_with("postgresql://") || target.starts_with("postgres://")) return true;
    // A keyword string begins with one of libpq's keywords and '='; a file
    // path that happens to hold '=' further on stays a path.
    static constexpr std::array<std::string_view, 10> kKeywords = {
        "host=",     "hostaddr=", "port=",    "dbname=",  "user=",
        "password=", "service=",  "options=", "sslmode=", "connect_timeout="};
    for (std::string_view keyword : kKeywords) {
        if (target.starts_with(keyword)) return true;
    }
    return false;
}

// `missing` matters to SQLite alone; the PostgreSQL branch drops it.
base::Result<std::unique_ptr<Connection>> Connect(const std::string& target, Missing missing) {
    if (target.empty()) return base::MakeError("no database named");
    if (IsPostgresTarget(target)) return ConnectPostgres(target);
    return ConnectSqlite(target, missing);
}

namespace {

// A row copied out of the engine: what the default cursor hands out.
class CopiedRow : public Row {
  public:
    explicit CopiedRow(const Row& row) {
        const int count = row.ColumnCount();
        columns_.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            if (row.IsNull(i)) {
                columns_.emplace_back();
            } else {
                // Both forms are taken now, because the source row dies with its callback and a
                // reader may later ask for either.
                columns_.push_back(Column{row.Int(i), std::string(row.Text(i))});
            }
        }
    }
    int ColumnCount() const override { return static_cast<int>(columns_.size()); }
    bool IsNull(int column) const override { return !columns_[static_cast<size_t>(column)]; }
    int64_t Int(int column) const override {
        const auto& value = columns_[static_cast<size_t>(column)];
        return value ? value->number : 0;
    }
    std::string_view Text(int column) const override {
        const auto& value = columns_[static_cast<size_t>(column)];
        return value ? std::string_view(value->text) : std::string_view();
    }

  private:
    struct Column {
        int64_t number;
        std::string text;
    };
    // An empty optional stands for SQL NULL, which keeps it apart from 0 and from an empty text.
    std::vector<std::optional<Column>> columns_;
};

class CopiedCursor : public Cursor {
  public:
    explicit CopiedCursor(std::vector<CopiedRow> rows) : rows_(std::move(rows)) {}
    base::Result<bool> Next(size_t limit, const RowSink& sink) override {
        for (size_t given = 0; given < limit && next_ < rows_.size(); ++given) sink(rows_[next_++]);
        return next_ < rows_.size();
    }

  private:
    std::vector<CopiedRow> rows_;
    // Index of the first row not yet handed out, kept between calls. With 5 rows and a limit of 2,
    // three calls give 2, 2 and 1 rows and return true, true, false.
    size_t next_ = 0;
};

}  // namespace

base::Result<std::unique_ptr<Cursor>> Connection::OpenCursor(std::string_view sql,
                                                             const Values& parameters) {
    std::vector<CopiedRow> rows;
    base::Result<void> ran = Query(sql, parameters, [&](const Row& row) {
        rows.emplace_back(row);
        return true;
    });
    if (!ran) return ran.error();
    return std::unique_ptr<Cursor>(new CopiedCursor(std::move(rows)));
}

base::Result<int64_t> QueryInt(Connection& connection, std::string_view sql,
                               const Values& parameters, int64_t none) {
    int64_t value = none;
    base::Result<void> ran = connection.Query(sql, parameters, [&](const Row& row) {
        // A row whose first column is NULL gives 0, not `none`; `none` survives only when no row
        // comes.
        value = row.Int(0);
        return false;
    });
    if (!ran) return ran.error();
    return value;
}

base::Result<void> InTransaction(Connection& connection, Connection::Intent intent,
                                 const std::function<base::Result<void>()>& step) {
    // When Begin fails, `step` never runs and nothing is rolled back.
    if (base::Result<void> begun = connection.Begin(intent); !begun) return begun;
    base::Result<void> done = step();
    if (!done) {
        (void)connection.Rollback();
        // The step's own error is returned, whatever the rollback gave.
        return done;
    }
    return connection.Commit();
}

}  // namespace boarddb
