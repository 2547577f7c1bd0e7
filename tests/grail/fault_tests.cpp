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

// A client whose reports are counted; refusals are remembered.
class Client : public grail::GrailClient {
  public:
    Client() : GrailClient(nullptr, Policy(errors)) {}
    std::vector<int> errors;

  private:
    static grail::ErrorPolicy Policy(std::vector<int>& errors) {
        grail::ErrorPolicy policy;
        policy.onError = [&errors](uint8_t code) { errors.push_back(code); };
        policy.afterExecute = grail::ErrorPolicy::AfterExecute::DispatchWaitingMessages;
        return policy;
    }
};

class GrailKilled : public GrailClientTest {
  protected:
    void SetUp() override {
        GrailClientTest::SetUp();
        // A client that waited for its timeout instead of seeing the peer go
        // would take 20 seconds; the dialog it would show is counted instead.
        WriteIni("[KIV]\nTimeOut=20000\n");
        grail::SetTimeoutNoticeFactory([this](kivui::TWindow*, const char*) {
            ++notices;
            return std::make_unique<grail::TimeoutNotice>();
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

    void ExpectEndedAtOnce(Client& client, const base::Result<grail::Record>& answer) {
        EXPECT_FALSE(answer.ok());
        EXPECT_FALSE(client.Connected());
        EXPECT_FALSE(client.errors.empty());
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(client.Request(grail::kUserList).ok());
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
    ASSERT_TRUE(client.Connected());
    base::Result<grail::Record> answer = grail::Record();
    EXPECT_LT(KillDuring([&] { answer = client.Request(grail::kConferenceList); }), 3000);
    ExpectEndedAtOnce(client, answer);
}

TEST_F(GrailKilled, WhileASingleRecordIsRequested) {
    ASSERT_TRUE(StartServer({"--delay-ms", "400"}));
    Client client;
    client.Open();
    ASSERT_TRUE(client.Connected());
    char item[grail::kItemSize];
    grail::FormatItem(item, sizeof item, grail::kUserRecord, 1);
    base::Result<grail::Record> answer = grail::Record();
    EXPECT_LT(KillDuring([&] { answer = client.Request(item); }), 3000);
    ExpectEndedAtOnce(client, answer);
}

TEST_F(GrailKilled, WhileTheNextPartIsAwaited) {
    ASSERT_TRUE(StartServer({"--delay-ms", "400", "--part-rows", "1"}));
    Client client;
    client.Open();
    base::Result<grail::Record> answer = client.Request(grail::kUserList);
    ASSERT_TRUE(answer.ok());
    ASSERT_TRUE(client.MoreToCome());
    EXPECT_LT(KillDuring([&] { answer = client.NextPart(); }), 3000);
    ExpectEndedAtOnce(client, answer);
}

TEST_F(GrailKilled, AfterThePasswordWasSent) {
    ASSERT_TRUE(StartServer({"--delay-ms", "400", "--password", "secret"}));
    Client client;
    client.Open();
    ASSERT_TRUE(client.Connected());
    // The execute is not waited for; the request after it is, and ends when
    // the server goes.
    base::Result<grail::Record> answer = grail::Record();
    EXPECT_LT(KillDuring([&] {
                  client.Password("secret");
                  answer = client.Request(grail::kConferenceList);
              }),
              3000);
    ExpectEndedAtOnce(client, answer);
}

// Found by the sanitizer run: a send to a peer that has gone ends the
// conversation while the send is under way, and what followed the send wrote
// into the conversation already freed.
TEST_F(GrailKilled, JustBeforeThePasswordIsSent) {
    ASSERT_TRUE(StartServer({"--password", "secret"}));
    Client client;
    client.Open();
    ASSERT_TRUE(client.Connected());
    server.Kill();
    QElapsedTimer clock;
    clock.start();
    client.Password("secret");
    const base::Result<grail::Record> answer = client.Request(grail::kConferenceList);
    EXPECT_LT(clock.elapsed(), 3000);
    ExpectEndedAtOnce(client, answer);
}

TEST_F(GrailKilled, BeforeTheConversationEnds) {
    ASSERT_TRUE(StartServer({"--delay-ms", "400"}));
    Client client;
    client.Open();
    ASSERT_TRUE(client.Connected());
    server.Kill();
    // Ending waits for Grail's own terminate, which never comes.
    QElapsedTimer clock;
    clock.start();
    client.EndConversation();
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(client.Connected());
}

}  // namespace
