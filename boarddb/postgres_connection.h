// The PostgreSQL engine of the board database, through libpq.
#pragma once

#include <memory>
#include <string>

#include "boarddb/connection.h"

namespace boarddb {

base::Result<std::unique_ptr<Connection>> ConnectPostgres(const std::string& target);

}  // namespace boarddb
