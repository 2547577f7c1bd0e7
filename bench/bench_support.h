// What every benchmark program shares: a throw-away board directory, the peak
// memory of a piece of work run in a child process, and a summary that sets
// each measurement beside its floor.
//
// A benchmark named "X" is compared with the one named "X_Floor" of the same run:
// the summary prints both times, their ratio, the goal and the peak memory.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kivbench {

// A fresh directory under the temporary directory, removed with the object.
class TempDir {
  public:
    explicit TempDir(const char* prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path; }

  private:
    std::filesystem::path path;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// Runs `work` in a forked child and returns how much one run of it raises the
// peak resident set (KiB), after one run to warm up. The fork
// keeps what the parent has set up (loaded libraries, the board), so only the
// work itself is counted.
int64_t ChildPeakGrowthKb(const std::function<void()>& work);

// A "Name:   123 kB" line (`name` with its colon) of process `pid`'s
// /proc status, in KiB; -1 when missing.
int64_t ProcessStatusKb(int pid, const char* name);

// The user and system CPU time of the benchmark's loop, per iteration, as the
// counters user_us and sys_us: where the time of a piece goes.
class CpuTimes {
  public:
    explicit CpuTimes(benchmark::State& state);
    void Stop();

  private:
    benchmark::State& state;
    double user = 0;
    double system = 0;
};

// Peak memory of a program run to its end (KiB), from its resource usage.
struct ProgramRun {
    int exitCode = -1;
    double seconds = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
    int64_t peakKb = 0;  // the program's own peak resident set (VmHWM)
};
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& outputFile = {});

// A program started for the length of a benchmark (a server), stopped with
// SIGTERM when the object goes.
class ChildProgram {
  public:
    ChildProgram() = default;
    ~ChildProgram() { Stop(); }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // Starts the program and waits up to `waitMs` for a line `readyLine` on its
    // standard output. False when it did not come.
    bool Start(const std::vector<std::string>& argv, const std::string& readyLine, int waitMs);
    void Stop();
    int Pid() const { return pid; }

  private:
    int pid = -1;
    int output = -1;
};

// A program of this build: <build>/bin/NAME, beside the benchmark.
std::string BinProgram(const char* name);

// The goal of the comparison of "name" with "name_Floor", shown in the summary.
void SetGoal(const std::string& name, double maximumRatio);

// The goal of doubling the data: "name/2" (twice the data of "name/1") takes at
// most `maximumRatio` times as long; the summary also sets their peaks side by side.
void SetScalingGoal(const std::string& name, double maximumRatio);

// Adds the "min" statistic over repetitions, which the summary prefers: register
// every benchmark with ->Apply(kivbench::AddMinimum).
void AddMinimum(benchmark::internal::Benchmark* benchmark);

// Runs the benchmarks named on the command line and prints the summary.
int Main(int argc, char** argv);

}  // namespace kivbench
