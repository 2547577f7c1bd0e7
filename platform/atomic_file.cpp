#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

namespace win {

namespace {

std::atomic<int> failingRenames{0};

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

base::Error Failure(const char* step, const std::filesystem::path& path, int error) {
    return base::MakeError(std::string("cannot ") + step + " " + path.string() + ": " +
                           std::strerror(error));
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

}  // namespace

base::Result<void> ReplaceFileAtomically(const std::filesystem::path& target, std::string_view data,
                                         mode_t mode) {
    const std::filesystem::path finalPath = ResolveLinks(target);
    const std::filesystem::path dir =
        finalPath.has_parent_path() ? finalPath.parent_path() : std::filesystem::path(".");
    std::string temp = (dir / ("." + finalPath.filename().string() + ".XXXXXX")).string();

    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return Failure("create a temporary file in", dir, errno);
    const bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        return Failure("write", temp, written ? closeError : writeError);
    }
    if (TakeInjectedRenameFailure() || ::rename(temp.c_str(), finalPath.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temp.c_str());
        return Failure("rename a temporary file to", finalPath, renameError);
    }
    // Make the rename itself durable.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

namespace testing {
void FailNextRenames(int count) { failingRenames.store(count < 0 ? 0 : count); }
}  // namespace testing

}  // namespace win
