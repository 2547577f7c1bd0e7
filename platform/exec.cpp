#include "platform/exec.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/module.h"

extern char** environ;

namespace win {

namespace {

// WinExec's failure codes (the old DOS ones).
constexpr uint32_t kFileNotFound = 2;
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kOutOfResources = 8;
constexpr uint32_t kNotAProgram = 11;
constexpr uint32_t kStarted = 33;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Started programs run on their own; those that have ended are reaped at the
// next start, so that none of them lingers as a zombie for long and no
// other child of the process is waited for.
std::mutex childrenMutex;
std::vector<pid_t> children;

void ReapEnded() {
    std::lock_guard lock(childrenMutex);
    std::erase_if(children, [](pid_t pid) {
        int status = 0;
        const pid_t result = ::waitpid(pid, &status, WNOHANG);
        return result == pid || (result < 0 && errno == ECHILD);
    });
}

uint32_t SpawnError(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return kFileNotFound;
        case EACCES:
        case EPERM:
            return kAccessDenied;
        case ENOMEM:
        case EAGAIN:
            return kOutOfResources;
        default:
            return kNotAProgram;
    }
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;  // a word has begun, even an empty quoted one
    bool quoted = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (IsBlank(c) && !quoted) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

uint32_t WinExec(const char* commandLine, int /*show: there is no window to size*/) {
    ReapEnded();
    if (commandLine == nullptr) return kFileNotFound;
    const std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty() || words.front().empty()) return kFileNotFound;

    const std::optional<std::filesystem::path> program = FindModule(words.front());
    if (!program) return kFileNotFound;
    if (::access(program->c_str(), X_OK) != 0) return kNotAProgram;

    // The words go to the program as they are: no shell ever sees them.
    std::vector<std::string> arguments = words;
    arguments.front() = program->string();
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, program->c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) return SpawnError(error);
    std::lock_guard lock(childrenMutex);
    children.push_back(pid);
    return kStarted;
}

}  // namespace win
