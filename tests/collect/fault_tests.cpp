// grail-server killed in the middle of each kind of request that the three
// collections make: the collection ends with Grail's failure at once (no wait
// for the timeout, no timeout dialog), and the file of an earlier collection
// stays as it was, with no temporary file beside it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "collect/conferences.h"
#include "collect/filelist.h"
#include "collect/mail.h"
#include "collect_fixture.h"

namespace {

using namespace collecttest;
using collect::CollectResult;

// What the server was asked, one item a line, from its "request: ITEM" lines.
std::vector<std::string> Requests(const std::string& log) {
    std::vector<std::string> items;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("request: ", 0) == 0) items.push_back(line.substr(9));
    }
    return items;
}

// The kind of an item: its words up to the first digit of an id ("MESSAGE 15
// ID==7" and "MESSAGE 15 ID==8" are one kind).
std::string KindOf(const std::string& item) {
    const size_t ids = item.find("==");
    return ids == std::string::npos ? item : item.substr(0, ids);
}

class GrailKilledWhileCollecting : public CollectTest {
  protected:
    using Collection = std::function<CollectResult(TestClient&, collect::OutputFile&)>;

    // Runs the collection once with Grail answering, and returns the number
    // of the first request of each kind it made (1 for the first request).
    std::vector<int> FirstOfEachKind(const Collection& collect) {
        EXPECT_TRUE(StartServer());
        TestClient client;
        EXPECT_TRUE(client.Open());
        collect::OutputFile file;
        EXPECT_EQ(collect(client, file), CollectResult::Written);
        client.EndConversation();
        const std::vector<std::string> items = Requests(server.Output());
        server.Stop();
        std::vector<int> firsts;
        std::set<std::string> kinds;
        for (size_t i = 0; i < items.size(); ++i) {
            if (kinds.insert(KindOf(items[i])).second) firsts.push_back(static_cast<int>(i) + 1);
        }
        return firsts;
    }

    // Runs the collection with Grail killed while its request number `n`
    // waits for the answer (every answer comes 100 ms late).
    void KillDuringRequest(const Collection& collect, int n) {
        SCOPED_TRACE("killed during request " + std::to_string(n));
        ASSERT_TRUE(StartServer({"--delay-ms", "100"}));
        TestClient client;
        ASSERT_TRUE(client.Open());
        kivtest::WriteText(work / "out.kvt", "the file of yesterday\n");

        // The server logs a request when it answers it: once n - 1 are
        // answered, request n goes out and waits; it is killed 30 ms into
        // that wait.
        // The server's output of earlier runs in this test is counted out.
        const size_t earlier = Requests(server.Output(0)).size();
        QTimer watch;
        QElapsedTimer sinceAnswered;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!sinceAnswered.isValid()) {
                const size_t answered = Requests(server.Output(0)).size() - earlier;
                if (static_cast<int>(answered) >= n - 1) {
                    sinceAnswered.start();
                }
            } else if (sinceAnswered.elapsed() >= 30) {
                watch.stop();
                server.Kill();
            }
        });
        watch.start(5);
        QElapsedTimer clock;
        clock.start();
        collect::OutputFile file;
        const CollectResult result = collect(client, file);
        watch.stop();
        EXPECT_EQ(result, CollectResult::NoAnswer);
        EXPECT_EQ(Requests(server.Output(0)).size() - earlier, static_cast<size_t>(n - 1))
            << "the kill came at another request";
        // A wait for the timeout (20 s) would show here.
        EXPECT_LT(clock.elapsed(), n * 100 + 3000);
        EXPECT_EQ(notices, 0);
        EXPECT_EQ(kivtest::ReadText(work / "out.kvt"), "the file of yesterday\n");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work), {}), 1)
            << "no temporary file is left";
        client.EndConversation();
        server.Stop();
    }

    void KillDuringEveryKind(const Collection& collect) {
        const std::vector<int> firsts = FirstOfEachKind(collect);
        ASSERT_GE(firsts.size(), 2u);
        // The answered run is gone; every killed run starts from the old file.
        std::filesystem::remove(work / "out.kvt");
        WriteIni("[KIV]\nTimeOut=20000\n");
        grail::SetTimeoutNoticeFactory([this](kivui::TWindow*, const char*) {
            ++notices;
            return std::make_unique<grail::TimeoutNotice>();
        });
        for (int n : firsts) KillDuringRequest(collect, n);
    }

    collect::Progress quiet;
    int notices = 0;
};

TEST_F(GrailKilledWhileCollecting, ConferenceMessages) {
    KillDuringEveryKind([this](TestClient& client, collect::OutputFile& file) {
        collect::ConferenceCollection collection;
        if (!collection.Fill(client, quiet)) return CollectResult::NoAnswer;
        return collection.Collect(client, {collection.IndexOf(1), collection.IndexOf(3)}, "out.kvt",
                                  quiet, file);
    });
}

TEST_F(GrailKilledWhileCollecting, FileList) {
    KillDuringEveryKind([this](TestClient& client, collect::OutputFile& file) {
        collect::FileListOptions options;
        options.flags = collect::kShowUploaders | collect::kShowDownloads;
        return collect::GenerateFileList(client, "out.kvt", options, {1, 2}, quiet, file,
                                         [](const std::string&) {});
    });
}

TEST_F(GrailKilledWhileCollecting, PrivateMail) {
    KillDuringEveryKind([this](TestClient& client, collect::OutputFile& file) {
        collect::MailCollection users;
        if (!users.FillUsers(client, quiet)) return CollectResult::NoAnswer;
        return collect::MailCollection::Collect(client, 3, collect::MailMode::From, "out.kvt",
                                                quiet, file);
    });
}

}  // namespace
