/*
 * Starts the host program as a child process, gathers what it writes to standard output and turns
 * that text into a WorkerRun. RunWorker builds the argument list, spawns the child on a pipe,
 * reads until end of output or the deadline, and reaps the child. Only a child that exited by
 * itself has its transcript handed to ParseTranscript, which fills the fields line by line. Each
 * failure path leaves ok false and puts the reason in error.
 */
#include "web/plugin_worker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

extern char** environ;

namespace kivweb {
namespace {

std::string After(const std::string& line, const std::string& kind) {
    return line.compare(0, kind.size(), kind) == 0 ? line.substr(kind.size()) : std::string();
}

}  // namespace

// Status, show and text lines overwrite the value of an earlier one, so the last wins, while log
// lines and messages pile up in order. Lines with another prefix are skipped.
void ParseTranscript(const std::string& transcript, WorkerRun& run) {
    std::istringstream lines(transcript);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("status: ", 0) == 0) {
            run.status = After(line, "status: ");
        } else if (line.rfind("log: ", 0) == 0) {
            run.logLines.push_back(After(line, "log: "));
        } else if (line.rfind("message: ", 0) == 0) {
            // "message: CAPTION | TEXT | STYLE"
            const std::string rest = After(line, "message: ");
            // The outer separators are the first and the last, so the text may hold " | " itself:
            // "Hi | a | b | 0" gives first 2 and last 10, caption "Hi" and text "a | b". The style
            // is dropped.
            const size_t first = rest.find(" | ");
            const size_t last = rest.rfind(" | ");
            PluginMessage message;
            if (first != std::string::npos && last != first) {
                message.caption = rest.substr(0, first);
                message.text = rest.substr(first + 3, last - first - 3);
            } else {
                // With no separator, or just one, the parts can't be told apart, so the whole line
                // becomes the text and the caption stays empty.
                message.text = rest;
            }
            run.messages.push_back(std::move(message));
        } else if (line.rfind("show: ", 0) == 0) {
            run.shown = After(line, "show: ");
        } else if (line.rfind("text: ", 0) == 0) {
            // "text: COMMAND | FILE"
            const std::string rest = After(line, "text: ");
            // Searched from the end, so a command that holds " | " still leaves the file name
            // whole. Without a separator textFile stays unset.
            const size_t bar = rest.rfind(" | ");
            if (bar != std::string::npos) run.textFile = rest.substr(bar + 3);
        }
    }
}

WorkerRun RunWorker(const WorkerRequest& request) {
    WorkerRun run;
    std::vector<std::string> words = {request.kivhost,   request.command, request.parameters,
                                      "--board",         request.board,   "--caller",
                                      request.callerFile};
    // A guest's id of 0 leaves out both the database and the id arguments.
    if (request.callerId != 0) {
        words.insert(words.end(),
                     {"--db", request.db, "--caller-id", std::to_string(request.callerId)});
    }
    // The pointers lead into the strings of words, so words must not change or go away before
    // posix_spawn has returned. The closing null ends the list.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int out[2];
    // Close-on-exec keeps both pipe ends from leaking into the child; the copy that dup2 makes on
    // standard output doesn't carry the flag and stays open there.
    if (pipe2(out, O_CLOEXEC) != 0) {
        run.error = std::string("no pipe for the worker: ") + std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The worker's own process group, so that a hang is ended whole.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, request.kivhost.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's write end has to go, or read would never see end of file once the child is
    // done.
    close(out[1]);
    // posix_spawn returns its error number, so strerror gets that value and not errno.
    if (spawned != 0) {
        close(out[0]);
        run.error = "cannot start " + request.kivhost + ": " + std::strerror(spawned);
        return run;
    }

    std::string transcript;
    const auto deadline = std::chrono::steady_clock::now() + request.deadline;
    bool timedOut = false;
    for (;;) {
        // The time left is worked out anew on each round, so neither an interrupted poll nor a
        // steady trickle of output stretches the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd wait{out[0], POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // A worker that floods its transcript is cut off, not believed.
        if (transcript.size() < (1 << 20)) transcript.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    // A negative pid signals the whole process group, whose id equals the child's pid because the
    // group was set to 0 at the spawn.
    if (timedOut) kill(-pid, SIGKILL);
    int status = 0;
    // Reaps the child after a kill as well, so that no zombie is left; a wait broken by a signal
    // is taken up again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        run.error = "the plug-in did not finish within " +
                    std::to_string(request.deadline.count()) + " ms and was stopped";
        return run;
    }
    if (WIFSIGNALED(status)) {
        run.error = std::string("the plug-in crashed (") + strsignal(WTERMSIG(status)) + ")";
        return run;
    }
    // The exit status has meaning only once death by a signal is ruled out. Of the statuses, just
    // 2 is turned into an error here, and the transcript is parsed before that, so its fields are
    // filled even then.
    run.exitStatus = WEXITSTATUS(status);
    ParseTranscript(transcript, run);
    if (run.exitStatus == 2) {
        run.error = "the host could not run the plug-in";
        return run;
    }
    run.ok = true;
    return run;
}

}  // namespace kivweb
