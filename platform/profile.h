// Profile files (kiv.ini, win.ini) in the manner of the Windows profile service.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace win {

// The most a profile file may hold, as the old profile service read at most
// this much: a larger file is not read.
inline constexpr size_t kProfileSizeLimit = 64 * 1024;

// How reading a profile file went. Only a regular file of at most
// kProfileSizeLimit bytes is read; one of another kind (a FIFO, a device such
// as /dev/zero, a directory) or a larger one is refused at once, and gives
// the defaults as a missing or unreadable file does. The look-ups below
// report a refused file once on stderr.
enum class ProfileRead { kRead, kMissing, kUnreadable, kNotRegular, kTooLarge };

// Why a file was not read, for a message: "missing", "not a regular file", ...
const char* DescribeProfileRead(ProfileRead read);

// A file name without a directory names a file in the Windows directory.
// Section and key names are compared without regard to case. A missing file,
// section or key yields the default; "Key=" is an empty value, not a missing
// one. A value is cut to size - 1 characters. Returns the characters copied.
// A null key lists the section's key names, a null section the section names,
// each NUL-terminated with one more NUL at the end. Values are trimmed of
// surrounding blanks, tabs and stray carriage returns; lines starting with
// ';' are comments.
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* buffer, uint32_t size, const char* fileName);

struct ProfileText;

// A profile file read once, for a reader that looks up many keys of it at one
// moment: GetString gives what GetPrivateProfileString gives for the file as
// it was when the snapshot was made. A snapshot does not report a refused
// file: its reader says what the file is for (Read tells how it went).
class ProfileSnapshot {
  public:
    explicit ProfileSnapshot(const char* fileName);
    ~ProfileSnapshot();
    ProfileSnapshot(const ProfileSnapshot&) = delete;
    ProfileSnapshot& operator=(const ProfileSnapshot&) = delete;

    uint32_t GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                       uint32_t size) const;
    ProfileRead Read() const;
    // Reports a refused file as a look-up does (once for each path), for a
    // reader whose file holds ordinary settings.
    void ReportIfRefused() const;

  private:
    std::shared_ptr<const ProfileText> text;
};

// The value's leading decimal number (leading blanks skipped; no digits gives
// 0), or the default when the key is missing.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                         const char* fileName);

// Creates the file, the section and the key as needed and replaces the value;
// a null value removes the key, a null key the section. The file is replaced
// atomically, keeping its other lines and its line ends; kiv.ini is kept mode
// 0600 because it holds the Grail password. Names or values with a line break,
// a section name with ']' and a key with '=' are refused (false): written,
// they would change other keys.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName);

// The same on win.ini in the Windows directory.
uint32_t GetProfileString(const char* section, const char* key, const char* defaultValue,
                          char* buffer, uint32_t size);
int GetProfileInt(const char* section, const char* key, int defaultValue);
bool WriteProfileString(const char* section, const char* key, const char* value);

}  // namespace win
