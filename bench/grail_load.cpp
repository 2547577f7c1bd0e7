// grail-server under load: 10, 50 and 200 conversations at once against one
// server, each asking small requests (one FILE record by its ID) with a
// 5,000-row list now and then, every part acknowledged as the protocol asks.
//
// Each conversation is a thread speaking the frames over its own Unix socket,
// so the clients cost the server nothing but their requests. Every answer is
// checked: a record carries the ID and the name asked for, a list comes whole,
// in order. For each load the table gives the requests answered per second,
// the p50 and p99 latency of the small requests, grail-server's peak memory
// beside the conversations times one part's frame, and whether every answer
// was right. Goals: the small requests' p99 under 10x their p50 at 200
// conversations while the lists stream; the peak bounded by the number of
// conversations times a few parts, not by the size of the answers.
//
//   kivbench-grail-load [SECONDS per load, default 3]
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/endian.h"
#include "bench/bench_support.h"
#include "grail/items.h"
#include "platform/dde/address.h"
#include "platform/dde/frame.h"

namespace {

using Clock = std::chrono::steady_clock;
using win::dde::Frame;
using win::dde::FrameKind;

constexpr int kFiles = 5000;
constexpr int kPartRows = 50;
// One list in this many requests.
constexpr int kListEvery = 20;
// The collector's file row.
constexpr char kColumns[] = "FILE 0,2,6,7,9,10,12,13,19,20";
constexpr uint32_t kRecordSize = grail::FileRow::kSize;
constexpr uint32_t kNameOffset = grail::FileRow::kName;
// SQLite's page cache (its default), which fills once whatever the load.
constexpr int64_t kSqliteCacheKb = 2048;
constexpr uint16_t kAck = 0x8000;
constexpr uint16_t kAckReq = 0x8000;

// One conversation over a blocking Unix socket.
class Conversation {
  public:
    explicit Conversation(const std::string& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Conversation() { ::close(fd_); }

    bool Send(const Frame& frame) {
        const base::Result<std::string> bytes = win::dde::EncodeFrame(frame);
        if (!bytes) return false;
        size_t sent = 0;
        while (sent < bytes->size()) {
            const ssize_t n = ::send(fd_, bytes->data() + sent, bytes->size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    std::optional<Frame> Read() {
        for (;;) {
            base::Result<std::optional<Frame>> next = reader_.Next();
            if (!next) return std::nullopt;
            if (next->has_value()) return std::move(**next);
            pollfd wait{fd_, POLLIN, 0};
            if (::poll(&wait, 1, 30000) <= 0) return std::nullopt;
            const ssize_t got = ::read(fd_, reader_.Space(262144), 262144);
            if (got <= 0) return std::nullopt;
            reader_.Commit(static_cast<size_t>(got));
        }
    }
    bool Initiate() {
        Frame initiate;
        initiate.kind = FrameKind::Initiate;
        initiate.application = "GRAIL";
        initiate.topic = "GRAIL";
        if (!ok_ || !Send(initiate)) return false;
        const std::optional<Frame> ack = Read();
        return ack && ack->kind == FrameKind::Ack && (ack->status & kAck) != 0;
    }
    // One record by its ID: right when it carries that ID and its name.
    bool AskOne(int id) {
        Frame request;
        request.kind = FrameKind::Request;
        request.format = "Grail";
        request.item = std::string(kColumns) + " ID==" + std::to_string(id);
        if (!Send(request)) return false;
        const std::optional<Frame> answer = Read();
        if (!answer || answer->kind != FrameKind::Data || answer->data.size() != kRecordSize)
            return false;
        const std::string name = "FILE" + std::to_string(id) + ".ZIP";
        return base::ReadLE32(answer->data.data()) == static_cast<uint32_t>(id) &&
               std::strcmp(answer->data.data() + kNameOffset, name.c_str()) == 0;
    }
    // The whole list, part by part: right when every file comes once, in order.
    bool AskList() {
        Frame request;
        request.kind = FrameKind::Request;
        request.format = "Grail";
        request.item = std::string(kColumns) + " LIBID==1";
        if (!Send(request)) return false;
        int next = 1;
        for (;;) {
            const std::optional<Frame> part = Read();
            if (!part || part->kind != FrameKind::Data || part->data.size() < 4) return false;
            const uint32_t rows = base::ReadLE32(part->data.data());
            if (part->data.size() != 4 + rows * kRecordSize) return false;
            for (uint32_t r = 0; r < rows; ++r) {
                const char* row = part->data.data() + 4 + r * kRecordSize;
                if (base::ReadLE32(row) != static_cast<uint32_t>(next++)) return false;
            }
            if ((part->flags & kAckReq) == 0) break;
            Frame ack;
            ack.kind = FrameKind::Ack;
            ack.ackOf = win::dde::AckOf::Item;
            ack.status = kAck;
            ack.item = request.item;
            if (!Send(ack)) return false;
        }
        return next == kFiles + 1;
    }

  private:
    int fd_ = -1;
    bool ok_ = false;
    win::dde::FrameReader reader_;
};

struct LoadResult {
    int conversations = 0;
    double seconds = 0;
    long requests = 0;  // small ones and lists
    long lists = 0;
    double p50Us = 0, p99Us = 0;
    bool allRight = true;
};

LoadResult RunLoad(const std::string& socketPath, int conversations, double seconds) {
    LoadResult result;
    result.conversations = conversations;
    std::atomic<bool> stop{false};
    std::atomic<bool> wrong{false};
    std::atomic<int> ready{0};
    std::vector<std::vector<double>> latencies(conversations);
    std::vector<long> requests(conversations, 0), lists(conversations, 0);
    std::vector<std::thread> threads;
    for (int c = 0; c < conversations; ++c) {
        threads.emplace_back([&, c] {
            Conversation conversation(socketPath);
            if (!conversation.Initiate()) {
                wrong = true;
                ++ready;
                return;
            }
            ++ready;
            while (ready.load() < conversations) std::this_thread::yield();
            // Each conversation starts its lists at a place of its own, so
            // that lists stream all the time.
            unsigned id = static_cast<unsigned>(c) * 7919u;
            for (long n = c; !stop.load(); ++n) {
                if (n % kListEvery == 0) {
                    if (!conversation.AskList()) wrong = true;
                    ++lists[c];
                } else {
                    id = id * 1103515245u + 12345u;
                    const int file = 1 + static_cast<int>((id >> 8) % kFiles);
                    const Clock::time_point asked = Clock::now();
                    if (!conversation.AskOne(file)) wrong = true;
                    latencies[c].push_back(
                        std::chrono::duration<double, std::micro>(Clock::now() - asked).count());
                }
                ++requests[c];
                if (wrong.load()) break;
            }
        });
    }
    while (ready.load() < conversations) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const Clock::time_point started = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread& thread : threads) thread.join();
    result.seconds = std::chrono::duration<double>(Clock::now() - started).count();

    std::vector<double> all;
    for (int c = 0; c < conversations; ++c) {
        all.insert(all.end(), latencies[c].begin(), latencies[c].end());
        result.requests += requests[c];
        result.lists += lists[c];
    }
    std::sort(all.begin(), all.end());
    if (!all.empty()) {
        result.p50Us = all[all.size() / 2];
        result.p99Us = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    result.allRight = !wrong.load() && !all.empty();
    return result;
}

std::string Seed() {
    return "INSERT INTO users (id, first_name, middle_name, last_name, alias, city) "
           "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 100) "
           "SELECT x, 'FIRST' || x, '', 'LAST' || x, 'user' || x, 'Bergen' FROM n;\n"
           "INSERT INTO conferences (id, name) VALUES (1, 'Main board');\n"
           "INSERT INTO libraries (id, conference_id, writable, name, path) VALUES "
           "(1, 1, 1, 'Uploads', 'C:\\FILES\\UPLOADS');\n"
           "INSERT INTO files (id, library_id, downloads, uploader_id, uploaded, size, name, "
           "description) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x "
           "< " +
           std::to_string(kFiles) +
           ") SELECT x, 1, x % 300, 1 + x % 100, 1049419755 + (x % 700) * 1440, "
           "1000 + x * 13 % 900000, 'FILE' || x || '.ZIP', 'A file of the board, number ' || x "
           "FROM n;\n";
}

}  // namespace

int main(int argc, char** argv) {
    // The seconds of each load; the options scripts/bench gives every
    // benchmark are no concern of this one.
    double seconds = 3.0;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-' && std::atof(argv[i]) > 0) seconds = std::atof(argv[i]);
    }
    kivbench::TempDir root{"kivbench-grail-load"};
    kivbench::WriteFile(root.Path() / "seed.sql", Seed());
    ::setenv("KIV_DDE_DIR", (root.Path() / "dde").c_str(), 1);
    kivbench::ChildProgram server;
    if (!server.Start(
            {kivbench::BinProgram("grail-server"), "--db", (root.Path() / "grail.db").string(),
             "--seed", (root.Path() / "seed.sql").string(), "--part-rows",
             std::to_string(kPartRows)},
            "ready", 120000)) {
        std::fprintf(stderr, "kivbench-grail-load: grail-server did not start\n");
        return 1;
    }
    const std::string socketPath = win::dde::LocalServicePath("GRAIL", "GRAIL").string();
    const int64_t partFrameKb = (4 + kPartRows * kRecordSize) / 1024;
    const int64_t startKb = kivbench::ProcessStatusKb(server.Pid(), "VmHWM:");

    std::printf(
        "grail-server under load: small requests with one %d-row list in %d, %.1f s "
        "each;\none part is %lld KiB, grail-server's peak at start %lld KiB\n\n",
        kFiles, kListEvery, seconds, static_cast<long long>(partFrameKb),
        static_cast<long long>(startKb));
    std::printf("%13s %10s %8s %10s %10s %9s %5s %12s %12s %8s %s\n", "conversations", "requests/s",
                "lists/s", "p50 us", "p99 us", "p99/p50", "goal", "peak+ KiB", "bound KiB",
                "answers", "");
    int status = 0;
    for (const int conversations : {10, 50, 200}) {
        const LoadResult load = RunLoad(socketPath, conversations, seconds);
        // The peak only grows: each load's figure is the peak so far.
        const int64_t peakGrowthKb = kivbench::ProcessStatusKb(server.Pid(), "VmHWM:") - startKb;
        const double ratio = load.p50Us > 0 ? load.p99Us / load.p50Us : 0;
        const bool latencyMet = conversations != 200 || ratio < 10;
        const int64_t bound = 4 * conversations * partFrameKb + kSqliteCacheKb;
        const bool memoryMet = peakGrowthKb <= bound;
        std::printf("%13d %10.0f %8.1f %10.1f %10.1f %9.2f %5s %12lld %12lld %8s %s\n",
                    conversations, load.requests / load.seconds, load.lists / load.seconds,
                    load.p50Us, load.p99Us, ratio, conversations == 200 ? "10" : "-",
                    static_cast<long long>(peakGrowthKb), static_cast<long long>(bound),
                    load.allRight ? "right" : "WRONG", latencyMet && memoryMet ? "" : "MISSED");
        if (!load.allRight) status = 1;
    }
    std::printf(
        "\npeak+ is how far the loads so far raised grail-server's peak above its "
        "peak at start;\nits bound is four parts per conversation plus SQLite's page "
        "cache (%lld KiB).\n",
        static_cast<long long>(kSqliteCacheKb));
    return status;
}
