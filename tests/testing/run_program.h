// Runs a program as a user would, and returns what it printed and its exit
// status: the one way the tests start the suite's programs. A run can be made
// under a limit that makes writing fail as on a full or read-only disk.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

extern char** environ;

namespace kivtest {

struct ProgramResult {
    int exitStatus = -1;  // -1 when it could not be started or did not exit normally
    std::string out;
    std::string err;
};

// A limit on the started program alone: a largest file size (writes past it
// fail with EFBIG instead of a signal), or, for root, no right to write where
// the permissions forbid it. kCannotLimit is the exit status when the limit
// cannot be set up here; the test then skips.
enum class WriteLimit { kNone, kFileSize, kNoFileOverride };
inline constexpr int kCannotLimit = 99;

struct RunOptions {
    WriteLimit limit = WriteLimit::kNone;
    rlim_t fileSize = 0;  // kFileSize
};

// A program of <build>/bin by its file name.
inline std::filesystem::path BinProgram(const std::string& name) {
    return std::filesystem::path(KIV_BIN_DIR) / name;
}

namespace detail {

// In the child of a limited run, before the program starts.
inline bool SetUpLimit(const RunOptions& options) {
    if (options.limit == WriteLimit::kFileSize) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{options.fileSize, options.fileSize};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0) return false;
    }
    // Root writes anywhere; without these two rights the permissions hold.
    if (options.limit == WriteLimit::kNoFileOverride && ::geteuid() == 0) {
        if (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0) {
            return false;
        }
    }
    return true;
}

// Starts the program with stdout and stderr in the two files; the pid, or -1.
inline pid_t Start(const std::string& program, std::vector<char*>& argv, const std::string& outFile,
                   const std::string& errFile, const RunOptions& options) {
    if (options.limit == WriteLimit::kNone) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0 ? pid : -1;
    }
    // A limit must be set in the child itself, so it is forked.
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) _exit(kCannotLimit);
    if (!SetUpLimit(options)) _exit(kCannotLimit);
    ::execv(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace detail

inline ProgramResult RunProgram(const std::filesystem::path& program,
                                const std::vector<std::string>& arguments,
                                const RunOptions& options = {}) {
    ProgramResult result;
    const std::filesystem::path dir = MakeTempDir();
    const std::string outFile = (dir / "out").string();
    const std::string errFile = (dir / "err").string();

    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t pid = detail::Start(words.front(), argv, outFile, errFile, options);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    }
    result.out = ReadText(outFile);
    result.err = ReadText(errFile);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return result;
}

}  // namespace kivtest
