// kivstats on a large board, on both engines: its wall time and its own
// peak memory, run as the sysop runs it, a program to its end.
//
// Boards (each seeded once, before it is measured, by SQL of its engine):
//   Kivstats_<engine>/1   50,000 callers,   500,000 calls
//   Kivstats_<engine>/2  100,000 callers, 1,000,000 calls
//   CallLog_<engine>/1   100,000 callers,   500,000 calls
//   CallLog_<engine>/2   100,000 callers, 1,000,000 calls
// with a transfer for every tenth call, a file for every fifth caller and a
// year of calls, today's included. Doubling the board should at most double
// the time; doubling the call log alone should leave the peak memory where
// it was (kivstats holds today's calls and the user list, never the log).
// PostgreSQL is a throwaway server of the benchmark's own; without the
// server's programs its benchmarks are skipped.
#include <signal.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "boarddb/schema.h"
#include "tests/testing/postgres_server.h"

namespace {

constexpr int64_t kCallers = 50000;
constexpr int64_t kCalls = 500000;

std::string Replace(std::string text, const std::string& token, const std::string& value) {
    for (size_t at; (at = text.find(token)) != std::string::npos;)
        text.replace(at, token.size(), value);
    return text;
}

// The rows of a board of `callers` and `calls`, in the SQL of `engine`: a
// sequence of numbers and the date `n` days before the statistics' day are
// spelled differently.
std::string SeedSql(boarddb::Engine engine, int64_t callers, int64_t calls) {
    const bool sqlite = engine == boarddb::Engine::Sqlite;
    const std::string numbers =
        sqlite ? "WITH RECURSIVE seq(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM seq WHERE i < "
                 "{last}) "
               : "WITH seq(i) AS (SELECT generate_series(CAST(0 AS BIGINT), {last})) ";
    const std::string dayBefore = sqlite ? "date('1997-01-15', '-' || ({n}) || ' days')"
                                         : "to_char(DATE '1997-01-15' - CAST({n} AS INTEGER), "
                                           "'YYYY-MM-DD')";
    const auto pad = [](const std::string& x) {
        return "substr(CAST(100 + " + x + " AS TEXT), 2, 2)";
    };
    const auto sequence = [&](int64_t count) {
        return Replace(numbers, "{last}", std::to_string(count - 1));
    };
    const auto day = [&](const std::string& n) { return Replace(dayBefore, "{n}", n); };
    std::string sql;
    sql +=
        "INSERT INTO users (id, first_name, last_name, alias, city, state, calls, "
        "download_bytes, download_files, upload_bytes, upload_files) " +
        sequence(callers) +
        "SELECT i + 1, 'First' || i, 'Last' || i, 'user' || i, 'City' || (i % 500), 'State', "
        "i % 997, (i * 7919) % 10000000, i % 300, (i * 104729) % 1000000, i % 50 FROM seq;\n";
    sql += "INSERT INTO files (id, library_id, downloads, uploader_id, name, description) " +
           sequence(callers / 5) + "SELECT i + 1, 1, 0, 1 + (i * 13) % " + std::to_string(callers) +
           ", 'FILE' || i || '.ZIP', 'File number ' || i FROM seq;\n";
    // The calls of a year: the minute of each call from its number, logins
    // and logouts within the hour.
    sql += "INSERT INTO calls (user_id, node, login, logout) " + sequence(calls) +
           "SELECT 1 + (i * 31) % " + std::to_string(callers) + ", 1 + i % 8, " + day("i % 365") +
           " || ' ' || " + pad("(i / 365) % 17") + " || ':' || " + pad("i % 50") + " || ':00', " +
           day("i % 365") + " || ' ' || " + pad("(i / 365) % 17") + " || ':' || " +
           pad("i % 50 + 9") + " || ':00' FROM seq;\n";
    sql +=
        "INSERT INTO transfers (user_id, library_id, file_name, bytes, direction, transferred) " +
        sequence(calls / 10) + "SELECT 1 + (i * 17) % " + std::to_string(callers) +
        ", 1, 'FILE' || ((i * 7) % " + std::to_string(callers / 5) +
        ") || '.ZIP', 1000, CASE WHEN i % 9 = 0 THEN 'up' ELSE 'down' END, " + day("i % 365") +
        " || ' 12:00:00' FROM seq;\n";
    sql += "INSERT INTO new_users (user_id, joined) " + sequence(callers) + "SELECT i + 1, " +
           day("i % 1000") + " || ' 10:00:00' FROM seq;\n";
    return sql;
}

// One board of one engine: its database and the directory kivstats writes in.
struct Board {
    kivbench::TempDir root{"kivbench-stats"};
    std::string target;
    std::string error;

    Board(boarddb::Engine engine, int64_t callers, int64_t calls) {
        std::filesystem::create_directories(root.Path() / "windir");
        std::filesystem::create_directories(root.Path() / "stats");
        kivbench::WriteFile(
            root.Path() / "windir" / "kiv.ini",
            "[PATHS]\nCamelot=" + (root.Path() / "stats").string() + "\n[KIV]\nUsageDays=31\n");
        if (engine == boarddb::Engine::Sqlite) {
            target = (root.Path() / "board.db").string();
        } else {
            kivtest::PostgresServer& server = kivtest::PostgresServer::Shared();
            if (!server.Skipped().empty()) {
                error = server.Skipped();
                return;
            }
            std::optional<std::string> database = server.CreateDatabase();
            if (!database) {
                error = "no PostgreSQL database: " + server.Error();
                return;
            }
            target = *database;
        }
        auto db = boarddb::OpenBoard(target, boarddb::Missing::Create);
        if (!db) {
            error = db.error().message;
            return;
        }
        std::fprintf(stderr, "seeding %lld callers and %lld calls on %s...\n",
                     static_cast<long long>(callers), static_cast<long long>(calls),
                     engine == boarddb::Engine::Sqlite ? "SQLite" : "PostgreSQL");
        if (auto seeded = (*db)->ExecuteScript(SeedSql(engine, callers, calls)); !seeded) {
            error = seeded.error().message;
            return;
        }
        // The planner's figures of the new rows, as a running board has them.
        (void)(*db)->ExecuteScript("ANALYZE");
    }
};

Board& BoardOf(boarddb::Engine engine, int64_t callers, int64_t calls) {
    static std::map<std::tuple<int, int64_t, int64_t>, std::unique_ptr<Board>> boards;
    auto& board = boards[{static_cast<int>(engine), callers, calls}];
    if (!board) board = std::make_unique<Board>(engine, callers, calls);
    return *board;
}

void RunKivstats(benchmark::State& state, boarddb::Engine engine, int64_t callers, int64_t calls) {
    Board& board = BoardOf(engine, callers, calls);
    if (!board.error.empty()) {
        state.SkipWithError(board.error.c_str());
        return;
    }
    ::setenv("KIV_WINDIR", (board.root.Path() / "windir").c_str(), 1);
    const std::vector<std::string> argv{kivbench::BinProgram("kivstats"), "--db", board.target,
                                        "--now", "1997-01-15 16:50"};
    int64_t peak = 0;
    double user = 0, system = 0;
    for (auto _ : state) {
        const kivbench::ProgramRun run =
            kivbench::RunProgram(argv, (board.root.Path() / "kivstats.out").string());
        if (run.exitCode != 0) {
            state.SkipWithError("kivstats failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakKb);
        user += run.userSeconds;
        system += run.systemSeconds;
    }
    state.counters["user_s"] = user / static_cast<double>(state.iterations());
    state.counters["sys_s"] = system / static_cast<double>(state.iterations());
    state.counters["peak_kb"] = static_cast<double>(peak);
    state.counters["callers"] = static_cast<double>(callers);
    state.counters["calls"] = static_cast<double>(calls);
}

void Kivstats_SQLite(benchmark::State& state) {
    RunKivstats(state, boarddb::Engine::Sqlite, kCallers * state.range(0), kCalls * state.range(0));
}
void Kivstats_PostgreSQL(benchmark::State& state) {
    RunKivstats(state, boarddb::Engine::Postgres, kCallers * state.range(0),
                kCalls * state.range(0));
}
void CallLog_SQLite(benchmark::State& state) {
    RunKivstats(state, boarddb::Engine::Sqlite, 2 * kCallers, kCalls * state.range(0));
}
void CallLog_PostgreSQL(benchmark::State& state) {
    RunKivstats(state, boarddb::Engine::Postgres, 2 * kCallers, kCalls * state.range(0));
}

#define KIV_STATS_BENCHMARK(name)       \
    BENCHMARK(name)                     \
        ->Arg(1)                        \
        ->Arg(2)                        \
        ->Iterations(1)                 \
        ->Repetitions(3)                \
        ->UseManualTime()               \
        ->Unit(benchmark::kMillisecond) \
        ->Apply(kivbench::AddMinimum)

KIV_STATS_BENCHMARK(Kivstats_SQLite);
KIV_STATS_BENCHMARK(Kivstats_PostgreSQL);
KIV_STATS_BENCHMARK(CallLog_SQLite);
KIV_STATS_BENCHMARK(CallLog_PostgreSQL);

}  // namespace

int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    for (const char* name :
         {"Kivstats_SQLite", "Kivstats_PostgreSQL", "CallLog_SQLite", "CallLog_PostgreSQL"}) {
        kivbench::SetScalingGoal(name, 2.0);
    }
    return kivbench::Main(argc, argv);
}
