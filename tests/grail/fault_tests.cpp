// grail-server killed in the middle of each kind of request the client
// makes: the wait ends at once with no answer, the conversation counts as
// ended, and every later request ends at once too. Nothing waits for the
// timeout, and no timeout dialog is shown.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "client_fixture.h"

namespace {

using grailtest::GrailClientTest;

// The collector's build of the client, with its error hook counting.
class Client : public DDE {
  public:
    void DdeError(uint8_t code) override { errors.push_back(code); }
    void Open() {
        SetHidden(true);
        Create();
    }
    std::vector<int> errors;
};

class GrailKilled : public GrailClientTest {
  protected:
    void SetUp() override {
        GrailClientTest::SetUp();
        // A client that waited for its timeout instead of seeing the peer go
        // would take 20 seconds; the dialog it would show is counted instead.
        WriteIni("[KIV]\nTimeOut=20000\n");
        SetTimeoutNoticeFactory([this](DDE&, const char*) {
            ++notices;
            return std::make_unique<TimeoutNotice>();
        });
    }

    // Runs `step` while grail-server, which answers 400 ms late, is killed
    // 100 ms into the wait. Returns the milliseconds the step took.
    qint64 KillDuring(const std::function<void()>& step) {
        QTimer::singleShot(100, [this] { server.Kill(); });
        QElapsedTimer clock;
        clock.start();
        step();
        return clock.elapsed();
    }

    void ExpectEndedAtOnce(Client& client) {
        EXPECT_EQ(client.answer, nullptr);
        EXPECT_EQ(client.serverWindow, 0);
        EXPECT_FALSE(client.errors.empty());
        QElapsedTimer clock;
        clock.start();
        client.Request(grail::kUserList);
        EXPECT_EQ(client.answer, nullptr);
        client.EndConversation();
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(notices, 0);
    }

    int notices = 0;
};

TEST_F(GrailKilled, WhileARowListIsRequested) {
    ASSERT_TRUE(StartServer({"--delay-ms", "400"}));
    Client client;
    client.Open();
    ASSERT_NE(client.serverWindow, 0);
    EXPECT_LT(KillDuring([&] { client.Request(grail::kConferenceList); }), 3000);
    ExpectEndedAtOnce(client);
}

TEST_F(GrailKilled, WhileASingleRecordIsRequested) {
    ASSERT_TRUE(StartServer({"--delay-ms", "400"}));
    Client client;
    client.Open();
    ASSERT_NE(client.serverWindow, 0);
    char item[grail::kItemSize];
    grail::FormatItem(item, sizeof item, grail::kUserRecord, 1);
    EXPECT_LT(KillDuring([&] { client.Request(item); }), 3000);
    ExpectEndedAtOnce(client);
}

TEST_F(GrailKilled, WhileTheNextPartIsAwaited) {
    ASSERT_TRUE(StartServer({"--delay-ms", "400", "--part-rows", "1"}));
    Client client;
    client.Open();
    client.Request(grail::kUserList);
    ASSERT_NE(client.answer, nullptr);
    ASSERT_TRUE(client.moreToCome);
    EXPECT_LT(KillDuring([&] { client.NextPart(); }), 3000);
    ExpectEndedAtOnce(client);
}

TEST_F(GrailKilled, AfterThePasswordWasSent) {
    ASSERT_TRUE(StartServer({"--delay-ms", "400", "--password", "secret"}));
    Client client;
    client.Open();
    ASSERT_NE(client.serverWindow, 0);
    // The execute is not waited for; the request after it is, and ends when
    // the server goes.
    EXPECT_LT(KillDuring([&] {
                  client.Password("secret");
                  client.Request(grail::kConferenceList);
              }),
              3000);
    ExpectEndedAtOnce(client);
}

// Found by the sanitizer run: a send to a peer that has gone ends the
// conversation while the send is under way, and what followed the send wrote
// into the conversation already freed.
TEST_F(GrailKilled, JustBeforeThePasswordIsSent) {
    ASSERT_TRUE(StartServer({"--password", "secret"}));
    Client client;
    client.Open();
    ASSERT_NE(client.serverWindow, 0);
    server.Kill();
    QElapsedTimer clock;
    clock.start();
    client.Password("secret");
    client.Request(grail::kConferenceList);
    EXPECT_LT(clock.elapsed(), 3000);
    ExpectEndedAtOnce(client);
}

TEST_F(GrailKilled, BeforeTheConversationEnds) {
    ASSERT_TRUE(StartServer({"--delay-ms", "400"}));
    Client client;
    client.Open();
    ASSERT_NE(client.serverWindow, 0);
    server.Kill();
    // Ending waits for Grail's own terminate, which never comes.
    QElapsedTimer clock;
    clock.start();
    client.EndConversation();
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(client.serverWindow, 0);
}

}  // namespace
