// The Grail transport against raw Unix sockets.
//
// The Grail client of grail/ with the collector's rules talks to
// kivbench-dde-server over the real DDE transport, in another process as Grail
// is. The server answers from answers made in advance, so the figures are those
// of the transport and the client:
//   - RoundTrip: one request for a single FILE record (418 bytes) and its answer,
//     then the answer released;
//   - Bulk: a row list of 100,000 FILE rows of 418 bytes in parts of 500 rows,
//     read row by row as the collector reads it, each part acknowledged;
//   - BulkNetwork: the same over network DDE to 127.0.0.1 on plain TCP, for
//     reference (the floors are those of the local socket);
//   - BulkOneCpu: Bulk with both processes on the processor the benchmark runs
//     on, and its floor likewise. Waking a process on another processor is
//     dear in a virtual machine (tens of microseconds, and varying with what
//     the host does), and Bulk wakes a process twice a part; on one processor
//     the figure is the work of the two ends themselves.
// The floors are a child process on a Unix socket pair: a ping-pong of the same
// request and answer sizes (the frames' bytes), and the same parts raw, each
// sent only when the one before was acknowledged, as the conversation's
// protocol has it. BulkStreamRaw is a reference beside them: the same bytes
// streamed without the acknowledgements the protocol asks for.
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/raw_exchange.h"
#include "grail/client.h"
#include "grail/rows.h"
#include "platform/dde/frame.h"

namespace {

constexpr const char* kRecordItem = "FILE 0,2,6,7,9,10,12,13,19,20 ID==4711";
constexpr const char* kListItem = "FILE 0,2,6,7,9,10,12,13,19,20 LIBID==3";
constexpr int kRows = 100000;
constexpr int kPartRows = 500;
constexpr int kRowSize = 418;

using kivbench::BenchClient;
using kivbench::DataFrameSize;
using kivbench::RawPeer;
using kivbench::RequestFrameSize;

size_t ListBytes() {
    size_t total = 0;
    for (int first = 0; first < kRows; first += kPartRows) {
        const int rows = std::min(kPartRows, kRows - first);
        total += DataFrameSize(kListItem, 4 + static_cast<size_t>(rows) * kRowSize);
    }
    return total;
}

// ---- Set-up ---------------------------------------------------------------------

// A TCP port nobody listens on now, for the server's network DDE.
uint16_t FreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

struct Setup {
    kivbench::TempDir root{"kivbench-transport"};
    kivbench::ChildProgram server;
    std::optional<BenchClient> client;
    std::optional<BenchClient> networkClient;
    std::string error;
    std::string networkError;

    Setup() {
        const uint16_t port = FreePort();
        const auto windir = root.Path() / "windir";
        std::filesystem::create_directories(windir);
        // No timeout dialog while the benchmark waits.
        kivbench::WriteFile(windir / "kiv.ini", "[KIV]\nTimeout=600000\n");
        ::setenv("KIV_WINDIR", windir.c_str(), 1);
        ::setenv("KIV_DDE_DIR", (root.Path() / "dde").c_str(), 1);
        if (!server.Start(
                {kivbench::BinProgram("kivbench-dde-server"), "--rows", std::to_string(kRows),
                 "--part-rows", std::to_string(kPartRows), "--row-size", std::to_string(kRowSize),
                 "--netdde-port", std::to_string(port)},
                "ready", 10000)) {
            error = "kivbench-dde-server did not start";
            return;
        }
        client.emplace();
        client->Open();
        if (!client->Connected()) error = "the client found no server";
        // The second client reaches the same server as network DDE.
        ::setenv("KIV_NETDDE_INSECURE", "1", 1);
        ::setenv("KIV_NETDDE_PORT", std::to_string(port).c_str(), 1);
        kivbench::WriteFile(windir / "kiv.ini", "[KIV]\nTimeout=600000\nNetDDE=127.0.0.1\n");
        networkClient.emplace();
        networkClient->Open();
        if (!networkClient->Connected()) networkError = "the client found no network DDE server";
        kivbench::WriteFile(windir / "kiv.ini", "[KIV]\nTimeout=600000\n");
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

void RoundTrip(benchmark::State& state) {
    Setup& setup = TheSetup();
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    BenchClient& client = *setup.client;
    kivbench::CpuTimes times(state);
    for (auto _ : state) {
        const base::Result<grail::Record> record = client.Request(kRecordItem);
        if (!record || record->Size() != kRowSize) {
            state.SkipWithError("no record came");
            break;
        }
        client.ReleaseAnswer();
    }
    times.Stop();
    state.counters["request_bytes"] = static_cast<double>(RequestFrameSize(kRecordItem));
    state.counters["answer_bytes"] = static_cast<double>(DataFrameSize(kRecordItem, kRowSize));
}

void RoundTrip_Floor(benchmark::State& state) {
    RawPeer peer(RequestFrameSize(kRecordItem), DataFrameSize(kRecordItem, kRowSize));
    if (!peer.Ok()) {
        state.SkipWithError("no socket pair");
        return;
    }
    kivbench::CpuTimes times(state);
    for (auto _ : state) {
        if (!peer.Exchange()) {
            state.SkipWithError("the raw peer went away");
            break;
        }
    }
    times.Stop();
}

// Puts this process and `others` on the processor this process runs on, and
// back where they were when it goes.
class OneCpu {
  public:
    explicit OneCpu(std::vector<pid_t> others) : pids_(std::move(others)) {
        pids_.insert(pids_.begin(), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(static_cast<unsigned>(std::max(0, ::sched_getcpu())), &one);
        for (pid_t pid : pids_) {
            cpu_set_t before;
            CPU_ZERO(&before);
            ::sched_getaffinity(pid, sizeof before, &before);
            saved_.push_back(before);
            ::sched_setaffinity(pid, sizeof one, &one);
        }
    }
    ~OneCpu() {
        for (size_t i = 0; i < pids_.size(); ++i) {
            ::sched_setaffinity(pids_[i], sizeof saved_[i], &saved_[i]);
        }
    }
    OneCpu(const OneCpu&) = delete;
    OneCpu& operator=(const OneCpu&) = delete;

  private:
    std::vector<pid_t> pids_;
    std::vector<cpu_set_t> saved_;
};

// The row list through `client`, unless the set-up could not make it
// (`error` says why).
void ReadList(benchmark::State& state, std::optional<BenchClient>& client,
              const std::string& error) {
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    kivbench::CpuTimes times(state);
    for (auto _ : state) {
        int rows = 0;
        uint32_t sum = 0;
        const bool complete =
            grail::ReadRowList(*client, kListItem, kRowSize, [&](const grail::Record& row) {
                ++rows;
                sum += static_cast<uint8_t>(row.Data()[0]);
            }).ok();
        benchmark::DoNotOptimize(sum);
        if (!complete || rows != kRows) {
            state.SkipWithError("the row list did not come whole");
            break;
        }
    }
    times.Stop();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(ListBytes()));
}

void Bulk(benchmark::State& state) {
    Setup& setup = TheSetup();
    ReadList(state, setup.client, setup.error);
}

void BulkNetwork(benchmark::State& state) {
    Setup& setup = TheSetup();
    ReadList(state, setup.networkClient, setup.error + setup.networkError);
}

void BulkStreamRaw(benchmark::State& state) {
    RawPeer peer(1, ListBytes());
    if (!peer.Ok()) {
        state.SkipWithError("no socket pair");
        return;
    }
    std::string block(256 * 1024, '\0');
    kivbench::CpuTimes times(state);
    for (auto _ : state) {
        if (!peer.Transfer(block)) {
            state.SkipWithError("the raw peer went away");
            break;
        }
    }
    times.Stop();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(ListBytes()));
}

void BulkOneCpu(benchmark::State& state) {
    Setup& setup = TheSetup();
    OneCpu pinned({setup.server.Pid()});
    ReadList(state, setup.client, setup.error);
}

// The parts raw, each asked for with a small acknowledgement as in the protocol.
void TransferParts(benchmark::State& state, bool oneCpu) {
    const size_t part = DataFrameSize(kListItem, 4 + static_cast<size_t>(kPartRows) * kRowSize);
    const size_t ack = 8 + std::strlen(kListItem);
    RawPeer peer(ack, part);
    if (!peer.Ok()) {
        state.SkipWithError("no socket pair");
        return;
    }
    std::optional<OneCpu> pinned;
    if (oneCpu) pinned.emplace(std::vector<pid_t>{peer.Pid()});
    std::string block(256 * 1024, '\0');
    kivbench::CpuTimes times(state);
    for (auto _ : state) {
        for (int first = 0; first < kRows; first += kPartRows) {
            if (!peer.Transfer(block)) {
                state.SkipWithError("the raw peer went away");
                return;
            }
        }
    }
    times.Stop();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(ListBytes()));
}

void Bulk_Floor(benchmark::State& state) { TransferParts(state, false); }
void BulkOneCpu_Floor(benchmark::State& state) { TransferParts(state, true); }

BENCHMARK(RoundTrip)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->Apply(kivbench::AddMinimum);
BENCHMARK(RoundTrip_Floor)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->Apply(kivbench::AddMinimum);
BENCHMARK(Bulk)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->Apply(kivbench::AddMinimum);
BENCHMARK(Bulk_Floor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->Apply(kivbench::AddMinimum);
BENCHMARK(BulkOneCpu)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->Apply(kivbench::AddMinimum);
BENCHMARK(BulkOneCpu_Floor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->Apply(kivbench::AddMinimum);
BENCHMARK(BulkNetwork)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->Apply(kivbench::AddMinimum);
BENCHMARK(BulkStreamRaw)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->Apply(kivbench::AddMinimum);

}  // namespace

int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt gets no arguments of the benchmark's.
    static int qtArgc = 1;
    static char qtName[] = "kivbench-transport";
    static char* qtArgv[] = {qtName, nullptr};
    QApplication app(qtArgc, qtArgv);
    kivbench::SetGoal("RoundTrip", 2.0);
    kivbench::SetGoal("Bulk", 1.5);
    kivbench::SetGoal("BulkOneCpu", 1.5);
    const int status = kivbench::Main(argc, argv);
    TheSetup().client.reset();
    TheSetup().networkClient.reset();
    return status;
}
