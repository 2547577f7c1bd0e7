/*
 * Checks the frame window and the services around it: menus and icons from registered resources,
 * the application loop, the nested wait cursor, the grey look, the string table and the placing of
 * dialogs over their frame. The fixture registers the menu and icon once, and the tests then refer
 * to them by name. Commands travel from a menu item to the client's EvCommand() and, if that
 * returns false, to the frame's own handlers. Client records what it receives, so the tests read
 * the outcome from its fields.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <vector>

#include "platform/ui/cursor.h"
#include "platform/ui/frame.h"
#include "platform/ui/hooks.h"
#include "platform/ui/look.h"
#include "platform/ui/resources.h"
#include "test_dialog.h"

using namespace kivui;

namespace {

class FrameTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        test::Prepare();
        // Each row names its popup, and rows with the same popup name are gathered under one
        // heading in order of first appearance. A null text makes a separator.
        RegisterMenu(MenuTemplate{"MAINMENU",
                                  {
                                      {"&File", "Run &Direzi", 150},
                                      {"&File", "Run &Dodoze", 151},
                                      {"&Generate", "&Filelist...", 118},
                                      {"&Generate", "Public &messages file...", 103},
                                      {"&Generate", nullptr, 0},
                                      {"&Generate", "&Private mail file...", 147},
                                      {"&?", "&About Kiv Collect", 333},
                                  }});
        // A QPixmap can be built only while a QGuiApplication exists, so this cannot move into a
        // static initialiser.
        QPixmap picture(32, 32);
        picture.fill(Qt::darkCyan);
        RegisterIcon("IKON1", QIcon(picture));
    }
};

// A client window that records its commands, as the collector's main window does.
class Client : public TWindow {
  public:
    std::vector<int> commands;
    int setups = 0;
    // The result says whether the command was taken. 999 is refused without being recorded, which
    // lets a test follow it on to the frame.
    bool EvCommand(int id, int) override {
        if (id == 999) return false;
        commands.push_back(id);
        return true;
    }

  protected:
    void SetupWindow() override { ++setups; }
};

}  // namespace

TEST_F(FrameTest, MenuFromTheTableSendsCommandsToTheClient) {
    auto* client = new Client;
    TFrameWindow frame(nullptr, "Kiv Collect Version 1.10", client);
    ASSERT_TRUE(frame.AssignMenu("MAINMENU"));
    EXPECT_TRUE(frame.SetIcon("IKON1"));
    // A failed lookup must leave the earlier icon and menu in place; the checks of windowIcon()
    // and the popups further down rely on that.
    EXPECT_FALSE(frame.SetIcon("NOICON"));
    EXPECT_FALSE(frame.AssignMenu("NOMENU"));
    ASSERT_TRUE(frame.Create());
    // Creating the frame sets up its client as well, and does so once.
    EXPECT_EQ(client->setups, 1);
    EXPECT_TRUE(client->isVisible());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Kiv Collect Version 1.10"));
    EXPECT_FALSE(frame.windowIcon().isNull());

    std::vector<QString> popups;
    for (QAction* top : frame.MenuBar()->actions()) popups.push_back(top->text());
    EXPECT_EQ(popups, (std::vector<QString>{"&File", "&Generate", "&?"}));
    const QList<QAction*> generate = frame.MenuBar()->actions()[1]->menu()->actions();
    // Three entries and one separator. It is an ASSERT because the lines below index up to 3.
    ASSERT_EQ(generate.size(), 4);
    EXPECT_TRUE(generate[2]->isSeparator());
    EXPECT_EQ(generate[3]->text(), QStringLiteral("&Private mail file..."));

    const std::filesystem::path dir = KIV_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    frame.grab().save(QString::fromStdString((dir / "ui_frame.png").string()));

    // The ids are triggered out of table order, so the recorded list shows that each item sends
    // its own id and not its position.
    for (int command : {118, 150, 333}) frame.MenuItem(command)->trigger();
    EXPECT_EQ(client->commands, (std::vector<int>{118, 150, 333}));
    // A command the client does not take goes to the frame's own table.
    int own = 0;
    frame.OnCommand(999, [&] { ++own; });
    EXPECT_TRUE(frame.SendCommand(999));
    EXPECT_EQ(own, 1);
}

TEST_F(FrameTest, ApplicationRunsUntilTheQuitMessage) {
    class App : public TApplication {
      public:
        App() : TApplication("kiv_config") {}
        Client* client = nullptr;

      protected:
        // Called from within Run(), before the loop handles messages. Both posts therefore wait in
        // the queue, and the command must still be delivered although the quit request is already
        // behind it.
        void InitMainWindow() override {
            client = new Client;
            SetMainWindow(new TFrameWindow(nullptr, "KivConfig", client));
            // The program posts its first command, then ends itself.
            client->PostCommand(123);
            PostQuitMessage(3);
        }
    };
    App app;
    // Run() returns the number given to PostQuitMessage().
    EXPECT_EQ(app.Run(), 3);
    ASSERT_NE(app.client, nullptr);
    EXPECT_EQ(app.client->commands, std::vector<int>{123});
    EXPECT_EQ(app.GetName(), "kiv_config");
    EXPECT_TRUE(app.GetMainWindow()->isVisible());
}

TEST_F(FrameTest, WaitCursorNests) {
    EXPECT_FALSE(IsWaitCursor());
    {
        // The object begins waiting when built and ends it when it goes out of scope. With the
        // explicit pair inside, the depth runs 1, 2, 1, 0, and the cursor is restored only at 0.
        WaitCursor outer;
        BeginWaitCursor();
        EXPECT_TRUE(IsWaitCursor());
        EndWaitCursor();
        EXPECT_TRUE(IsWaitCursor());
    }
    EXPECT_FALSE(IsWaitCursor());
}

TEST_F(FrameTest, ThreeDimensionalLookIsThePeriodGrey) {
    EXPECT_TRUE(Is3dLook());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    // The application style must be a proxy around Fusion, which is how details such as the
    // password character can be overridden while the rest is drawn by Fusion.
    auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_EQ(style->styleHint(QStyle::SH_LineEdit_PasswordCharacter), '*');
    EnableCustomControls(false);
    EXPECT_FALSE(CustomControlsEnabled());
    // The switch is global, so it is turned on again for the tests that follow.
    EnableCustomControls(true);
}

TEST_F(FrameTest, StringTableIsCutToTheBuffer) {
    RegisterString(29, "Kiv is measuring the DDE Timeout required...");
    char text[12];
    // Twelve bytes hold 11 characters and the terminator; the count returned leaves the terminator
    // out.
    EXPECT_EQ(LoadString(29, text, sizeof text), 11);
    EXPECT_STREQ(text, "Kiv is meas");
    // An unknown id gives 0 and also empties the buffer, so the text of the previous call does not
    // linger.
    EXPECT_EQ(LoadString(30, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

TEST_F(FrameTest, DialogsLieOverTheirFrameAtTheirTemplatePosition) {
    auto* client = new Client;
    TFrameWindow frame(nullptr, "Kiv Collect Version 1.10", client);
    ASSERT_TRUE(frame.AssignMenu("MAINMENU"));
    ASSERT_TRUE(frame.Create());
    // The default place of a frame: the work area but for a row of icons.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // frameGeometry() includes the title bar and borders, so the whole window must fit, not just
    // its contents.
    EXPECT_TRUE(area.contains(frame.frameGeometry())) << area.width() << "x" << area.height();
    EXPECT_EQ(frame.frameGeometry().topLeft(), area.topLeft());
    // Lower bounds only, as the screen size varies: on a work area of 800 by 600 the frame must be
    // wider than 720 and higher than 450.
    EXPECT_GT(frame.width(), area.width() * 9 / 10);
    EXPECT_GT(frame.height(), area.height() * 3 / 4);

    // "TESTDLG" at (30, 27) dialog units from the client's top left.
    TDialog dialog(client, "TESTDLG");
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    // Measured from the client area, which lies below the title bar and menu, not from the frame's
    // corner. At units of 7 by 13, (30, 27) is an offset of 56, 44 pixels.
    EXPECT_EQ(dialog.frameGeometry().topLeft(),
              client->mapToGlobal(QPoint(0, 0)) + dialog.MapDialogRect(30, 27, 0, 0).topLeft());
    EXPECT_TRUE(frame.frameGeometry().contains(dialog.frameGeometry()));

    // Far out to the right and down: moved back onto the work area.
    DialogTemplate far = test::TestTemplate();
    far.resourceName = "FARDLG";
    far.rect.x = 2000;
    far.rect.y = 2000;
    TDialog moved(client, far);
    ASSERT_TRUE(moved.Create());
    moved.show();
    EXPECT_TRUE(area.contains(moved.frameGeometry()));
    // The dialog is brought back by moving it, not by shrinking it to fit.
    EXPECT_EQ(moved.size(), dialog.size()) << "a dialog keeps its own size";
}
