#include "host/grail-server/password_source.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace grail_server {
namespace {

const char kProgram[] = "grail-server";
const char kOption[] = "--password";
const char kInlineOption[] = "--password=";
const char kFileOption[] = "--password-file";

// A client sends the password inside an execute command of at most 300
// bytes; a longer line is no password any client could give.
constexpr size_t kMaxPassword = 255;

bool WriteAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The descriptor a "/proc/self/fd/N" or "/dev/fd/N" path names, or -1.
int DescriptorOf(const std::string& path) {
    for (const char* prefix : {"/proc/self/fd/", "/dev/fd/"}) {
        const size_t length = std::strlen(prefix);
        if (path.compare(0, length, prefix) != 0 || path.size() == length) continue;
        int fd = 0;
        for (size_t i = length; i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9' || fd > 100000) return -1;
            fd = fd * 10 + (path[i] - '0');
        }
        return fd;
    }
    return -1;
}

}  // namespace

void KeepPasswordPrivate() { ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

void MovePasswordOffCommandLine(int argc, char** argv) {
    int at = -1;
    char* text = nullptr;
    bool inlineForm = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], kOption) == 0 && i + 1 < argc) {
            at = i;
            text = argv[i + 1];
            inlineForm = false;
            ++i;
        } else if (std::strncmp(argv[i], kInlineOption, sizeof kInlineOption - 1) == 0) {
            at = i;
            text = argv[i] + sizeof kInlineOption - 1;
            inlineForm = true;
        }
    }
    if (at < 0) return;
    KeepPasswordPrivate();
    std::fprintf(stderr,
                 "%s: warning: a password on the command line can be seen by other users of "
                 "the machine until it is removed; use --password-file FILE (or - for "
                 "standard input)\n",
                 kProgram);

    // The new program reads the password from a file that lives in memory
    // only and is inherited across the start.
    const int fd = ::memfd_create("grail-password", 0);
    const size_t length = std::strlen(text);
    if (fd >= 0 && WriteAll(fd, text, length) && ::lseek(fd, 0, SEEK_SET) == 0) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        const std::string inlineWord = std::string(kFileOption) + "=" + path;
        std::vector<char*> words;
        for (int i = 0; i < argc; ++i) {
            if (i != at) {
                words.push_back(argv[i]);
            } else if (inlineForm) {
                words.push_back(const_cast<char*>(inlineWord.c_str()));
            } else {
                words.push_back(const_cast<char*>(kFileOption));
                words.push_back(const_cast<char*>(path.c_str()));
                ++i;  // the password itself
            }
        }
        words.push_back(nullptr);
        std::memset(text, '\0', length);
        // By the program's own path, so that it keeps its name in the process
        // list; /proc/self/exe when that path is gone.
        char program[4096];
        const ssize_t programLength = ::readlink("/proc/self/exe", program, sizeof program - 1);
        if (programLength > 0) {
            program[programLength] = '\0';
            ::execv(program, words.data());
        }
        ::execv("/proc/self/exe", words.data());
        // Not started again: the password is read from the copy below.
        ::lseek(fd, 0, SEEK_SET);
        char copy[kMaxPassword + 1] = {};
        const ssize_t got = ::read(fd, copy, std::min(length, kMaxPassword));
        if (got > 0) std::memcpy(text, copy, static_cast<size_t>(got));
        explicit_bzero(copy, sizeof copy);
    }
    if (fd >= 0) ::close(fd);
    std::fprintf(stderr,
                 "%s: warning: cannot start again without the password in the "
                 "arguments; it is blanked there instead\n",
                 kProgram);
}

base::Result<std::string> ReadPasswordFile(const std::string& path) {
    KeepPasswordPrivate();
    const bool standardInput = path == "-";
    const int fd = standardInput ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const std::string name = standardInput ? "standard input" : path;
    if (fd < 0) return base::MakeError("cannot read the password file " + name);
    // A descriptor handed over (a memory file, a pipe) is no file others read.
    const int handed = standardInput ? -1 : DescriptorOf(path);
    struct stat info {};
    if (!standardInput && handed < 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        std::fprintf(stderr,
                     "%s: warning: the password file %s can be read by others (mode %04o)\n",
                     kProgram, path.c_str(), static_cast<unsigned>(info.st_mode & 07777));
    }
    // A sysop at a terminal is asked, and the typing is not shown.
    termios before{};
    const bool terminal = standardInput && ::isatty(fd) && ::tcgetattr(fd, &before) == 0;
    if (terminal) {
        std::fprintf(stderr, "Grail password: ");
        std::fflush(stderr);
        termios quiet = before;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    // The first line only, read a byte at a time so that standard input is
    // not read past it.
    std::string password;
    bool failed = false;
    while (password.size() <= kMaxPassword) {
        char byte = 0;
        const ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = true;
        if (got <= 0 || byte == '\n') break;
        password.push_back(byte);
    }
    if (terminal) {
        ::tcsetattr(fd, TCSAFLUSH, &before);
        std::fprintf(stderr, "\n");
    }
    if (!standardInput) {
        ::close(fd);
        // A descriptor handed over for the password (a memory file, a pipe)
        // has done its work.
        if (handed > 2) ::close(handed);
    }
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (failed) return base::MakeError("cannot read the password file " + name);
    if (password.size() > kMaxPassword) {
        return base::MakeError("the password in " + name + " is longer than " +
                               std::to_string(kMaxPassword) + " characters");
    }
    if (password.empty()) return base::MakeError(name + " holds no password");
    return password;
}

}  // namespace grail_server
