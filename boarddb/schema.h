// The schema of the board database, one for what the host knows and what
// Grail serves, so that one database is the whole board:
//
//   Grail's tables (served by grail-server): conferences, subjects, messages,
//   libraries, files, mail, and users: every caller is one of Grail's users,
//   and the host's record of a caller lives in the same row.
//   The host's log: calls (one per login), transfers (one per file up or
//   down) and new_users (one per caller who joined).
//
// Versions go forward only: each migration takes the schema from one
// version to the next inside one transaction. Version 1 is Grail's tables
// as grail-server made them before the board had a version; a database of
// that time (its tables, no version) takes every step from the first and
// keeps its rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"
#include "boarddb/connection.h"

namespace boarddb {

// The version this build writes and reads.
inline constexpr int kSchemaVersion = 3;

// Times of the host's log are board-local wall-clock texts "YYYY-MM-DD
// HH:MM:SS", which sort as they read on both engines; dates of a caller's
// record are "YYYY-MM-DD", "" for none.
inline constexpr size_t kTimeTextLength = 19;

// The version `connection`'s database holds: 0 for one without a version.
base::Result<int> SchemaVersion(Connection& connection);

// Brings the schema to kSchemaVersion. A database of a later version than
// this build knows is refused: this build could not keep its data whole.
base::Result<void> Migrate(Connection& connection);

// Connect and Migrate: the board database ready for use.
base::Result<std::unique_ptr<Connection>> OpenBoard(const std::string& target,
                                                    Missing missing = Missing::Fail);

// Grail's time stamp of a date: minutes, with a year of 525949 minutes, day
// 1 of January at 1440 minutes into the year, months of their length (29
// days for February in a year divisible by 4). Both engines know it as the
// SQL function grail_stamp(year, month, day[, hour, minute]) for seed files.
uint32_t GrailStamp(int year, int month, int day, int hour = 0, int minute = 0);

}  // namespace boarddb
