// kivhost's start-up against its floor.
//
// kivhost generates a screen from a one-record template for a caller read
// from a caller file: the whole process, from its start to its end. The
// floor is a trivial program that loads the same libraries and the plug-in
// and ends (trivial_host.cpp): what any host program of this build pays
// before it does anything.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"

extern char** environ;

namespace {

std::string Framed(std::string body) { return static_cast<char>(body.size()) + body; }

void PutWord(std::string& record, int value) {
    record += static_cast<char>(value & 0xFF);
    record += static_cast<char>((value >> 8) & 0xFF);
}

// A template of one text record with a few of the caller's values.
std::string OneRecordTemplate() {
    std::string body(1, '\x08');  // a text record
    body += "\x01";               // font
    body += '\0';
    body += '\x10';  // line height
    body += '\0';
    body += '\x0F';  // colour
    for (int value : {10, 10, 600, 26}) PutWord(body, value);
    body += "Welcome ^USER.HANDLE^ from ^USER.CITY^, call ^USER.CALLS^ to ^BBS.NAME^";
    body += '\0';
    std::string screen(1, '\x01');  // the leading byte of the screen format
    screen += Framed(body);
    return screen;
}

struct Setup {
    kivbench::TempDir root{"kivbench-host"};
    std::string board;
    std::string caller;
    std::string error;

    Setup() {
        const auto windir = root.Path() / "windir";
        const auto dir = root.Path() / "board";
        std::filesystem::create_directories(windir);
        std::filesystem::create_directories(dir);
        kivbench::WriteFile(windir / "win.ini",
                            "[intl]\r\niDate=1\r\nsDate=.\r\niTime=1\r\nsTime=:\r\n");
        ::setenv("KIV_WINDIR", windir.c_str(), 1);
        kivbench::WriteFile(dir / "ONE.SCR", OneRecordTemplate());
        kivbench::WriteFile(dir / "caller.ini",
                            "[caller]\nFileNumber=3\nUserId=4711\nUserCalls=77\n"
                            "UserHandle=annie\nUserCity=Trondheim\nUserCountry=Norway\n"
                            "BbsName=The Bench Board\nUserLastCall=2026-12-01\n");
        board = dir.string();
        caller = (dir / "caller.ini").string();
        const kivbench::ProgramRun run = kivbench::RunProgram(Host());
        if (run.exitCode != 0) error = "kivhost did not generate the screen";
        if (kivbench::RunProgram(Trivial()).exitCode != 0) error = "the trivial program failed";
    }

    std::vector<std::string> Host() const {
        return {kivbench::BinProgram("kivhost"),
                "screen",
                "ONE.SCR",
                "--board",
                board,
                "--caller",
                caller};
    }
    static std::vector<std::string> Trivial() {
        return {kivbench::BinProgram("kivbench-trivial-host")};
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

// Runs a program to its end with its output to /dev/null and waits for it
// without polling, so the time is the program's own: seconds from the spawn
// to the end, or -1 when it could not run or failed.
double TimedRun(const std::vector<std::string>& argv, double& user, double& system) {
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid) return -1;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    user += static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
    system += static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void Measure(benchmark::State& state, const std::vector<std::string>& argv) {
    double user = 0, system = 0;
    for (auto _ : state) {
        const double seconds = TimedRun(argv, user, system);
        if (seconds < 0) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    const double iterations = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1;
    state.counters["user_us"] = user / iterations * 1e6;
    state.counters["sys_us"] = system / iterations * 1e6;
    // The peak, sampled while the program runs, in a run of its own.
    state.counters["peak_kb"] = static_cast<double>(kivbench::RunProgram(argv).peakKb);
}

void HostStartup(benchmark::State& state) {
    Setup& setup = TheSetup();
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    Measure(state, setup.Host());
}

void HostStartup_Floor(benchmark::State& state) {
    Setup& setup = TheSetup();
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    Measure(state, Setup::Trivial());
}

BENCHMARK(HostStartup)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(kivbench::AddMinimum);
BENCHMARK(HostStartup_Floor)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Apply(kivbench::AddMinimum);

}  // namespace

int main(int argc, char** argv) {
    kivbench::SetGoal("HostStartup", 1.5);
    return kivbench::Main(argc, argv);
}
