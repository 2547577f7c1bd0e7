// The properties program's build of the Grail client against grail-server.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "grail/warning.h"
#include "platform/ui/text.h"

namespace {

using grailtest::GrailClientTest;
using grailtest::ReadRows;

using PropertiesTest = GrailClientTest;

// The Excluded Users page: a window of its own with the hidden client in it.
class PageWindow : public kivui::TWindow {
  public:
    PageWindow() : grail(this) {}
    KIVDDE grail;
};

TEST_F(PropertiesTest, HiddenClientConnectsWhenItsPageIsMade) {
    ASSERT_TRUE(StartServer());
    PageWindow page;
    EXPECT_EQ(page.grail.Window().serverWindow, 0);
    page.Create();
    DDE& client = page.grail.Window();
    EXPECT_TRUE(client.IsCreated());
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(client.isVisible());
    EXPECT_EQ(client.parentWidget(), &page);
    ASSERT_NE(client.serverWindow, 0);
    EXPECT_EQ(client.timeout, 3000u);

    client.Request(grail::kUserList);
    ASSERT_NE(client.answer, nullptr);
    const win::HGLOBAL held = client.answerHandle;
    page.grail.ReleaseAnswer();
    EXPECT_EQ(win::GlobalSize(held), 0u);
    page.grail.EndConversation();
    EXPECT_EQ(client.serverWindow, 0);
    EXPECT_TRUE(server.WaitForLines("terminate", 1));
}

TEST_F(PropertiesTest, TimeoutComesFromKivIni) {
    for (const grailtest::TimeoutCase& c : grailtest::kTimeoutCases) {
        WriteIni(c.ini);
        PageWindow page;
        page.Create();
        EXPECT_EQ(page.grail.Window().timeout, c.timeout) << c.ini;
        EXPECT_EQ(page.grail.Window().serverWindow, 0) << "no server runs";
    }
}

TEST_F(PropertiesTest, GrailPassIsReadUpTo255Characters) {
    WriteIni("[KIV]\nGrailPass=" + std::string(300, 'p') + "\n");
    EXPECT_EQ(GrailPassSetting(), std::string(255, 'p'));
}

TEST_F(PropertiesTest, RefusalIsNeverCleared) {
    ASSERT_TRUE(StartServer({"--password", "Secret"}));
    PageWindow page;
    page.grail.Create();
    DDE& client = page.grail.Window();
    client.Password("guess");
    // No dispatching after the execute here: the acknowledgement is handled
    // with the next messages.
    EXPECT_EQ(client.executePending, 1);
    for (int request = 0; request < 3; ++request) {
        client.Request(grail::kUserList);
        EXPECT_EQ(client.answer, nullptr);
        EXPECT_EQ(client.returnCode, kBadPasswordCode);
        EXPECT_TRUE(client.refused);
    }
    Idle(100);
    EXPECT_TRUE(client.refused);
    EXPECT_EQ(client.executePending, 0);
}

TEST_F(PropertiesTest, AcknowledgedPasswordLeavesExecuteOk) {
    ASSERT_TRUE(StartServer({"--password", "Secret"}));
    PageWindow page;
    page.grail.Create();
    DDE& client = page.grail.Window();
    client.Password("Secret");
    EXPECT_EQ(client.answer, nullptr);
    Idle(50);
    EXPECT_EQ(client.answer, kExecuteOk);
    EXPECT_EQ(client.AnswerSize(), 0u);
    const auto rows = ReadRows(client, grail::kUserList, grail::UserRow::kSize);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 7u);
}

// A Grail slower than the execute's hand-over: its acknowledgement arrives
// while the next request waits, and must not be taken for that answer.
TEST_F(PropertiesTest, LateExecuteAcknowledgementIsNoAnswer) {
    ASSERT_TRUE(StartServer({"--password", "Secret", "--delay-ms", "100"}));
    PageWindow page;
    page.grail.Create();
    DDE& client = page.grail.Window();
    ASSERT_NE(client.serverWindow, 0);
    kivtest::ScopedEnv sendLimit("KIV_DDE_SEND_LIMIT_MS", "0");
    client.Password("Secret");
    const auto rows = ReadRows(client, grail::kUserList, grail::UserRow::kSize);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 7u);
    EXPECT_EQ(client.executePending, 0);
}

TEST_F(PropertiesTest, PasswordThatWouldCloseTheCommandCountsAsWrong) {
    ASSERT_TRUE(StartServer());
    PageWindow page;
    page.grail.Create();
    DDE& client = page.grail.Window();
    client.Password("x)][other(1");
    EXPECT_EQ(client.executePending, 0);
    EXPECT_TRUE(client.refused);
    EXPECT_EQ(client.returnCode, kBadPasswordCode);
    EXPECT_EQ(kivtest::CountLines(server.Output(0), "execute:"), 0);
}

TEST_F(PropertiesTest, TimeoutDialogCarriesThePropertiesCaption) {
    RegisterGrailResources();
    kivui::TWindow owner;
    warning dialog(&owner, kTimeoutString);
    dialog.Create();
    EXPECT_EQ(kivui::FromQt(dialog.windowTitle()), "Kiv Pro Properties");
    char text[300];
    dialog.GetDlgItemText(kWarningTextId, text, sizeof text);
    EXPECT_STREQ(text, GrailString(kTimeoutString));
    dialog.Destroy();
}

}  // namespace
