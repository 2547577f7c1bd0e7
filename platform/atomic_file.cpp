#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

namespace win {

namespace {

std::atomic<int> failingRenames{0};
std::atomic<bool> namedTemporaries{false};

// What ends the name of every temporary file this program makes: a mark of
// its own and six characters, so that a stale one is told apart from any
// file of the user's.
constexpr char kTemporaryMark[] = ".kiv-";
constexpr size_t kTemporaryMarkLength = sizeof kTemporaryMark - 1;
constexpr size_t kRandomLength = 6;

bool WriteAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// A link to the user's file is kept: the file it points to is replaced.
std::filesystem::path ResolveLinks(const std::filesystem::path& target) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(target, ec)) return target;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ec);
    return ec ? target : resolved;
}

std::filesystem::path DirectoryOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

bool TakeInjectedRenameFailure() {
    int current = failingRenames.load();
    while (current > 0) {
        if (failingRenames.compare_exchange_weak(current, current - 1)) {
            errno = EIO;
            return true;
        }
    }
    return false;
}

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// ".NAME.kiv-XXXXXX": the temporaries of this program, whatever file they
// were to replace.
bool IsTemporaryName(std::string_view name) {
    if (name.size() < 2 + kTemporaryMarkLength + kRandomLength || name.front() != '.') return false;
    const std::string_view tail = name.substr(name.size() - kRandomLength);
    for (char c : tail) {
        if (!IsNameCharacter(c)) return false;
    }
    return name.substr(name.size() - kRandomLength - kTemporaryMarkLength, kTemporaryMarkLength) ==
           kTemporaryMark;
}

std::string TemporaryPattern(const std::filesystem::path& target) {
    return (DirectoryOf(target) / ("." + target.filename().string() + kTemporaryMark + "XXXXXX"))
        .string();
}

// Fills the trailing XXXXXX of `pattern` with random name characters.
void FillRandom(std::string& pattern) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kRandomLength] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy to be had: the pid and the clock still make clashes rare,
        // and a clash is only retried.
        const unsigned long seed = static_cast<unsigned long>(::getpid()) * 2654435761UL ^
                                   static_cast<unsigned long>(::time(nullptr));
        for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> i);
    }
    for (size_t i = 0; i < kRandomLength; ++i) {
        pattern[pattern.size() - kRandomLength + i] = kAlphabet[bytes[i] % (sizeof kAlphabet - 1)];
    }
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporaries in `dir` whose writer is gone: a live writer holds
// the lock on its temporary until it is renamed or removed.
void RemoveStaleTemporaries(const std::filesystem::path& dir) {
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    DIR* listing = ::fdopendir(dirFd);
    if (listing == nullptr) {
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (!IsTemporaryName(entry->d_name)) continue;
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(opened, named)) {
            ::unlinkat(dirFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(listing);
}

// Nameless files are linked into place through /proc/self/fd.
bool CanLinkNamelessFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// A new temporary file with a name, locked, or -1 (errno set).
int CreateNamedTemporary(const std::filesystem::path& target, std::string& name) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        name = TemporaryPattern(target);
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        ::flock(fd, LOCK_EX);
        // Another program's clean-up may have taken the file for a stale one
        // between its making and the lock: then it is made again.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 &&
            SameFile(opened, named)) {
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

base::Error ReplacementFile::Fail(const std::string& what, int error) {
    errorNumber_ = error;
    return base::MakeError("cannot " + what + ": " + std::strerror(error));
}

base::Result<void> ReplacementFile::Open(const std::filesystem::path& target, mode_t mode) {
    Discard();
    errorNumber_ = 0;
    synced_ = false;
    target_ = ResolveLinks(target);
    const std::filesystem::path dir = DirectoryOf(target_);
    RemoveStaleTemporaries(dir);

    if (!namedTemporaries.load() && CanLinkNamelessFiles()) {
        fd_ = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        // Only a file system without nameless files falls back to a name.
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return Fail("create a temporary file in " + dir.string(), errno);
        }
        // Locked from the start, so that its short-lived name (see Commit) is
        // never taken for a stale one.
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    if (fd_ < 0) {
        fd_ = CreateNamedTemporary(target_, name_);
        if (fd_ < 0) {
            const int error = errno;
            name_.clear();
            return Fail("create a temporary file in " + dir.string(), error);
        }
    }
    if (::fchmod(fd_, mode) != 0) {
        const int error = errno;
        Discard();
        return Fail("set the mode of a temporary file in " + dir.string(), error);
    }
    return {};
}

base::Result<void> ReplacementFile::Write(std::string_view data) {
    if (fd_ < 0) return Fail("write " + target_.string(), EBADF);
    synced_ = false;
    if (!WriteAll(fd_, data)) return Fail("write " + target_.string(), errno);
    return {};
}

base::Result<void> ReplacementFile::Sync() {
    if (fd_ < 0) return Fail("write " + target_.string(), EBADF);
    if (!synced_ && ::fsync(fd_) != 0) return Fail("write " + target_.string(), errno);
    synced_ = true;
    return {};
}

base::Result<void> ReplacementFile::Commit() {
    if (base::Result<void> synced = Sync(); !synced) {
        Discard();
        return synced;
    }
    const std::filesystem::path dir = DirectoryOf(target_);
    const std::string renameStep = "rename a temporary file to " + target_.string();
    if (TakeInjectedRenameFailure()) {
        const int error = errno;
        Discard();
        return Fail(renameStep, error);
    }
    if (name_.empty()) {
        // The nameless file gets a name beside the target, and the rename puts
        // it in place in one step. The name lives only for that moment.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        int error = EEXIST;
        for (int attempt = 0; attempt < 8 && error == EEXIST; ++attempt) {
            std::string name = TemporaryPattern(target_);
            FillRandom(name);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = std::move(name);
                error = 0;
            } else {
                error = errno;
            }
        }
        if (error != 0) {
            Discard();
            return Fail(renameStep, error);
        }
    }
    if (::rename(name_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        Discard();
        return Fail(renameStep, error);
    }
    name_.clear();
    ::close(fd_);
    fd_ = -1;
    // Make the rename itself durable.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

void ReplacementFile::Discard() {
    if (!name_.empty()) {
        ::unlink(name_.c_str());
        name_.clear();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

base::Result<void> ReplaceFileAtomically(const std::filesystem::path& target, std::string_view data,
                                         mode_t mode) {
    ReplacementFile file;
    if (base::Result<void> opened = file.Open(target, mode); !opened) return opened;
    if (base::Result<void> written = file.Write(data); !written) return written;
    return file.Commit();
}

namespace testing {
void FailNextRenames(int count) { failingRenames.store(count < 0 ? 0 : count); }
void UseNamedTemporaries(bool named) { namedTemporaries.store(named); }
}  // namespace testing

}  // namespace win
