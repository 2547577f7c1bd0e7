// The Grail client with the properties program's rules against grail-server:
// nobody is told of a refusal, which is never forgotten, and an execute
// returns at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "config/excluded_pages.h"
#include "config/properties_window.h"
#include "grail/timeout_dialog.h"
#include "platform/ui/text.h"

namespace {

using grailtest::GrailClientTest;
using grailtest::ReadRows;

// SetUp runs before each test, so the resource registration is repeated within one process and has
// to tolerate that.
class PropertiesTest : public GrailClientTest {
  protected:
    void SetUp() override {
        GrailClientTest::SetUp();
        RegisterKvconfigResources();
    }
};

// The client of the Excluded Users page, without the page.
class PropertiesClient : public grail::GrailClient {
  public:
    // The conversation is opened in the constructor, so a test has to start its server before it
    // declares the client. The null first argument means there is no owning page.
    PropertiesClient() : GrailClient(nullptr, PropertiesGrailPolicy()) { Open(); }
};

TEST_F(PropertiesTest, ClientConnectsWhenItsPageIsMade) {
    ASSERT_TRUE(StartServer());
    ExcludedUsersPage page(nullptr);
    // Constructing the page opens nothing. Create() makes the connection, which is why the server
    // is already running by then.
    EXPECT_FALSE(page.Grail().Connected());
    page.Create();
    grail::GrailClient& client = page.Grail();
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.Timeout(), 3000u);
    EXPECT_TRUE(server.WaitForLines("initiate: GRAIL GRAIL", 1));
    // Made again after it was destroyed, the page keeps its conversation.
    page.Destroy();
    page.Create();
    // Counted over the server's whole run: had the second Create() opened its own conversation,
    // there would be two lines.
    EXPECT_EQ(kivtest::CountLines(server.Output(50), "initiate:"), 1);

    ASSERT_TRUE(client.Request(grail::kUserList).ok());
    // The handle is noted while the answer is still held, because a size of 0 afterwards is what
    // shows that the release freed the block.
    const win::HGLOBAL held = client.HeldBlock();
    client.ReleaseAnswer();
    EXPECT_EQ(win::GlobalSize(held), 0u);
    client.EndConversation();
    EXPECT_FALSE(client.Connected());
    EXPECT_TRUE(server.WaitForLines("terminate", 1));
}

TEST_F(PropertiesTest, TimeoutComesFromKivIni) {
    // The ini is written before each page is made, since Create() reads it. The timeout must be
    // set even though the connection fails.
    for (const grailtest::TimeoutCase& c : grailtest::kTimeoutCases) {
        WriteIni(c.ini);
        ExcludedUsersPage page(nullptr);
        page.Create();
        EXPECT_EQ(page.Grail().Timeout(), c.timeout) << c.ini;
        EXPECT_FALSE(page.Grail().Connected()) << "no server runs";
    }
}

TEST_F(PropertiesTest, GrailPassIsReadUpTo255Characters) {
    // 300 characters go in and the first 255 come out: a longer password is cut, not dropped.
    WriteIni("[KIV]\nGrailPass=" + std::string(300, 'p') + "\n");
    ExcludedUsersPage page(nullptr);
    page.Create();
    EXPECT_EQ(page.Edit(IDC_PASSWORD)->GetText(), std::string(255, 'p'));
}

TEST_F(PropertiesTest, RefusalIsNeverCleared) {
    ASSERT_TRUE(StartServer({"--password", "Secret"}));
    PropertiesClient client;
    client.Password("guess");
    // No dispatching after the execute here: the acknowledgement is handled
    // with the next messages.
    EXPECT_EQ(client.LastExecute(), grail::ExecuteState::Pending);
    // Repeated because a refusal cleared by the first failed request would only show in the second
    // or third round.
    for (int request = 0; request < 3; ++request) {
        EXPECT_FALSE(client.Request(grail::kUserList).ok());
        EXPECT_EQ(client.ReturnCode(), grail::kBadPasswordCode);
        EXPECT_TRUE(client.Refused());
    }
    // Handling the waiting messages must not reset the refusal either.
    Idle(100);
    EXPECT_TRUE(client.Refused());
    EXPECT_EQ(client.LastExecute(), grail::ExecuteState::Refused);
}

TEST_F(PropertiesTest, AcknowledgedPasswordComesWithTheNextMessages) {
    ASSERT_TRUE(StartServer({"--password", "Secret"}));
    PropertiesClient client;
    client.Password("Secret");
    EXPECT_EQ(client.LastExecute(), grail::ExecuteState::Pending);
    // Password() returned without handling the acknowledgement. Running the message loop here lets
    // it in and moves the state from Pending to Acknowledged.
    Idle(50);
    EXPECT_EQ(client.LastExecute(), grail::ExecuteState::Acknowledged);
    const auto rows = ReadRows(client, grail::kUserList, grail::UserRow::kSize);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 7u);
}

// A Grail slower than the execute's hand-over: its acknowledgement arrives
// while the next request waits, and must not be taken for that answer.
TEST_F(PropertiesTest, LateExecuteAcknowledgementIsNoAnswer) {
    ASSERT_TRUE(StartServer({"--password", "Secret", "--delay-ms", "100"}));
    PropertiesClient client;
    ASSERT_TRUE(client.Connected());
    // Set only after the connection stands. With a limit of 0 ms against a server that takes 100
    // ms, the acknowledgement is still outstanding when the request starts.
    kivtest::ScopedEnv sendLimit("KIV_DDE_SEND_LIMIT_MS", "0");
    client.Password("Secret");
    const auto rows = ReadRows(client, grail::kUserList, grail::UserRow::kSize);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 7u);
    // There is no Idle() before this, so the acknowledgement must have been handled during the
    // request's own wait.
    EXPECT_EQ(client.LastExecute(), grail::ExecuteState::Acknowledged);
}

TEST_F(PropertiesTest, PasswordThatWouldCloseTheCommandCountsAsWrong) {
    ASSERT_TRUE(StartServer());
    PropertiesClient client;
    // The text holds ")]", which would end the execute command early and start a second one. The
    // server has no password set, so the refusal comes from the client itself.
    client.Password("x)][other(1");
    EXPECT_EQ(client.LastExecute(), grail::ExecuteState::None);
    EXPECT_TRUE(client.Refused());
    EXPECT_EQ(client.ReturnCode(), grail::kBadPasswordCode);
    // Together with the state None, this shows that the command never reached the server.
    EXPECT_EQ(kivtest::CountLines(server.Output(0), "execute:"), 0);
}

TEST_F(PropertiesTest, TimeoutDialogCarriesThePropertiesCaption) {
    kivui::TWindow owner;
    TimeoutDialog dialog(&owner, kTimeoutString);
    dialog.Create();
    EXPECT_EQ(kivui::FromQt(dialog.windowTitle()), "Kiv Pro Properties");
    // The buffer must hold the whole warning, or a cut text would fail the comparison.
    char text[300];
    dialog.GetDlgItemText(kWarningTextId, text, sizeof text);
    EXPECT_STREQ(text, GrailString(kTimeoutString));
    dialog.Destroy();
}

}  // namespace
