// File handles in the manner of the Windows file services.
#pragma once

#include <cstdint>
#include <filesystem>

namespace win {

using HFILE = int;
inline constexpr HFILE HFILE_ERROR = -1;

// The 136-byte open-file record of OpenFile.
struct OFSTRUCT {
    uint8_t cBytes;
    uint8_t fFixedDisk;
    uint16_t nErrCode;
    uint8_t reserved[4];
    char szPathName[128];
};
static_assert(sizeof(OFSTRUCT) == 136);

// OpenFile styles.
inline constexpr uint16_t OF_READ = 0x0000;
inline constexpr uint16_t OF_WRITE = 0x0001;
inline constexpr uint16_t OF_READWRITE = 0x0002;
inline constexpr uint16_t OF_SHARE_COMPAT = 0x0000;
inline constexpr uint16_t OF_SHARE_EXCLUSIVE = 0x0010;
inline constexpr uint16_t OF_SHARE_DENY_WRITE = 0x0020;
inline constexpr uint16_t OF_SHARE_DENY_READ = 0x0030;
inline constexpr uint16_t OF_SHARE_DENY_NONE = 0x0040;
inline constexpr uint16_t OF_PARSE = 0x0100;
inline constexpr uint16_t OF_DELETE = 0x0200;
inline constexpr uint16_t OF_CREATE = 0x1000;
inline constexpr uint16_t OF_EXIST = 0x4000;

// Seek origins of _llseek.
inline constexpr int FILE_BEGIN = 0;
inline constexpr int FILE_CURRENT = 1;
inline constexpr int FILE_END = 2;

// Opens, creates or parses `fileName` (a Windows-style name, translated as
// path.h says, relative names taken from `base`). OF_PARSE only fills in the
// full path and returns 0 (HFILE_ERROR when the path does not fit
// szPathName); OF_EXIST opens and closes again and returns the closed handle;
// OF_CREATE opens for writing and truncates. Sharing modes are honoured
// between the handles of this process. Returns a handle (a file descriptor,
// closed on exec), or HFILE_ERROR with record->nErrCode set (2 file not
// found, 3 path not found, 5 access denied, 32 sharing violation).
HFILE OpenFile(const char* fileName, OFSTRUCT* record, uint16_t style);
HFILE OpenFile(const char* fileName, OFSTRUCT* record, uint16_t style,
               const std::filesystem::path& base);
// OpenFile on a name already translated into a host path (TranslatePath), for
// a caller that had to translate it itself: the name is not looked up again.
HFILE OpenTranslatedFile(const std::filesystem::path& path, OFSTRUCT* record, uint16_t style);

HFILE _lopen(const char* fileName, int mode);
HFILE _lcreat(const char* fileName, int attribute);
// Byte counts; (uint32_t)-1 on failure. Writing 0 bytes ends the file at the
// current position, as on Windows.
uint32_t _lread(HFILE file, void* buffer, uint32_t count);
uint32_t _lwrite(HFILE file, const void* buffer, uint32_t count);
// New position; -1 on failure.
int32_t _llseek(HFILE file, int32_t offset, int origin);
// 0 on success, HFILE_ERROR on failure.
HFILE _lclose(HFILE file);

}  // namespace win
