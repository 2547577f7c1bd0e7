// The collector's collections against a running grail-server.
//
// For each size the benchmark seeds a Grail database of its own and starts
// grail-server on it (parts of 500 rows), then runs the collector's batch mode
// as a user would and takes its wall time and peak memory:
//   - FileList: `kivcoll --collect filelist` over 20 libraries holding 100,000
//     files (size 1) or 200,000 (size 2);
//   - Conferences: `kivcoll --collect conferences` over 20 conferences holding
//     20,000 messages in threads of 100 (size 1) or 40,000 (size 2, twice the
//     subjects).
// The summary sets size 2 beside size 1: doubling the data should at most
// double the time, and the collector's peak memory should not grow with the rows.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace {

constexpr int kLibraries = 20;
constexpr int kFilesPerLibrary = 5000;
constexpr int kConferences = 20;
constexpr int kSubjectsPerConference = 10;
constexpr int kMessagesPerSubject = 100;
constexpr int kUsers = 100;
constexpr int kPartRows = 500;

// The seed of one size: users, conferences with their subjects and message
// threads, libraries with their files.
std::string MakeSeed(int scale, int& files, int& messages) {
    std::ostringstream sql;
    sql << "INSERT INTO users (id, first_name, middle_name, last_name, alias, city) VALUES\n";
    for (int u = 1; u <= kUsers; ++u) {
        sql << "(" << u << ", 'FIRST" << u << "', '', 'LAST" << u << "', 'user" << u
            << "', 'Bergen')" << (u < kUsers ? ",\n" : ";\n");
    }
    sql << "INSERT INTO conferences (id, name) VALUES\n";
    for (int c = 1; c <= kConferences; ++c) {
        sql << "(" << c << ", 'Conference " << c << "')" << (c < kConferences ? ",\n" : ";\n");
    }
    const int subjects = kConferences * kSubjectsPerConference * scale;
    sql << "INSERT INTO subjects (id, conference_id, name) VALUES\n";
    for (int s = 1; s <= subjects; ++s) {
        sql << "(" << s << ", " << 1 + (s - 1) % kConferences << ", 'Subject " << s << "')"
            << (s < subjects ? ",\n" : ";\n");
    }
    messages = subjects * kMessagesPerSubject;
    int id = 1;
    for (int s = 1; s <= subjects; ++s) {
        sql << "INSERT INTO messages (id, subject_id, written, next_id, to_id, from_id, title, "
               "body) VALUES\n";
        for (int m = 0; m < kMessagesPerSubject; ++m, ++id) {
            const bool last = m + 1 == kMessagesPerSubject;
            const int to = m % 3 == 0 ? -2 : 1 + id % kUsers;
            sql << "(" << id << ", " << s << ", " << id * 10 << ", " << (last ? -1 : id + 1) << ", "
                << to << ", " << 1 + (id * 7) % kUsers << ", 'Re: thread " << s << "', 'Message "
                << id
                << " of the thread, a few lines of text as callers write them.' || char(10) || "
                   "'Second line of the message.')"
                << (last ? ";\n" : ",\n");
        }
    }
    sql << "INSERT INTO libraries (id, conference_id, writable, name, path) VALUES\n";
    for (int l = 1; l <= kLibraries; ++l) {
        sql << "(" << l << ", " << 1 + (l - 1) % kConferences << ", " << l % 2 << ", 'Library " << l
            << "', 'C:\\FILES\\LIB" << l << "')" << (l < kLibraries ? ",\n" : ";\n");
    }
    files = kLibraries * kFilesPerLibrary * scale;
    for (int f = 1; f <= files; ++f) {
        if ((f - 1) % 1000 == 0) {
            sql << "INSERT INTO files (id, library_id, downloads, uploader_id, uploaded, size, "
                   "name, description) VALUES\n";
        }
        sql << "(" << f << ", " << 1 + (f - 1) % kLibraries << ", " << f % 300 << ", "
            << (f % 11 == 0 ? -1 : 1 + f % kUsers) << ", " << 1995LL * 525949 + (f % 700) * 1440
            << ", " << 1000 + f * 13 % 900000 << ", 'FILE" << f << ".ZIP', '";
        if (f % 9 == 0) {
            sql << "???";
        } else {
            sql << "A file of the board, number " << f;
        }
        sql << "')" << (f % 1000 == 0 || f == files ? ";\n" : ",\n");
    }
    return sql.str();
}

std::string IdList(int count) {
    std::string ids;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) ids += ',';
        ids += std::to_string(i);
    }
    return ids;
}

// One size's Grail: its database, its DDE directory and its server.
struct Board {
    kivbench::TempDir root{"kivbench-collect"};
    kivbench::ChildProgram server;
    int files = 0;
    int messages = 0;
    std::string error;

    explicit Board(int scale) {
        const auto windir = root.Path() / "windir";
        std::filesystem::create_directories(windir);
        // No timeout notice while a long answer is read.
        kivbench::WriteFile(windir / "kiv.ini", "[KIV]\nTimeout=600000\n");
        kivbench::WriteFile(root.Path() / "seed.sql", MakeSeed(scale, files, messages));
        UseEnvironment();
        if (!server.Start(
                {kivbench::BinProgram("grail-server"), "--db", (root.Path() / "grail.db").string(),
                 "--seed", (root.Path() / "seed.sql").string(), "--part-rows",
                 std::to_string(kPartRows)},
                "ready", 120000)) {
            error = "grail-server did not start";
        }
    }

    void UseEnvironment() const {
        ::setenv("KIV_WINDIR", (root.Path() / "windir").c_str(), 1);
        ::setenv("KIV_DDE_DIR", (root.Path() / "dde").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    std::filesystem::path Output(const char* name) const { return root.Path() / name; }
};

Board& BoardOf(int scale) {
    static std::map<int, std::unique_ptr<Board>> boards;
    auto& board = boards[scale];
    if (!board) board = std::make_unique<Board>(scale);
    return *board;
}

void RunCollection(benchmark::State& state, const std::vector<std::string>& arguments,
                   const char* outputName, int rows) {
    Board& board = BoardOf(static_cast<int>(state.range(0)));
    if (!board.error.empty()) {
        state.SkipWithError(board.error.c_str());
        return;
    }
    board.UseEnvironment();
    std::vector<std::string> argv{kivbench::BinProgram("kivcoll"), "--collect"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back("--output");
    argv.push_back(board.Output(outputName).string());
    int64_t peak = 0;
    double user = 0, system = 0;
    for (auto _ : state) {
        const kivbench::ProgramRun run = kivbench::RunProgram(argv);
        if (run.exitCode != 0) {
            state.SkipWithError("kivcoll failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakKb);
        user += run.userSeconds;
        system += run.systemSeconds;
    }
    state.counters["user_s"] = user / static_cast<double>(state.iterations());
    state.counters["sys_s"] = system / static_cast<double>(state.iterations());
    std::error_code ec;
    state.counters["peak_kb"] = static_cast<double>(peak);
    state.counters["rows"] = rows;
    state.counters["output_kb"] =
        static_cast<double>(std::filesystem::file_size(board.Output(outputName), ec) / 1024);
}

void FileList(benchmark::State& state) {
    const int rows = kLibraries * kFilesPerLibrary * static_cast<int>(state.range(0));
    RunCollection(state, {"filelist", "--ids", IdList(kLibraries), "--downloads"}, "files.txt",
                  rows);
}

void Conferences(benchmark::State& state) {
    const int rows = kConferences * kSubjectsPerConference * kMessagesPerSubject *
                     static_cast<int>(state.range(0));
    RunCollection(state, {"conferences", "--ids", IdList(kConferences)}, "messages.txt", rows);
}

BENCHMARK(FileList)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(kivbench::AddMinimum);
BENCHMARK(Conferences)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(kivbench::AddMinimum);

}  // namespace

int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    kivbench::SetScalingGoal("FileList", 2.0);
    kivbench::SetScalingGoal("Conferences", 2.0);
    return kivbench::Main(argc, argv);
}
