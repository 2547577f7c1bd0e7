/*
 * Gives Windows-style file calls on top of POSIX descriptors, with the descriptor itself serving
 * as the handle. A name is made into a path by TranslatePath, then OpenTranslatedFile answers the
 * parse and delete styles itself and hands the rest to Open. Open enforces the sharing modes
 * against a table shared by the whole process, which is entered on success and left again in
 * _lclose. Failures of the open calls put a DOS code in the caller's record and return
 * HFILE_ERROR.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/path.h"

namespace win {

namespace {

// DOS error codes as OpenFile reports them in nErrCode.
constexpr uint16_t kErrorFileNotFound = 2;
constexpr uint16_t kErrorPathNotFound = 3;
constexpr uint16_t kErrorTooManyOpenFiles = 4;
constexpr uint16_t kErrorAccessDenied = 5;
constexpr uint16_t kErrorInvalidAccess = 12;
constexpr uint16_t kErrorSharingViolation = 32;
constexpr uint16_t kErrorFilenameTooLong = 206;

// A style packs both fields: 0x0042 gives access 2 under this mask and share 0x0040 under the
// next.
constexpr uint16_t kAccessMask = 0x0003;
constexpr uint16_t kShareMask = 0x0070;

// Errors not listed come out as access denied, a full disk among them. ENOENT alone cannot tell a
// missing directory, so Open looks at the parent itself first.
uint16_t ErrorCode(int error) {
    switch (error) {
        case ENOENT:
            return kErrorFileNotFound;
        case ENOTDIR:
            return kErrorPathNotFound;
        case EMFILE:
        case ENFILE:
            return kErrorTooManyOpenFiles;
        case ENAMETOOLONG:
            return kErrorFilenameTooLong;
        default:
            return kErrorAccessDenied;
    }
}

// Device and inode name the file itself, so two paths that reach it through links still meet in
// the sharing check.
struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};

struct OpenHandle {
    FileId id;
    bool reads;
    bool writes;
    uint16_t share;
};

// Open handles of this process, for the sharing modes. Handles are file
// descriptors; the table only lives for the checks.
std::mutex handlesMutex;
// Guarded by handlesMutex and keyed by descriptor. A handle must be closed with _lclose: a bare
// close would leave its entry here, still denying others the file.
std::unordered_map<int, OpenHandle> handles;

bool DeniesRead(uint16_t share) {
    return share == OF_SHARE_EXCLUSIVE || share == OF_SHARE_DENY_READ;
}
bool DeniesWrite(uint16_t share) {
    return share == OF_SHARE_EXCLUSIVE || share == OF_SHARE_DENY_WRITE;
}

// A new handle must not do what an open one denies, nor deny what an open one does.
bool SharingAllows(const FileId& id, bool reads, bool writes, uint16_t share) {
    // The caller holds handlesMutex. The test runs both ways: with a reader open that denies
    // writing, a new writer fails the first check, and a new reader that denies reading fails the
    // second.
    for (const auto& [fd, open] : handles) {
        if (!(open.id == id)) continue;
        if ((reads && DeniesRead(open.share)) || (writes && DeniesWrite(open.share))) return false;
        if ((open.reads && DeniesRead(share)) || (open.writes && DeniesWrite(share))) return false;
    }
    return true;
}

void FillRecord(OFSTRUCT* record, const std::string& fullPath) {
    record->cBytes = sizeof(OFSTRUCT);
    record->fFixedDisk = 1;
    const size_t count = std::min(fullPath.size(), sizeof(record->szPathName) - 1);
    std::memcpy(record->szPathName, fullPath.data(), count);
    record->szPathName[count] = '\0';
}

HFILE Fail(OFSTRUCT* record, uint16_t code) {
    record->nErrCode = code;
    return HFILE_ERROR;
}

HFILE Open(const std::filesystem::path& path, OFSTRUCT* record, uint16_t style) {
    const uint16_t access = style & kAccessMask;
    const uint16_t share = style & kShareMask;
    // The mask lets through 0 to 3, and 3 is not an access mode.
    if (access > OF_READWRITE) return Fail(record, kErrorInvalidAccess);
    const bool create = (style & OF_CREATE) != 0;
    // A created file is always opened for writing.
    const bool writes = access != OF_READ || create;
    const bool reads = access != OF_WRITE;

    // OF_CREATE with OF_READ sets both reads and writes, so it opens with O_RDWR.
    int flags = O_CLOEXEC | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
    // O_TRUNC is left out on purpose: open would empty the file before the second sharing check
    // could refuse it. The ftruncate below does that work.
    if (create) flags |= O_CREAT;

    // Held until the handle is in the table, so two threads cannot both pass the check and then
    // open the file in conflicting modes.
    std::lock_guard lock(handlesMutex);
    // An existing file is checked before a create truncates it.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        // A plain read-only open of a directory would succeed on POSIX, so it is turned down here.
        if (S_ISDIR(info.st_mode)) return Fail(record, kErrorAccessDenied);
        if (!SharingAllows({info.st_dev, info.st_ino}, reads, writes, share)) {
            return Fail(record, kErrorSharingViolation);
        }
    }
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        // Saved at once, since the directory test below may change errno.
        const int error = errno;
        // Windows tells a missing directory from a missing file.
        std::error_code ec;
        if (error == ENOENT && !std::filesystem::is_directory(path.parent_path(), ec)) {
            return Fail(record, kErrorPathNotFound);
        }
        return Fail(record, ErrorCode(error));
    }
    // Checked again on the descriptor, because the path may have come to name another file since
    // the stat.
    if (::fstat(fd, &info) != 0 ||
        !SharingAllows({info.st_dev, info.st_ino}, reads, writes, share)) {
        ::close(fd);
        return Fail(record, kErrorSharingViolation);
    }
    if (create && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return Fail(record, ErrorCode(error));
    }
    handles[fd] = OpenHandle{{info.st_dev, info.st_ino}, reads, writes, share};
    return fd;
}

}  // namespace

HFILE OpenFile(const char* fileName, OFSTRUCT* record, uint16_t style) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::current_path(ec);
    if (ec) base = "/";
    return OpenFile(fileName, record, style, base);
}

HFILE OpenFile(const char* fileName, OFSTRUCT* record, uint16_t style,
               const std::filesystem::path& base) {
    OFSTRUCT scratch{};
    if (record == nullptr) record = &scratch;
    // Cleared first, so that a record used before does not carry an old error into a success.
    record->nErrCode = 0;
    if (fileName == nullptr || *fileName == '\0') return Fail(record, kErrorFileNotFound);
    return OpenTranslatedFile(TranslatePath(fileName, base), record, style);
}

HFILE OpenTranslatedFile(const std::filesystem::path& path, OFSTRUCT* record, uint16_t style) {
    OFSTRUCT scratch{};
    if (record == nullptr) record = &scratch;
    record->nErrCode = 0;
    const std::string fullPath = path.string();
    // Filled before anything can fail, so a failed open also reports its path, cut to fit if need
    // be.
    FillRecord(record, fullPath);

    // Parse is tested before delete, and delete before opening: a style with both bits removes
    // nothing.
    if (style & OF_PARSE) {
        // The full path is the only result here, so a cut one would be wrong.
        if (fullPath.size() >= sizeof(record->szPathName)) {
            return Fail(record, kErrorFilenameTooLong);
        }
        return 0;
    }
    if (style & OF_DELETE) {
        if (::unlink(path.c_str()) != 0) return Fail(record, ErrorCode(errno));
        return 1;
    }
    const HFILE file = Open(path, record, style);
    if (file == HFILE_ERROR) return file;
    if (style & OF_EXIST) {
        // Windows also answers with the handle it has closed again.
        _lclose(file);
    }
    return file;
}

HFILE _lopen(const char* fileName, int mode) {
    OFSTRUCT record{};
    // Keeps only the bits in 0x0073, so create, delete or parse bits in the mode have no effect:
    // 0x1042 becomes 0x0042.
    return OpenFile(fileName, &record, static_cast<uint16_t>(mode & (kAccessMask | kShareMask)));
}

// The mode changes after the open, and permissions are checked only at open, so the returned
// handle can still write to a file made read-only.
HFILE _lcreat(const char* fileName, int attribute) {
    OFSTRUCT record{};
    const HFILE file = OpenFile(fileName, &record, OF_CREATE | OF_READWRITE);
    // Attribute 1 makes the file read-only (for later opens).
    if (file != HFILE_ERROR && (attribute & 1) != 0) ::fchmod(file, 0444);
    return file;
}

uint32_t _lread(HFILE file, void* buffer, uint32_t count) {
    auto* out = static_cast<char*>(buffer);
    uint32_t done = 0;
    // A read may return less than asked before the end of the file.
    while (done < count) {
        const ssize_t n = ::read(file, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return static_cast<uint32_t>(-1);
        }
        // End of file: the count returned is then smaller than asked, or 0.
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

uint32_t _lwrite(HFILE file, const void* buffer, uint32_t count) {
    if (count == 0) {
        // Writing nothing sets the end of the file at the current position.
        const off_t position = ::lseek(file, 0, SEEK_CUR);
        // At position 100 a file of 250 bytes is cut to 100; at position 400 it grows to 400,
        // filled with zeros.
        if (position < 0 || ::ftruncate(file, position) != 0) return static_cast<uint32_t>(-1);
        return 0;
    }
    const auto* in = static_cast<const char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(file, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return static_cast<uint32_t>(-1);
        }
        // After a partial write the next pass goes on from here: 60 of 100 taken leaves 40, from
        // in + 60.
        done += static_cast<uint32_t>(n);
    }
    return done;
}

int32_t _llseek(HFILE file, int32_t offset, int origin) {
    int whence = SEEK_SET;
    if (origin == FILE_CURRENT) {
        whence = SEEK_CUR;
    } else if (origin == FILE_END) {
        whence = SEEK_END;
    } else if (origin != FILE_BEGIN) {
        return -1;
    }
    const off_t position = ::lseek(file, offset, whence);
    // The result has 32 signed bits, so a position above 2147483647 cannot be returned and gives
    // -1.
    if (position < 0 || position > INT32_MAX) return -1;
    return static_cast<int32_t>(position);
}

HFILE _lclose(HFILE file) {
    {
        std::lock_guard lock(handlesMutex);
        // The entry goes before the descriptor does. Once closed, the number may be given to an
        // Open in another thread, and erasing late would remove that new handle's entry.
        handles.erase(file);
    }
    return ::close(file) == 0 ? 0 : HFILE_ERROR;
}

}  // namespace win
