// Grail requests through grail-server against their floors.
//
// grail-server runs on an SQLite board of its own holding 100,000 files in one
// library; the Grail client with the collector's rules talks to it over the
// real DDE transport:
//   - GrailRequest: one request for a single FILE record and its answer;
//   - GrailList: the library's 100,000 FILE rows in parts of 500, read row by
//     row as the collector reads them, each part acknowledged.
// The floors do the same work with nothing between: a raw ping-pong on a Unix
// socket pair of the frames' sizes (one acknowledgement per part for the list)
// plus the same prepared SQLite query stepped in this process. The list also
// reports how far answering raised grail-server's peak memory, beside the
// size of one part's frame.
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "bench/bench_support.h"
#include "bench/raw_exchange.h"
#include "boarddb/connection.h"
#include "boarddb/sqlite_connection.h"
#include "grail/client.h"
#include "grail/rows.h"
#include "host/grail-server/database.h"
#include "host/grail-server/vocabulary.h"
#include "platform/dde/frame.h"

namespace {

// Both items ask for the same fields, so a record has the same size in either. ID==4711 matches a
// single file, as the seed numbers them 1 to 100,000; LIBID==3 matches them all, as 3 is its only
// library.
constexpr const char* kRecordItem = "FILE 0,2,6,7,9,10,12,13,19,20 ID==4711";
constexpr const char* kListItem = "FILE 0,2,6,7,9,10,12,13,19,20 LIBID==3";
constexpr int kRows = 100000;
// Passed to the server and also used to work out the floor's frames, so the two sides agree:
// 100,000 / 500 = 200 parts.
constexpr int kPartRows = 500;

using kivbench::AckFrameSize;
using kivbench::BenchClient;
using kivbench::DataFrameSize;
using kivbench::RawPeer;
using kivbench::RequestFrameSize;

// ---- Set-up ------------------------------------------------------------------------

std::string Seed() {
    // The rows come from recursive queries that SQLite runs itself, so the seed stays a few lines
    // long. Users run from 1 to 100, and 1 + x % 100 keeps each uploader among them, apart from
    // the -1 of every 11th file.
    return "INSERT INTO users (id, first_name, middle_name, last_name, alias, city) "
           "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 100) "
           "SELECT x, 'FIRST' || x, '', 'LAST' || x, 'user' || x, 'Bergen' FROM n;\n"
           "INSERT INTO conferences (id, name) VALUES (1, 'Main board');\n"
           "INSERT INTO libraries (id, conference_id, writable, name, path) VALUES "
           "(3, 1, 1, 'Uploads', 'C:\\FILES\\UPLOADS');\n"
           "INSERT INTO files (id, library_id, downloads, uploader_id, uploaded, size, name, "
           "description) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x "
           "< " +
           std::to_string(kRows) +
           ") SELECT x, 3, x % 300, CASE WHEN x % 11 = 0 THEN -1 ELSE 1 + x % 100 END, "
           "1049419755 + (x % 700) * 1440, 1000 + x * 13 % 900000, 'FILE' || x || '.ZIP', "
           "'A file of the board, number ' || x FROM n;\n";
}

// Members are destroyed from the last to the first, so the connection and the server are gone
// before the directory is removed.
struct Setup {
    kivbench::TempDir root{"kivbench-grail"};
    kivbench::ChildProgram server;
    std::optional<BenchClient> client;
    std::unique_ptr<boarddb::Connection> direct;
    int64_t serverStartKb = 0;  // grail-server's peak once it is ready
    std::string error;

    Setup() {
        const auto windir = root.Path() / "windir";
        std::filesystem::create_directories(windir);
        // The ini file and the two variables below must be in place before the server and the
        // client start.
        kivbench::WriteFile(windir / "kiv.ini", "[KIV]\nTimeout=600000\n");
        kivbench::WriteFile(root.Path() / "seed.sql", Seed());
        ::setenv("KIV_WINDIR", windir.c_str(), 1);
        ::setenv("KIV_DDE_DIR", (root.Path() / "dde").c_str(), 1);
        const std::string db = (root.Path() / "grail.db").string();
        if (!server.Start(
                {kivbench::BinProgram("grail-server"), "--db", db, "--seed",
                 (root.Path() / "seed.sql").string(), "--part-rows", std::to_string(kPartRows)},
                "ready", 120000)) {
            error = "grail-server did not start";
            // An early return leaves `direct` null and `client` empty. The client's benchmarks
            // therefore test `error` first, and the floors learn of it through DirectQuery::Ok.
            return;
        }
        // Read after the ready line, so the memory used for seeding is already in the peak and
        // GrailList can subtract it.
        serverStartKb = kivbench::ProcessStatusKb(server.Pid(), "VmHWM:");
        auto opened = boarddb::Connect(db);
        if (!opened) {
            error = opened.error().message;
            return;
        }
        direct = std::move(*opened);
        // The client is made only now, when the environment is set and the server is ready; this
        // is why it is an optional.
        client.emplace();
        client->Open();
        if (!client->Connected()) error = "the client found no grail-server";
    }
};

// Built on the first call, before the caller's timed loop, and shared by the four benchmarks, so
// the board is seeded once.
Setup& TheSetup() {
    static Setup setup;
    return setup;
}

// The statement grail-server answers `item` with, prepared once on the
// benchmark's own connection to the same file.
class DirectQuery {
  public:
    // Uses the server's own parser and SELECT builder, so the floor follows by itself when the
    // server's query changes. Any failure leaves `statement` null, which callers must check with
    // Ok() before Run().
    DirectQuery(Setup& setup, const char* itemText) {
        const std::optional<grail_server::Item> item = grail_server::ParseItem(itemText);
        if (!item || !setup.direct) return;
        value = item->value;
        const std::string sql = grail_server::SelectOf(*item);
        // The handle is borrowed from setup.direct, so it is not closed here and the query must
        // not outlive the setup.
        db = boarddb::SqliteHandle(*setup.direct);
        if (db == nullptr || sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()),
                                                &statement, nullptr) != SQLITE_OK) {
            statement = nullptr;
        }
    }
    // Finalizing a null statement does nothing, so a failed constructor needs no special case.
    ~DirectQuery() { sqlite3_finalize(statement); }
    bool Ok() const { return statement != nullptr; }

    // Steps every row, touching each column as a record would; the rows.
    int Run() {
        // The value of the item's condition, 4711 or 3, goes in as the statement's first
        // parameter.
        sqlite3_bind_int64(statement, 1, value);
        int rows = 0;
        int64_t sum = 0;
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                // Text counts by its length and anything else by its integer value, so that each
                // column is really fetched. The sum has no other meaning; DoNotOptimize keeps the
                // compiler from dropping the work.
                if (sqlite3_column_type(statement, c) == SQLITE_TEXT) {
                    sum += sqlite3_column_bytes(statement, c);
                } else {
                    sum += sqlite3_column_int64(statement, c);
                }
            }
        }
        // Rewinds the statement so that the next Run can bind and step it again.
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(sum);
        return rows;
    }

  private:
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    int64_t value = 0;
};

// The size in bytes of one record with the fields asked for. GrailRequest checks it against the
// real answer, and the floors build their frames from it.
constexpr size_t kRecordSize = 418;

void GrailRequest(benchmark::State& state) {
    Setup& setup = TheSetup();
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    // Started after TheSetup, so the CPU time of seeding and connecting is not counted.
    kivbench::CpuTimes times(state);
    for (auto _ : state) {
        const base::Result<grail::Record> record = setup.client->Request(kRecordItem);
        // An answer of another size counts as a failure, since the floor's reply frame would no
        // longer match it.
        if (!record || record->Size() != kRecordSize) {
            state.SkipWithError("no record came");
            break;
        }
        setup.client->ReleaseAnswer();
    }
    times.Stop();
}

void GrailRequest_Floor(benchmark::State& state) {
    Setup& setup = TheSetup();
    DirectQuery query(setup, kRecordItem);
    // Sends a frame as long as the request and gets one as long as the answer, without any DDE
    // handling between.
    RawPeer peer(RequestFrameSize(kRecordItem), DataFrameSize(kRecordItem, kRecordSize));
    // Also covers a setup that failed before the direct connection was opened, as the query is
    // then not Ok.
    if (!query.Ok() || !peer.Ok()) {
        state.SkipWithError("no direct query or socket pair");
        return;
    }
    kivbench::CpuTimes times(state);
    for (auto _ : state) {
        // One round trip and one query stepped to its single row make up the floor of one request.
        if (!peer.Exchange() || query.Run() != 1) {
            state.SkipWithError("the floor's exchange failed");
            break;
        }
    }
    times.Stop();
}

void GrailList(benchmark::State& state) {
    Setup& setup = TheSetup();
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    kivbench::CpuTimes times(state);
    for (auto _ : state) {
        int rows = 0;
        uint32_t sum = 0;
        // The callback reads a byte of each row, so the rows are really touched. Both the result
        // and the count are checked: a list that ended early must not pass as a fast one.
        const bool complete = grail::ReadRowList(*setup.client, kListItem, kRecordSize,
                                                 [&](const grail::Record& row) {
                                                     ++rows;
                                                     sum += static_cast<uint8_t>(row.Data()[0]);
                                                 })
                                  .ok();
        benchmark::DoNotOptimize(sum);
        if (!complete || rows != kRows) {
            state.SkipWithError("the row list did not come whole");
            break;
        }
    }
    times.Stop();
    // A full part is a 4-byte count and 500 x 418 bytes of rows, 209,004 bytes in all, to which
    // DataFrameSize adds what the frame itself needs.
    const double partFrame =
        static_cast<double>(DataFrameSize(kListItem, 4 + kPartRows * kRecordSize));
    state.counters["part_frame_kb"] = partFrame / 1024;
    // 200 full parts; the division is exact because 500 divides 100,000.
    state.counters["answer_kb"] = partFrame * (kRows / kPartRows) / 1024;
    // What answering raised grail-server's peak above its peak when it was
    // ready (after the seed, with SQLite's cache filled).
    state.counters["server_growth_kb"] = static_cast<double>(
        kivbench::ProcessStatusKb(setup.server.Pid(), "VmHWM:") - setup.serverStartKb);
}

void GrailList_Floor(benchmark::State& state) {
    Setup& setup = TheSetup();
    DirectQuery query(setup, kListItem);
    // In the list each part is answered by an acknowledgement, so the small frame here is an Ack
    // and not a request.
    RawPeer peer(AckFrameSize(kListItem),
                 DataFrameSize(kListItem, 4 + static_cast<size_t>(kPartRows) * kRecordSize));
    if (!query.Ok() || !peer.Ok()) {
        state.SkipWithError("no direct query or socket pair");
        return;
    }
    kivbench::CpuTimes times(state);
    for (auto _ : state) {
        // The query is stepped through once for all rows, then 200 exchanges stand for the 200
        // parts. `ok` stops the loop at the first exchange that fails.
        bool ok = query.Run() == kRows;
        for (int first = 0; ok && first < kRows; first += kPartRows) ok = peer.Exchange();
        if (!ok) {
            state.SkipWithError("the floor's exchange failed");
            break;
        }
    }
    times.Stop();
}

// Real time is needed because much of the work happens in grail-server, which the CPU time of this
// process does not include.
BENCHMARK(GrailRequest)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->Apply(kivbench::AddMinimum);
BENCHMARK(GrailRequest_Floor)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->Apply(kivbench::AddMinimum);
// A list takes far longer than a single request, hence milliseconds here; its floor uses the same
// unit.
BENCHMARK(GrailList)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->Apply(kivbench::AddMinimum);
BENCHMARK(GrailList_Floor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->Apply(kivbench::AddMinimum);

}  // namespace

int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    // Lets the program run without a display but respects a platform the user has chosen. It must
    // precede QApplication, which picks its platform when constructed.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt gets a command line of its own, so the benchmark's options reach Main untouched.
    // QApplication keeps references to these, so they must live as long as it does; static storage
    // ensures that.
    static int qtArgc = 1;
    static char qtName[] = "kivbench-grail";
    static char* qtArgv[] = {qtName, nullptr};
    QApplication app(qtArgc, qtArgv);
    // Each may take at most 1.5 times as long as its floor.
    kivbench::SetGoal("GrailRequest", 1.5);
    kivbench::SetGoal("GrailList", 1.5);
    const int status = kivbench::Main(argc, argv);
    // The setup is static and outlives `app`, so the client is ended here, while the QApplication
    // still exists.
    TheSetup().client.reset();
    return status;
}
