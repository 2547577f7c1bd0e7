// The caller's record from the board database (boarddb/), for kivhost
// --db DB --caller-id N: the same record the caller file holds, read from
// the caller's row of the users table.
#pragma once

#include <cstdint>
#include <string>

#include "host/alchemw/alchemw_host.h"

// Fills the caller's own fields of `caller` (UserId and every User* value)
// from the row of caller `id`; the board's values (BbsName, PageFrom, the
// file and line numbers, the screen directory) stay as they are. False with
// `error` set when the database cannot be opened, holds no such caller, or
// holds a value that does not fit the host's field.
bool ReadCallerRecord(const std::string& target, int32_t id, AlHostCaller& caller,
                      std::string& error);
