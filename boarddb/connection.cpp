#include "boarddb/connection.h"

#include <array>

#include "boarddb/postgres_connection.h"
#include "boarddb/sqlite_connection.h"

namespace boarddb {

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

base::Result<std::unique_ptr<Connection>> Connect(const std::string& target, Missing missing) {
    if (target.empty()) return base::MakeError("no database named");
    if (IsPostgresTarget(target)) return ConnectPostgres(target);
    return ConnectSqlite(target, missing);
}

base::Result<int64_t> QueryInt(Connection& connection, std::string_view sql,
                               const Values& parameters, int64_t none) {
    int64_t value = none;
    base::Result<void> ran = connection.Query(sql, parameters, [&](const Row& row) {
        value = row.Int(0);
        return false;
    });
    if (!ran) return ran.error();
    return value;
}

base::Result<void> InTransaction(Connection& connection, Connection::Intent intent,
                                 const std::function<base::Result<void>()>& step) {
    if (base::Result<void> begun = connection.Begin(intent); !begun) return begun;
    base::Result<void> done = step();
    if (!done) {
        (void)connection.Rollback();
        return done;
    }
    return connection.Commit();
}

}  // namespace boarddb
