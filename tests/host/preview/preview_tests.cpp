// The preview window as a sysop drives it, on a copy of the sample board:
// paging buttons run the screen plug-in again, F5 regenerates an edited
// template, and the plug-in's message boxes show as message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <optional>
#include <string>

#include "host/preview/preview_window.h"
#include "testing/screen_board.h"

namespace {

namespace fs = std::filesystem;

// Every test gets its own copy of the sample board under the temporary root, so a test may
// overwrite templates or the caller file without touching the source board or another test.
class Preview : public kivtest::TempWindirTest {
  protected:
    // Qt needs an application object before the first widget. QApplication keeps references to
    // argc and argv for its whole life, hence the statics. It is not deleted here, and the
    // instance check lets the suite be set up again in the same process.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "preview_tests";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) new QApplication(argc, argv);
    }

    void SetUp() override {
        TempWindirTest::SetUp();
        board = root / "board";
        fs::copy(KIV_BOARD_DIR, board, fs::copy_options::recursive);
        // The Windows directory is there already, and without overwrite_existing the copy would
        // throw on a file name present in both.
        fs::copy(fs::path(KIV_BOARD_DIR).parent_path() / "board-windows", windir,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The environment, the working directory and then the session must be in place before the
        // window is built on them; the optional members allow this order, which plain members
        // could not.
        now.emplace("KIV_NOW", "1996-05-07 16:50");
        // The plug-ins are found as the host finds them: here, in a directory
        // the sysop names, as the test program lives elsewhere.
        path.emplace("KIV_PLUGIN_PATH", KIV_BIN_DIR);
        fs::current_path(board);  // the board is the host's working directory
        session.emplace((board / "caller.ini").string());
        window.emplace(*session);
        window->show();
    }

    // Takes things down in the reverse order of SetUp: open boxes, the window, the session it was
    // built on, and last what the base class set up.
    void TearDown() override {
        // topLevelWidgets returns a list of its own, so closing a box does not disturb the loop.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget)) box->close();
        }
        window.reset();
        session.reset();
        TempWindirTest::TearDown();
    }

    // A button is found by its exact text, which is the command it stands for, parameters
    // included. Gives null when none matches, so check the result before using it.
    QPushButton* ButtonWithText(const QString& text) {
        for (QPushButton* button : window->ScreenButtons()) {
            if (button->text() == text) return button;
        }
        return nullptr;
    }

    // Searches the window's descendants, so only a box parented to the window is found. The
    // visibility test passes over a box that is closed but not yet deleted.
    QMessageBox* ShownMessageBox() {
        for (QMessageBox* box : window->findChildren<QMessageBox*>()) {
            if (box->isVisible()) return box;
        }
        return nullptr;
    }

    // These are the raw bytes of the generated screen, not Unicode, so accented letters are looked
    // for as single Latin-1 bytes.
    std::string Screen() const { return window->Page().screen; }

    fs::path board;
    std::optional<kivtest::ScopedEnv> now;
    std::optional<kivtest::ScopedEnv> path;
    std::optional<PreviewSession> session;
    std::optional<PreviewWindow> window;
};

TEST_F(Preview, NextOnTodaysCallersShowsTheNextPage) {
    window->Open("TODAY.SCR UL=1 TC=1");
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Kiv Pro 1.0 TODAY.SCR"));
    EXPECT_NE(Screen().find("Erik Lindqvist"), std::string::npos);  // the first caller
    EXPECT_NE(Screen().find("Page 1"), std::string::npos);
    // Held by value, so the first page's picture outlives the label's change to the second.
    const QPixmap firstPage = window->findChild<QLabel*>(QStringLiteral("screen"))->pixmap();
    ASSERT_FALSE(firstPage.isNull());

    // The paging buttons became calls of the plug-in: previous, next, back.
    QPushButton* next = ButtonWithText(QStringLiteral("TODAY.SCR UL=1 TC=2"));
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->isEnabled());
    // The click is delivered before mouseClick returns, so the checks below need no waiting. The
    // button is not used after this, and page 3's is looked up afresh.
    QTest::mouseClick(next, Qt::LeftButton);

    EXPECT_EQ(window->Page().parameters, "TODAY.SCR UL=1 TC=2");
    EXPECT_EQ(window->Page().outcome.result, 2);
    EXPECT_NE(Screen().find("Page 2"), std::string::npos);
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the b
    // and e of "berg" would be read as part of \xc5.
    EXPECT_NE(Screen().find("Pia \xc5"
                            "berg"),
              std::string::npos);                                 // caller 11
    EXPECT_EQ(Screen().find("Mette Jensen"), std::string::npos);  // caller 10
    EXPECT_NE(ButtonWithText(QStringLiteral("TODAY.SCR UL=1 TC=3")), nullptr);
    const QPixmap secondPage = window->findChild<QLabel*>(QStringLiteral("screen"))->pixmap();
    // Compared as images because QPixmap has no comparison of its contents.
    EXPECT_NE(secondPage.toImage(), firstPage.toImage());

    const QString log = window->findChild<QPlainTextEdit*>(QStringLiteral("log"))->toPlainText();
    // The text spans a line break, so it also checks that the status line comes directly after the
    // heading of its run.
    EXPECT_TRUE(
        log.contains(QStringLiteral("== TODAY.SCR UL=1 TC=2\nstatus: Kiv Pro 1.0 Working...")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("status: Kiv Pro 1.0 TODAY.SCR\nresult: 2")));
    EXPECT_EQ(ShownMessageBox(), nullptr);

    const fs::path shots = fs::path(KIV_BIN_DIR).parent_path() / "screenshots";
    fs::create_directories(shots);
    // Lets pending layout and painting finish before the window is grabbed. The picture is for
    // people to look at; no expectation reads it.
    QApplication::processEvents();
    window->grab().save(QString::fromStdString((shots / "preview-today.png").string()));
}

TEST_F(Preview, OnlyButtonsThatCallTheScreenPluginRun) {
    window->Open("WELCOME.SCR");
    int enabled = 0;
    // isEnabled counts as 0 or 1, so the sum is the number of buttons that can be clicked.
    for (QPushButton* button : window->ScreenButtons()) enabled += button->isEnabled();
    EXPECT_EQ(enabled, 6);
    QPushButton* logoff = ButtonWithText(QStringLiteral("LOGOFF"));
    ASSERT_NE(logoff, nullptr);
    // A button with another command is still shown, but disabled.
    EXPECT_FALSE(logoff->isEnabled());

    QTest::mouseClick(ButtonWithText(QStringLiteral("USERS.SCR")), Qt::LeftButton);
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Kiv Pro 1.0 USERS.SCR"));
    EXPECT_NE(Screen().find("Ann Berg"), std::string::npos);
}

TEST_F(Preview, MissingTemplateShowsThePluginsMessageBox) {
    window->Open("NOSUCH.SCR");
    // Open has returned with the box still up, so the box must not block; a modal exec here would
    // hang the test.
    QMessageBox* box = ShownMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Template screen error"));
    EXPECT_EQ(box->text(), QStringLiteral("The requested KivPro Template does not exist, unable "
                                          "to chain to screen."));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);  // style 0x30, the exclamation icon
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("KivPro: Error dialog"));
    EXPECT_EQ(window->Page().outcome.result, 0);
    EXPECT_TRUE(window->ScreenButtons().isEmpty());
}

TEST_F(Preview, ReloadKeyRegeneratesTheEditedTemplate) {
    window->Open("TOPLISTS.SCR");
    // Makes sure the word is not there beforehand, so finding it later proves the reload.
    EXPECT_EQ(Screen().find("Edited"), std::string::npos);
    // The sysop edits the template (here: rebuilds it from a new source)...
    kivtest::WriteText(
        root / "edited.txt",
        "screen 1\ntext font=0,0,14,0 colour=15 rect=0,0,640,20 \"Edited ^BBS.NAME^\"\n");
    kivtest::ProgramResult built = kivtest::RunProgram(
        kivtest::BinProgram("kivscr"),
        {"build", (root / "edited.txt").string(), "-o", (board / "TOPLISTS.SCR").string()});
    ASSERT_EQ(built.exitStatus, 0) << built.err;
    // ...and presses F5.
    window->activateWindow();
    // A key shortcut fires only in the active window, and activation is asynchronous, so F5 must
    // wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&*window));
    QTest::keyClick(&*window, Qt::Key_F5);
    EXPECT_EQ(window->Page().parameters, "TOPLISTS.SCR");
    // The source holds ^BBS.NAME^, so the name after "Edited" shows that the plug-in ran on the
    // new template and expanded its macro.
    EXPECT_NE(Screen().find("Edited Nordlys BBS"), std::string::npos);
}

TEST_F(Preview, FindingsPanelOutlinesTheRecordOfAClickedFinding) {
    // A template with a misspelt name in a box, and a list too low for a row.
    kivtest::WriteText(root / "broken.txt",
                       "screen 1\n"
                       "text font=0,0,14,0 colour=15 rect=40,40,400,60 \"Calls: ^USER.CALL^\"\n"
                       "text font=0,0,14,0 colour=15 rect=40,100,400,110 \"^TOPDL.NAME^\"\n");
    ASSERT_EQ(
        kivtest::RunProgram(kivtest::BinProgram("kivscr"), {"build", (root / "broken.txt").string(),
                                                            "-o", (board / "BROKEN.SCR").string()})
            .exitStatus,
        0);
    window->Open("BROKEN.SCR");
    QListWidget* panel = window->FindingsPanel();
    ASSERT_EQ(panel->count(), 2);
    EXPECT_TRUE(panel->item(0)->text().startsWith(
        QStringLiteral("record 1: error: unknown macro ^USER.CALL^")))
        << panel->item(0)->text().toStdString();
    // The list's box runs from y 100 to 110, only ten pixels high.
    EXPECT_TRUE(panel->item(1)->text().contains(QStringLiteral("writes no row")));

    const QImage plain = window->findChild<QLabel*>(QStringLiteral("screen"))->pixmap().toImage();
    // A real click on the second finding outlines the list's box, 40,100 to 400,110.
    QApplication::processEvents();
    // visualItemRect answers in the viewport's coordinates, so the click goes to the viewport and
    // not to the panel.
    const QRect second = panel->visualItemRect(panel->item(1));
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(panel->currentRow(), 1);
    const QImage outlined =
        window->findChild<QLabel*>(QStringLiteral("screen"))->pixmap().toImage();
    EXPECT_NE(outlined, plain);
    // x 220 is midway between 40 and 400 and y 100 is the box's top edge, so this pixel lies on
    // the outline.
    EXPECT_EQ(outlined.pixelColor(220, 100), QColor(255, 0, 255));
    EXPECT_EQ(outlined.pixelColor(220, 40), plain.pixelColor(220, 40));  // the first box is not

    const fs::path shots = fs::path(KIV_BIN_DIR).parent_path() / "screenshots";
    fs::create_directories(shots);
    QApplication::processEvents();
    window->grab().save(QString::fromStdString((shots / "preview-findings.png").string()));

    // A clean template says so.
    window->Open("WELCOME.SCR");
    // The panel's one row is the message itself, so its count is 1 while Findings is empty.
    ASSERT_EQ(panel->count(), 1);
    EXPECT_TRUE(window->Findings().empty());
    EXPECT_EQ(panel->item(0)->text(),
              QStringLiteral("The checker finds nothing wrong with WELCOME.SCR"));
}

TEST_F(Preview, BadCallerFileIsReportedAndNothingRuns) {
    // SetUp has already built the session on this path, so the test relies on the file being read
    // at Open.
    kivtest::WriteText(board / "caller.ini", "[caller]\nUserCalls=many\n");
    window->Open("WELCOME.SCR");
    QMessageBox* box = ShownMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QStringLiteral("UserCalls=many")))
        << box->text().toStdString();
    EXPECT_FALSE(window->Page().outcome.ran);
}

}  // namespace
