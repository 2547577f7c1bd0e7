/*
 * Runs benchmarks and sets each one beside a floor benchmark of the same name plus a suffix, or
 * beside itself at twice the data. The reporter collects runs as they finish, and after the last
 * one Main prints the two tables, marking ratios above the goals registered beforehand. The
 * remaining helpers supply figures and fixtures for benchmark bodies: peak memory measured in
 * forked children or read from /proc, timed runs of whole programs, a background child that
 * announces when it is ready, and temporary files.
 */
#include "bench/bench_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

extern char** environ;

namespace kivbench {

namespace {

constexpr const char* kFloorSuffix = "_Floor";

std::map<std::string, double>& Goals() {
    // Built on first use, so a goal may be registered even during static initialisation of another
    // source file.
    static std::map<std::string, double> goals;
    return goals;
}

std::map<std::string, double>& ScalingGoals() {
    static std::map<std::string, double> goals;
    return goals;
}

// The peak resident set of a child that ran `work` (KiB).
int64_t ChildPeakKb(const std::function<void()>& work) {
    // Anything still buffered would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this one child, where getrusage would mix in the children waited
    // for earlier. Linux gives ru_maxrss in KiB.
    if (::wait4(pid, &status, 0, &usage) != pid) return -1;
    return usage.ru_maxrss;
}

// A "Name:   123 kB" line of a /proc status file, in KiB; -1 when missing.
int64_t StatusKbOf(const std::string& path, const char* name) {
    std::ifstream status(path);
    std::string line;
    const size_t length = std::strlen(name);
    while (std::getline(status, line)) {
        // `name` includes the colon; atoll skips the blanks after it and stops at the unit, so
        // "VmHWM:   5120 kB" gives 5120. A file that cannot be opened yields no lines and ends in
        // -1 as well.
        if (line.compare(0, length, name) == 0) return std::atoll(line.c_str() + length);
    }
    return -1;
}

int64_t StatusKb(const char* name) { return StatusKbOf("/proc/self/status", name); }

struct Result {
    double seconds = 0;  // per iteration, the fastest repetition
    double median = 0;   // per iteration, the median repetition (0: one repetition only)
    int repetitions = 1;
    std::map<std::string, double> counters;
};

// How far the median repetition lies above the fastest, in percent: how
// noisy the machine was while this figure was taken.
double NoisePercent(const Result& result) {
    // -1 means unknown, as after a single repetition, where the median stays 0. A median of 1.1 ms
    // over a fastest of 1.0 ms gives 10.
    if (result.median <= 0 || result.seconds <= 0) return -1;
    return (result.median / result.seconds - 1) * 100;
}

std::string FormatNoise(const Result& result) {
    const double noise = NoisePercent(result);
    if (noise < 0) return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.0f%%", noise);
    return text;
}

std::string FormatSeconds(double seconds) {
    char text[32];
    // The unit follows the size: 0.0025 prints as "2.500 ms" and 0.0000005 as "0.50 us".
    if (seconds >= 1) {
        std::snprintf(text, sizeof text, "%.3f s", seconds);
    } else if (seconds >= 1e-3) {
        std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    }
    return text;
}

// The console report as usual, and the runs kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            std::string key = run.run_name.function_name;
            // The key leaves out the repetition and aggregate parts of the name, so the "min" and
            // "median" runs of one benchmark meet under the same key, for example "Load/2".
            if (!run.run_name.args.empty()) key += "/" + run.run_name.args;
            const double iterations = run.iterations > 0 ? static_cast<double>(run.iterations) : 1;
            // With repetitions the fastest one stands for the benchmark: on a shared
            // machine the slower ones measure the neighbours. The median says how much.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians[key] = run.real_accumulated_time / iterations;
                continue;
            }
            // With repetitions, only the "min" aggregate makes a row. It exists only for
            // benchmarks registered through AddMinimum; others are absent from the summary when
            // repeated.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "min") continue;
            // Single repetitions are skipped because the aggregate speaks for them; a benchmark
            // run once has no aggregate and is taken from here.
            if (run.run_type == Run::RT_Iteration && run.repetitions > 1) continue;
            Result result;
            result.seconds = run.real_accumulated_time / iterations;
            result.repetitions = static_cast<int>(run.repetitions);
            for (const auto& [name, counter] : run.counters) result.counters[name] = counter.value;
            order.push_back(key);
            results[key] = result;
        }
        // Medians are joined after the loop because a median may be reported before the "min" run
        // that creates its entry.
        for (auto& [key, result] : results) {
            if (const auto median = medians.find(key); median != medians.end())
                result.median = median->second;
        }
    }

    void PrintSummary() const {
        int repetitions = 1;
        double noisiest = -1;
        std::string noisiestKey;
        for (const auto& [key, result] : results) {
            repetitions = std::max(repetitions, result.repetitions);
            // Unknown noise is -1 and so never replaces the starting value.
            if (NoisePercent(result) > noisiest) {
                noisiest = NoisePercent(result);
                noisiestKey = key;
            }
        }
        if (repetitions > 1) {
            std::printf(
                "\nEach figure is the fastest of %d repetitions; noise is how far the median "
                "lies above it (this run: at most %.0f%%, %s).\n",
                repetitions, noisiest, noisiestKey.c_str());
        } else {
            std::printf(
                "\nOne repetition each: run with --benchmark_repetitions=5 to see the noise.\n");
        }
        std::printf("\n%-34s %12s %12s %8s %6s %12s %12s %6s %6s\n", "benchmark", "time", "floor",
                    "ratio", "goal", "peak KiB", "floor KiB", "noise", "floor");
        for (const std::string& key : order) {
            // A floor gets no row of its own; its figures fill columns in the row of the benchmark
            // it belongs to.
            if (IsFloor(key)) continue;
            const Result& ours = results.at(key);
            const std::string floorKey = FloorKey(key);
            const auto floor = results.find(floorKey);
            std::string floorText = "-", ratioText = "-", goalText = "-", floorPeak = "-";
            std::string floorNoise = "-";
            bool missed = false;
            if (floor != results.end()) {
                floorText = FormatSeconds(floor->second.seconds);
                const double ratio = ours.seconds / floor->second.seconds;
                char text[32];
                std::snprintf(text, sizeof text, "%.2f", ratio);
                ratioText = text;
                // Goals are stored under the bare function name, so one goal covers every
                // argument: "Load/1" and "Load/2" both look up "Load". Without a floor result
                // there is no ratio, and the goal column stays "-".
                const auto goal = Goals().find(key.substr(0, key.find('/')));
                if (goal != Goals().end()) {
                    std::snprintf(text, sizeof text, "%.1f", goal->second);
                    goalText = text;
                    // The unrounded ratio is compared: against a goal of 1.5, a ratio of 1.502 is
                    // missed although it prints as "1.50", while exactly 1.5 passes.
                    missed = ratio > goal->second;
                }
                floorPeak = Counter(floor->second, "peak_kb");
                floorNoise = FormatNoise(floor->second);
            }
            std::printf("%-34s %12s %12s %8s %6s %12s %12s %6s %6s%s\n", key.c_str(),
                        FormatSeconds(ours.seconds).c_str(), floorText.c_str(), ratioText.c_str(),
                        goalText.c_str(), Counter(ours, "peak_kb").c_str(), floorPeak.c_str(),
                        FormatNoise(ours).c_str(), floorNoise.c_str(), missed ? "  MISSED" : "");
        }
    }

    void PrintScaling() const {
        bool header = false;
        for (const auto& [name, goal] : ScalingGoals()) {
            const auto once = results.find(name + "/1");
            const auto twice = results.find(name + "/2");
            // Both sizes must have been reported, so a filter that leaves one out drops the row,
            // and the header too if no row remains.
            if (once == results.end() || twice == results.end()) continue;
            if (!header) {
                std::printf("\n%-34s %12s %12s %8s %6s %12s %12s\n", "doubling the data", "time x1",
                            "time x2", "ratio", "goal", "peak KiB x1", "peak KiB x2");
                header = true;
            }
            // Time that grows in step with the data gives about 2 here, and quadratic work about
            // 4.
            const double ratio = twice->second.seconds / once->second.seconds;
            std::printf("%-34s %12s %12s %8.2f %6.1f %12s %12s%s\n", name.c_str(),
                        FormatSeconds(once->second.seconds).c_str(),
                        FormatSeconds(twice->second.seconds).c_str(), ratio, goal,
                        Counter(once->second, "peak_kb").c_str(),
                        Counter(twice->second, "peak_kb").c_str(), ratio > goal ? "  MISSED" : "");
        }
    }

  private:
    static bool IsFloor(const std::string& key) {
        // The suffix sits before the arguments, so they are cut off first; without a slash the
        // whole key is tested.
        return key.substr(0, key.find('/')).ends_with(kFloorSuffix);
    }
    static std::string FloorKey(const std::string& key) {
        const size_t slash = key.find('/');
        if (slash == std::string::npos) return key + kFloorSuffix;
        // "Load/2" becomes "Load_Floor/2", which pairs each size with the floor of the same size.
        return key.substr(0, slash) + kFloorSuffix + key.substr(slash);
    }
    static std::string Counter(const Result& result, const char* name) {
        const auto found = result.counters.find(name);
        if (found == result.counters.end()) return "-";
        return std::to_string(static_cast<int64_t>(found->second));
    }

    // Keeps the order of reporting for the table, since the map sorts by name. Both are filled
    // together, so every key here has a result.
    std::vector<std::string> order;
    std::map<std::string, Result> results;
    std::map<std::string, double> medians;
};

}  // namespace

int64_t ProcessStatusKb(int pid, const char* name) {
    return StatusKbOf("/proc/" + std::to_string(pid) + "/status", name);
}

TempDir::TempDir(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    // mkdtemp replaces the X's in place, which needs a writable buffer. On failure `path` stays
    // empty, and the destructor then removes nothing.
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
}

TempDir::~TempDir() {
    // The error_code form reports a failed removal without throwing, which would end the program
    // in a destructor.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    // An ofstream creates the file but not its directories.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string ReadFile(const std::filesystem::path& path) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

int64_t ChildPeakGrowthKb(const std::function<void()>& work) {
    // In a child: the work once to warm up (code pages, the allocator's
    // arenas), then the peak resident set is reset to the current one and the
    // work runs again; what the peak grew by is what one run needs.
    int pipeEnds[2];
    // The pipe carries the child's one number back, since its memory is separate after the fork.
    if (::pipe(pipeEnds) != 0) return -1;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::close(pipeEnds[0]);
        work();
        int64_t growth = -1;
        if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
            const bool reset = std::fputs("5", clear) >= 0;
            // The text sits in the stdio buffer until fclose, so a refusal by the kernel may show
            // only there; both results must be good before the peak counts as reset.
            if (std::fclose(clear) == 0 && reset) {
                // Must be read after the reset and before the second run: 20480 before and a peak
                // of 24576 give a growth of 4096 KiB.
                const int64_t before = StatusKb("VmRSS:");
                work();
                const int64_t peak = StatusKb("VmHWM:");
                if (before >= 0 && peak >= 0) growth = peak > before ? peak - before : 0;
            }
        }
        if (::write(pipeEnds[1], &growth, sizeof growth) != sizeof growth) ::_exit(1);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    int64_t growth = -1;
    // The parent has closed its own write end, so if the child dies without writing, the read
    // returns 0 instead of blocking, and the fallback below is used.
    if (::read(pipeEnds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (growth >= 0) return growth;
    // Without a resettable peak: the peak of a working child over an idle one.
    const int64_t idle = ChildPeakKb([] {});
    // Here the work runs once, so its warm-up costs are part of the figure, unlike in the
    // measurement above.
    const int64_t busy = ChildPeakKb(work);
    if (idle < 0 || busy < 0) return -1;
    return busy > idle ? busy - idle : 0;
}

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& outputFile) {
    ProgramRun run;
    // The pointers below lead into these copies, because posix_spawn wants writable char pointers.
    // `args` must not change until the spawn is done.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is redirected; the program's errors still appear on the caller's.
    const std::string sink = outputFile.empty() ? "/dev/null" : outputFile;
    posix_spawn_file_actions_addopen(&actions, 1, sink.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // The first word must be a path, as posix_spawn does not search PATH.
    const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    // The peak is read from the running program: the resource usage of a
    // child started this way also counts the resident set of the parent it
    // was spawned from. The high-water mark only grows, so the last reading
    // before the end is the program's peak.
    const std::string statusPath = "/proc/" + std::to_string(pid) + "/status";
    int status = 0;
    struct rusage usage {};
    while (true) {
        // WNOHANG keeps the loop free to sample the peak about every 2 ms, which is also the grain
        // of the measured wall time.
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (done < 0) return run;
        // A program that has ended but is not yet waited for has no such line; the -1 then leaves
        // an earlier peak in place.
        if (const int64_t peak = StatusKbOf(statusPath, "VmHWM:"); peak > run.peakKb)
            run.peakKb = peak;
        ::usleep(2000);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A program ended by a signal has no exit status and gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.userSeconds = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
    run.systemSeconds = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
    return run;
}

namespace {

void ProcessTimes(double& user, double& system) {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // In microseconds, for all threads of the process together.
    user = static_cast<double>(usage.ru_utime.tv_sec) * 1e6 +
           static_cast<double>(usage.ru_utime.tv_usec);
    system = static_cast<double>(usage.ru_stime.tv_sec) * 1e6 +
             static_cast<double>(usage.ru_stime.tv_usec);
}

}  // namespace

CpuTimes::CpuTimes(benchmark::State& state) : state(state) { ProcessTimes(user, system); }

void CpuTimes::Stop() {
    double userNow = 0, systemNow = 0;
    ProcessTimes(userNow, systemNow);
    // The difference is spread over the iterations: 3000 us over 1000 of them gives 3. Stop
    // therefore belongs after the benchmark loop, when the count is complete.
    const double iterations = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1;
    state.counters["user_us"] = (userNow - user) / iterations;
    state.counters["sys_us"] = (systemNow - system) / iterations;
}

bool ChildProgram::Start(const std::vector<std::string>& argv, const std::string& readyLine,
                         int waitMs) {
    int pipeEnds[2];
    // Close-on-exec keeps both ends out of the new program; the copy dup2 makes as its standard
    // output does not inherit the flag and stays open.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    // Stored before the spawn is checked, so that Stop closes it after a failure too. `pid` is set
    // only on success, so Stop never signals a process that was not started.
    output = pipeEnds[0];
    if (spawned != 0) return false;
    pid = child;

    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        struct pollfd poller {
            output, POLLIN, 0
        };
        // Waiting in slices of 50 ms lets the loop look at the deadline even if the child prints
        // nothing.
        if (::poll(&poller, 1, 50) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(output, buffer, sizeof buffer);
        // The parent's write end is closed, so an end of file means the child has closed its
        // output or exited before it was ready.
        if (n <= 0) return false;
        seen.append(buffer, static_cast<size_t>(n));
        // The text is gathered across reads, as the line may arrive in pieces, and the newline is
        // required so that a half-written line does not count.
        if (seen.find(readyLine + "\n") != std::string::npos) return true;
    }
    // On a timeout the child is still running, and Stop is needed to end it.
    return false;
}

void ChildProgram::Stop() {
    // The wait has no time limit, so the child must end on SIGTERM. Resetting `pid` and `output`
    // to -1 makes a second call do nothing.
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        struct rusage usage {};
        ::wait4(pid, &status, 0, &usage);
        if (std::getenv("KIV_BENCH_VERBOSE") != nullptr) {
            std::fprintf(stderr, "child %d: user %.3f s, system %.3f s, peak %ld KiB\n", pid,
                         static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6,
                         static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6,
                         usage.ru_maxrss);
        }
        pid = -1;
    }
    if (output >= 0) ::close(output);
    output = -1;
}

std::string BinProgram(const char* name) {
    char self[4096];
    // readlink adds no terminator, so one byte is held back for it. If the link cannot be read,
    // the bare name is returned.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return name;
    self[n] = '\0';
    return (std::filesystem::path(self).parent_path() / name).string();
}

void SetGoal(const std::string& name, double maximumRatio) { Goals()[name] = maximumRatio; }

void SetScalingGoal(const std::string& name, double maximumRatio) {
    ScalingGoals()[name] = maximumRatio;
}

void AddMinimum(benchmark::internal::Benchmark* benchmark) {
    // The name "min" is what ReportRuns looks for; the two must change together.
    benchmark->ComputeStatistics("min", [](const std::vector<double>& values) {
        return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
    });
}

int Main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has taken its own flags out of argv, so whatever is left is an unknown argument.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    reporter.PrintScaling();
    benchmark::Shutdown();
    // Missed goals are only marked in the tables and do not change the exit status.
    return 0;
}

}  // namespace kivbench
