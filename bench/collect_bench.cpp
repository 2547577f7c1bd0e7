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
//
// FileList_Floor reads the same rows straight from the same SQLite file in
// this process and writes them as the same text lines (name, size, date,
// downloads) into a file, put in place as the collector does.
//
// Thread: `kivcoll --collect conferences` over one conference holding one
// subject whose thread has 1,000 to 32,000 messages; the closing table gives
// the time of each doubling of the thread, which should stay near 2.
//
// Each figure is the fastest of its repetitions; the tables below say how far
// the slowest repetition was above it (the run's noise).
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "grail/items.h"

namespace {

// At size 1 these give 20 x 5,000 = 100,000 files and 20 x 10 x 100 = 20,000 messages. The size
// multiplies files and subjects but not libraries or conferences, so both sizes are collected with
// the same id lists.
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
    // The statements are written parents first: users, conferences, subjects, messages, libraries,
    // files. Ids are given explicitly, so later rows can refer to earlier ones by arithmetic.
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
    // 200 subjects at size 1, 400 at size 2. They are dealt to the conferences in turn: subject 20
    // goes to conference 20 and subject 21 to 1 + 20 % 20 = 1 again. The threads keep their
    // length, so size 2 means more threads, not longer ones.
    const int subjects = kConferences * kSubjectsPerConference * scale;
    sql << "INSERT INTO subjects (id, conference_id, name) VALUES\n";
    for (int s = 1; s <= subjects; ++s) {
        sql << "(" << s << ", " << 1 + (s - 1) % kConferences << ", 'Subject " << s << "')"
            << (s < subjects ? ",\n" : ";\n");
    }
    messages = subjects * kMessagesPerSubject;
    // Message ids run on across subjects: subject 1 has 1 to 100, subject 2 starts at 101. That is
    // what lets id + 1 name the next message of the same thread.
    int id = 1;
    for (int s = 1; s <= subjects; ++s) {
        sql << "INSERT INTO messages (id, subject_id, written, next_id, to_id, from_id, title, "
               "body) VALUES\n";
        for (int m = 0; m < kMessagesPerSubject; ++m, ++id) {
            // The last message of a subject closes both the chain, with next_id -1, and the INSERT
            // statement, with a semicolon. Without the -1 a thread would lead on into the next
            // subject's first message.
            const bool last = m + 1 == kMessagesPerSubject;
            // The 1st, 4th, 7th message and so on of a thread get to_id -2 instead of a user; the
            // others go to a user from 1 to 100, as 1 + id % 100 cannot leave that range.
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
    // The caller's count is set here as well as used as the loop's bound, so it matches the rows
    // written.
    files = kLibraries * kFilesPerLibrary * scale;
    for (int f = 1; f <= files; ++f) {
        // Files go in statements of 1,000 rows: one opens at f = 1, 1001, 2001 and is closed below
        // at f = 1000, 2000 or at the last file. Both places must use the same batch size, or the
        // SQL breaks.
        if ((f - 1) % 1000 == 0) {
            sql << "INSERT INTO files (id, library_id, downloads, uploader_id, uploaded, size, "
                   "name, description) VALUES\n";
        }
        // The columns cycle with different periods: downloads run from 0 to 299, every 11th file
        // has uploader -1, and the upload stamp takes 700 values 1,440 apart. The size is 1000 +
        // ((f * 13) % 900000), so f = 100,000 gives 1,300,000 % 900,000 + 1000 = 401,000.
        sql << "(" << f << ", " << 1 + (f - 1) % kLibraries << ", " << f % 300 << ", "
            << (f % 11 == 0 ? -1 : 1 + f % kUsers) << ", " << 1995LL * 525949 + (f % 700) * 1440
            << ", " << 1000 + f * 13 % 900000 << ", 'FILE" << f << ".ZIP', '";
        // Every ninth file gets this short fixed description; the rest carry their number, so
        // their texts differ.
        if (f % 9 == 0) {
            sql << "???";
        } else {
            sql << "A file of the board, number " << f;
        }
        sql << "')" << (f % 1000 == 0 || f == files ? ";\n" : ",\n");
    }
    return sql.str();
}

// Gives the value for --ids: a count of 3 makes "1,2,3", and 0 makes an empty string. It relies on
// the seeds numbering their rows from 1 without gaps.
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
    // The order of the members matters: they are destroyed in reverse, so the server is stopped
    // before the directory holding its database is removed.
    kivbench::TempDir root{"kivbench-collect"};
    kivbench::ChildProgram server;
    int files = 0;
    int messages = 0;
    std::string error;

    // Builds the whole board before any timing starts. A server that does not report ready within
    // 120,000 ms leaves a text in `error` rather than throwing, and the benchmarks turn that text
    // into a skipped run.
    explicit Board(int scale) {
        const auto windir = root.Path() / "windir";
        std::filesystem::create_directories(windir);
        // No timeout notice while a long answer is read.
        kivbench::WriteFile(windir / "kiv.ini", "[KIV]\nTimeout=600000\n");
        kivbench::WriteFile(root.Path() / "seed.sql", MakeSeed(scale, files, messages));
        // Must come before the server is started, as a child process takes its environment from
        // this one at that moment.
        UseEnvironment();
        if (!server.Start(
                {kivbench::BinProgram("grail-server"), "--db", (root.Path() / "grail.db").string(),
                 "--seed", (root.Path() / "seed.sql").string(), "--part-rows",
                 std::to_string(kPartRows)},
                "ready", 120000)) {
            error = "grail-server did not start";
        }
    }

    // The environment belongs to the whole process while the boards of both sizes stay alive side
    // by side, so the last call wins. Call it again before each series of kivcoll runs, or the
    // program would be pointed at the other size's directories.
    void UseEnvironment() const {
        ::setenv("KIV_WINDIR", (root.Path() / "windir").c_str(), 1);
        ::setenv("KIV_DDE_DIR", (root.Path() / "dde").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    std::filesystem::path Output(const char* name) const { return root.Path() / name; }
};

// Each size is seeded and started on its first use and then shared by the benchmarks of that size
// and their repetitions, until the process ends. A board that failed is kept too, so later users
// see its error without waiting for another start.
Board& BoardOf(int scale) {
    static std::map<int, std::unique_ptr<Board>> boards;
    auto& board = boards[scale];
    if (!board) board = std::make_unique<Board>(scale);
    return *board;
}

// The fastest and slowest repetition of each figure, by name.
std::map<std::string, std::pair<double, double>>& Spread() {
    static std::map<std::string, std::pair<double, double>> spread;
    return spread;
}

// The first time of a name becomes both fastest and slowest; later ones only widen the pair.
// Repetitions of 1.2, 1.0 and 1.3 s leave (1.0, 1.3).
void NoteTime(const std::string& name, double seconds) {
    auto [it, added] = Spread().try_emplace(name, seconds, seconds);
    if (!added) {
        it->second.first = std::min(it->second.first, seconds);
        it->second.second = std::max(it->second.second, seconds);
    }
}

// Shared body of FileList and Conferences: picks the board by the benchmark's argument, runs
// kivcoll to its end once per iteration and reports the time measured by RunProgram. `name` is
// used for the noise table, so it should match the registered benchmark.
void RunCollection(benchmark::State& state, const char* name,
                   const std::vector<std::string>& arguments, const char* outputName, int rows) {
    Board& board = BoardOf(static_cast<int>(state.range(0)));
    if (!board.error.empty()) {
        state.SkipWithError(board.error.c_str());
        return;
    }
    // The other size's board may have set the variables since this one was built.
    board.UseEnvironment();
    // For the file list this becomes: kivcoll --collect filelist --ids 1,2,...,20 --downloads
    // --output <board>/files.txt.
    std::vector<std::string> argv{kivbench::BinProgram("kivcoll"), "--collect"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back("--output");
    argv.push_back(board.Output(outputName).string());
    int64_t peak = 0;
    double user = 0, system = 0;
    for (auto _ : state) {
        const kivbench::ProgramRun run = kivbench::RunProgram(argv);
        // A failed run ends the benchmark at once, before its time is noted, so it cannot pass for
        // a fast repetition. The counters below are then not set.
        if (run.exitCode != 0) {
            state.SkipWithError("kivcoll failed");
            return;
        }
        // The benchmarks are registered with UseManualTime, so this is the time the library
        // reports; the loop's own clock is not used.
        state.SetIterationTime(run.seconds);
        // The key, such as "FileList/2", is the same for every repetition, which is how they meet
        // in one entry of the spread.
        NoteTime(name + std::string("/") + std::to_string(state.range(0)), run.seconds);
        peak = std::max(peak, run.peakKb);
        user += run.userSeconds;
        system += run.systemSeconds;
    }
    // CPU times are averaged over the iterations, while the peak is the largest of them.
    state.counters["user_s"] = user / static_cast<double>(state.iterations());
    state.counters["sys_s"] = system / static_cast<double>(state.iterations());
    std::error_code ec;
    state.counters["peak_kb"] = static_cast<double>(peak);
    // The number of rows the seed holds for this size, worked out from the constants and not
    // counted in the output.
    state.counters["rows"] = rows;
    state.counters["output_kb"] =
        static_cast<double>(std::filesystem::file_size(board.Output(outputName), ec) / 1024);
}

void FileList(benchmark::State& state) {
    // Size 2 gives 20 x 5,000 x 2 = 200,000 rows, still from the same 20 libraries.
    const int rows = kLibraries * kFilesPerLibrary * static_cast<int>(state.range(0));
    RunCollection(state, "FileList", {"filelist", "--ids", IdList(kLibraries), "--downloads"},
                  "files.txt", rows);
}

void Conferences(benchmark::State& state) {
    const int rows = kConferences * kSubjectsPerConference * kMessagesPerSubject *
                     static_cast<int>(state.range(0));
    RunCollection(state, "Conferences", {"conferences", "--ids", IdList(kConferences)},
                  "messages.txt", rows);
}

// The file list's rows straight from SQLite, written as the same lines.
void FileList_Floor(benchmark::State& state) {
    // The same board as FileList of this size, hence the same database file; it is opened
    // read-only beside the running server.
    Board& board = BoardOf(static_cast<int>(state.range(0)));
    if (!board.error.empty()) {
        state.SkipWithError(board.error.c_str());
        return;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((board.root.Path() / "grail.db").c_str(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
        // SQLite normally hands back a handle even when opening fails, and it must be closed all
        // the same.
        sqlite3_close(db);
        state.SkipWithError("cannot open the board");
        return;
    }
    sqlite3_stmt* statement = nullptr;
    const char* sql =
        "SELECT name, size, uploaded, downloads FROM files WHERE library_id = ?1 ORDER BY id";
    // Prepared once outside the timed loop, then bound anew for each library.
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    const std::string target = board.Output("floor.txt").string();
    // The temporary file lies in the same directory as the target, so the rename stays within one
    // file system and replaces the target in one step.
    const std::string temporary = target + ".tmp";
    for (auto _ : state) {
        // The clock covers opening the file, the queries, formatting, fsync and the rename, but
        // not opening the database.
        const auto start = std::chrono::steady_clock::now();
        std::FILE* out = std::fopen(temporary.c_str(), "w");
        if (out == nullptr) {
            state.SkipWithError("cannot write the floor's file");
            // Leaves by break and not return, so that the statement and the connection are still
            // released after the loop.
            break;
        }
        for (int library = 1; library <= kLibraries; ++library) {
            sqlite3_bind_int(statement, 1, library);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                // The text belongs to SQLite and holds only until the next step or reset, so the
                // line is printed before the loop goes on.
                const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                const grail::StampDate date = grail::DecodeTimeStamp(
                    static_cast<uint32_t>(sqlite3_column_int64(statement, 2)));
                char dateText[16];
                // The month is not padded and the year keeps two digits: 4 July 1995 becomes
                // "7-04-95".
                std::snprintf(dateText, sizeof dateText, "%d-%02d-%02d", date.month, date.day,
                              static_cast<int>(date.year % 100));
                // The name is both padded and cut to 12 characters: FILE1.ZIP gets three leading
                // spaces, FILE10000.ZIP becomes FILE10000.ZI.
                std::fprintf(out, "%12.12s\t%8ld\t%10s\t%4d\t\n", name,
                             static_cast<long>(sqlite3_column_int64(statement, 1)), dateText,
                             sqlite3_column_int(statement, 3));
            }
            // A statement that has been stepped must be reset before a new value can be bound to
            // it for the next library.
            sqlite3_reset(statement);
        }
        // The order counts: fflush hands the stdio buffer to the kernel, and only then can fsync
        // put all of it on disk. If the flush fails, fsync is not tried, but the file is closed
        // either way.
        const bool written = std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0;
        std::fclose(out);
        if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
            state.SkipWithError("the floor's file was not written");
            break;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        NoteTime("FileList_Floor/" + std::to_string(state.range(0)), seconds);
    }
    // The statement goes first, as sqlite3_close refuses a connection that still has statements.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// One conference, one subject, one thread of `messages` messages.
std::string ThreadSeed(int messages) {
    // Here SQLite generates the messages with a recursive query, so the seed file stays about the
    // same size for 1,000 messages as for 32,000.
    std::ostringstream sql;
    sql << "INSERT INTO users (id, first_name, middle_name, last_name, alias, city) VALUES\n";
    for (int u = 1; u <= kUsers; ++u) {
        sql << "(" << u << ", 'FIRST" << u << "', '', 'LAST" << u << "', 'user" << u
            << "', 'Bergen')" << (u < kUsers ? ",\n" : ";\n");
    }
    // x counts from 1 to `messages` and serves as id, so each row points to x + 1 and the last one
    // holds -1. For 1,000 messages, row 999 leads to 1000 and row 1000 ends the thread.
    sql << "INSERT INTO conferences (id, name) VALUES (1, 'Conference 1');\n"
           "INSERT INTO subjects (id, conference_id, name) VALUES (1, 1, 'The long thread');\n"
           "INSERT INTO messages (id, subject_id, written, next_id, to_id, from_id, title, body) "
           "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < "
        << messages << ") SELECT x, 1, x * 10, CASE WHEN x = " << messages
        << " THEN -1 ELSE x + 1 END, CASE WHEN x % 3 = 0 THEN -2 ELSE 1 + x % " << kUsers
        << " END, 1 + (x * 7) % " << kUsers
        << ", 'Re: the long thread', 'Message ' || x || ' of the thread, a few lines of text as "
           "callers write them.' || char(10) || 'Second line of the message.' FROM n;\n";
    return sql.str();
}

// Set up like Board, with the same rule for its members: the server must be declared after the
// directory so that it stops first.
struct ThreadBoard {
    kivbench::TempDir root{"kivbench-thread"};
    kivbench::ChildProgram server;
    std::string error;

    explicit ThreadBoard(int messages) {
        const auto windir = root.Path() / "windir";
        std::filesystem::create_directories(windir);
        kivbench::WriteFile(windir / "kiv.ini", "[KIV]\nTimeout=600000\n");
        kivbench::WriteFile(root.Path() / "seed.sql", ThreadSeed(messages));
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
};

// Keep these equal to the arguments Thread is registered with, and ascending: the closing table
// walks them in this order, compares each with the one before and judges the goal on the last.
constexpr int kThreadSizes[] = {1000, 2000, 4000, 8000, 16000, 32000};

void Thread(benchmark::State& state) {
    const int messages = static_cast<int>(state.range(0));
    // One board at a time: the one before is stopped when the size changes.
    static std::unique_ptr<ThreadBoard> board;
    static int boardMessages = 0;
    // Repetitions of one size share a board. The size is remembered even when the server did not
    // start, so the remaining repetitions skip at once instead of waiting again.
    if (!board || boardMessages != messages) {
        // Without this reset the new board would be built before the old one is released, and two
        // servers would run at the same time.
        board.reset();
        board = std::make_unique<ThreadBoard>(messages);
        boardMessages = messages;
    }
    if (!board->error.empty()) {
        state.SkipWithError(board->error.c_str());
        return;
    }
    board->UseEnvironment();
    const std::vector<std::string> argv{kivbench::BinProgram("kivcoll"),
                                        "--collect",
                                        "conferences",
                                        "--ids",
                                        "1",
                                        "--output",
                                        (board->root.Path() / "thread.txt").string()};
    int64_t peak = 0;
    for (auto _ : state) {
        const kivbench::ProgramRun run = kivbench::RunProgram(argv);
        if (run.exitCode != 0) {
            state.SkipWithError("kivcoll failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        // PrintThreadAndNoise looks the times up by exactly this form of name, such as
        // "Thread/4000".
        NoteTime("Thread/" + std::to_string(messages), run.seconds);
        peak = std::max(peak, run.peakKb);
    }
    state.counters["peak_kb"] = static_cast<double>(peak);
    state.counters["messages"] = messages;
}

// The doubling table of the thread and the noise of every figure.
void PrintThreadAndNoise() {
    const auto& spread = Spread();
    std::printf("\none thread, per doubling                time      per doubling   goal\n");
    // Zero means that no size has been printed yet.
    double before = 0;
    int beforeMessages = 0;
    for (int messages : kThreadSizes) {
        const auto it = spread.find("Thread/" + std::to_string(messages));
        // Sizes that were filtered out or failed have no entry and are left out of the table.
        if (it == spread.end()) continue;
        const double time = it->second.first;
        // A ratio is shown only for a true doubling. If 4000 is missing, 8000 follows 2000 and
        // gets a dash instead of a misleading factor near 4.
        if (before > 0 && messages == 2 * beforeMessages) {
            // Compares the fastest repetitions: 0.20 s for 1,000 messages and 0.42 s for 2,000
            // give 2.10.
            const double ratio = time / before;
            // Only the step to 32,000 is held against the goal of 2.1; the earlier ones show "-"
            // in that column.
            const bool last = messages == kThreadSizes[std::size(kThreadSizes) - 1];
            std::printf("Thread/%-5d                      %9.1f ms         %5.2f    %s\n", messages,
                        time * 1000, ratio, last ? (ratio <= 2.1 ? "2.1" : "2.1  MISSED") : "-");
        } else {
            std::printf("Thread/%-5d                      %9.1f ms             -      -\n",
                        messages, time * 1000);
        }
        before = time;
        beforeMessages = messages;
    }
    std::printf("\nnoise: the slowest repetition above the fastest\n");
    for (const auto& [name, times] : spread) {
        // A fastest run of 1.0 s and a slowest of 1.3 s print as 30.0 %. A figure with a single
        // repetition shows 0.
        std::printf("%-40s %6.1f %%\n", name.c_str(), (times.second / times.first - 1) * 100);
    }
}

// One iteration is one whole run of the program, so the three repetitions give three separate
// times for the minimum and the noise.
BENCHMARK(FileList)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(kivbench::AddMinimum);
// Takes the same arguments as FileList, so each size has its own floor to be compared with.
BENCHMARK(FileList_Floor)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(kivbench::AddMinimum);
// The sizes are grouped so that each board is built once and used for its three repetitions; a
// change of size costs a new seed and server.
BENCHMARK(Thread)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(32000)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(kivbench::AddMinimum);
// Has no floor; it is judged only by size 2 against size 1.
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
    // Goals are set before Main, which prints the summary that shows them. FileList has two: at
    // most twice the time for twice the data, and at most twice its floor.
    kivbench::SetScalingGoal("FileList", 2.0);
    kivbench::SetScalingGoal("Conferences", 2.0);
    kivbench::SetGoal("FileList", 2.0);
    const int status = kivbench::Main(argc, argv);
    // Has to follow Main, since the spread is filled while the benchmarks run.
    PrintThreadAndNoise();
    return status;
}
