// Runs a program of <build>/bin the way screen_board.h's RunProgram does, but
// under a limit of its own that makes writing fail as on a full or read-only
// disk: a largest file size (writes past it fail with EFBIG instead of a
// signal), or, for root, without the right to write where the permissions
// forbid it. kCannotLimit is the exit status when the limit cannot be set up
// here; the test then skips.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/screen_board.h"

namespace kivtest {

inline constexpr int kCannotLimit = 99;

enum class WriteLimit { kFileSize, kNoFileOverride };

inline ProgramRun RunLimited(const std::string& program, std::vector<std::string> args,
                             const std::filesystem::path& scratch, WriteLimit limit,
                             rlim_t fileSize = 0) {
    ProgramRun run;
    const std::string path = std::string(KIV_BIN_DIR) + "/" + program;
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string outFile = (scratch / "limited.out").string();
    const std::string errFile = (scratch / "limited.err").string();

    const pid_t pid = ::fork();
    if (pid < 0) return run;
    if (pid == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) _exit(kCannotLimit);
        if (limit == WriteLimit::kFileSize) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{fileSize, fileSize};
            if (::setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(kCannotLimit);
        }
        // Root writes anywhere; without these two rights the permissions hold.
        if (limit == WriteLimit::kNoFileOverride && ::geteuid() == 0) {
            if (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
                ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0) {
                _exit(kCannotLimit);
            }
        }
        ::execv(path.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(outFile);
    run.err = ReadText(errFile);
    return run;
}

}  // namespace kivtest
