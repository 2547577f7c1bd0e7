// The exclusion files excluded.kvb and fxcluded.kvb in the board's directory:
// the ids one after another, each a signed 32-bit number, least significant
// byte first; no header, no count. The statistics program reads them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// The ids of a file; a missing or unreadable file gives none, and a tail
// shorter than four bytes is ignored.
std::vector<int32_t> ReadExclusionFile(const std::string& windowsPath);
// Replaces the file whole with the ids; fails (the previous file left as it
// was) when it cannot be written.
base::Result<void> WriteExclusionFile(const std::string& windowsPath,
                                      const std::vector<int32_t>& ids);

// Camelot (section PATHS of KIV.INI) with a backslash and the file name.
std::string ExclusionFilePath(const char* fileName);

// A file id as typed: leading blanks skipped, an optional sign, then the
// decimal digits up to the first other character, wrapping at 32 bits; a text
// without digits gives 0.
int32_t ParseFileId(std::string_view text);
