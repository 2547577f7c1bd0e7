// The SQLite engine of the board database: a file, through SQLite's C API.
#pragma once

#include <memory>
#include <string>

#include "boarddb/connection.h"

struct sqlite3;

namespace boarddb {

base::Result<std::unique_ptr<Connection>> ConnectSqlite(const std::string& path, Missing missing);

// The engine's own handle, for what only SQLite has (functions of a seed
// file's own); null when `connection` is no SQLite connection.
sqlite3* SqliteHandle(Connection& connection);

}  // namespace boarddb
