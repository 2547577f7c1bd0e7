// Replacing a user's file whole or not at all.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace win {

// The new contents of a file, written beside it and put in its place only
// when complete. Until then the file has no name at all (O_TMPFILE), so a
// program killed while writing leaves nothing behind. On a file system that
// cannot make nameless files it gets a temporary name of this program's own,
// ".NAME.kiv-XXXXXX", locked while its writer lives; the next replacement in
// that directory removes those whose writer is gone.
class ReplacementFile {
  public:
    ReplacementFile() = default;
    ~ReplacementFile() { Discard(); }
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Starts the new contents of `target` (a link is followed: the file it
    // points to is replaced), with the given mode.
    base::Result<void> Open(const std::filesystem::path& target, mode_t mode);
    bool IsOpen() const { return fd_ >= 0; }
    base::Result<void> Write(std::string_view data);
    // Makes what was written durable; afterwards only the rename is left.
    base::Result<void> Sync();
    // Puts the file in place of the target in one rename (syncing first if
    // Sync was not called). On failure the target stays as it was.
    base::Result<void> Commit();
    // Drops what was written; the target stays as it was.
    void Discard();

    // The file that a commit replaces.
    const std::filesystem::path& Target() const { return target_; }
    // The errno of the last failure, 0 when none.
    int ErrorNumber() const { return errorNumber_; }

  private:
    base::Error Fail(const std::string& what, int error);

    std::filesystem::path target_;
    std::string name_;  // the temporary name, while the file has one
    int fd_ = -1;
    bool synced_ = false;
    int errorNumber_ = 0;
};

// Writes `data` to a temporary file beside `target`, flushes it and renames it
// into place with the given mode. On any failure the previous file stays as it
// was, and the error says which step failed and why.
base::Result<void> ReplaceFileAtomically(const std::filesystem::path& target, std::string_view data,
                                         mode_t mode = 0644);

namespace testing {
// Makes the next `count` renames of ReplaceFileAtomically fail (for tests of
// interrupted writes).
void FailNextRenames(int count);
// Gives every replacement file a temporary name from the start, as on a file
// system without nameless files.
void UseNamedTemporaries(bool named);
}  // namespace testing

}  // namespace win
