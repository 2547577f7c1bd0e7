// The caller file of kivhost: an INI file whose section [caller] holds the
// caller's record and the board's values, keys named as the host operations.
#pragma once

#include <string>

#include "host/alchemw/alchemw_host.h"

// Fills `caller` from the file (starting from AlHostDefaultCaller: a missing
// key is 0 or the empty text, FileNumber and LineNumber 1,
// UserDownloadLeftToday -1). Dates are YYYY-MM-DD, PageFrom and PageTo
// minutes after midnight or HH:MM. False with `error` set when the file
// cannot be read or a value is malformed.
bool ReadCallerFile(const std::string& path, AlHostCaller& caller, std::string& error);
