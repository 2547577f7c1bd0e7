// Replacing a user's file whole or not at all.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace win {

// Writes `data` to a temporary file beside `target`, flushes it and renames it
// into place with the given mode. On any failure the previous file stays as it
// was, and the error says which step failed and why.
base::Result<void> ReplaceFileAtomically(const std::filesystem::path& target, std::string_view data,
                                         mode_t mode = 0644);

namespace testing {
// Makes the next `count` renames of ReplaceFileAtomically fail (for tests of
// interrupted writes).
void FailNextRenames(int count);
}  // namespace testing

}  // namespace win
