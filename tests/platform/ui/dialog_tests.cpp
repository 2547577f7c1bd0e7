/*
 * Drives the dialog layer with simulated input and checks control lookup, unit-to-pixel geometry,
 * command order, modal and modeless runs, data transfer, text encoding and number parsing. The
 * fixture calls Prepare() once, before any test builds a dialog from the "TESTDLG" resource.
 * Execute() returns only when the run is over, so a modal test first hands a ModalDriver a
 * callback; it receives the running dialog, acts on it as a user would and ends the run. What the
 * callback saw is kept in locals of the test and checked after Execute(). Modeless tests call
 * Create() and show() instead, and pump posted work themselves with processEvents().
 */
#include <gtest/gtest.h>
#include <qtestspontaneevent.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/kivui.h"
#include "test_dialog.h"

using namespace kivui;
using namespace kivui::test;

namespace {

class DialogTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { Prepare(); }
};

// Units of 8-point DejaVu Sans, worked out here from the rule itself.
BaseUnits ExpectedUnits() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(8);
    // The hinting preference can change the measured advances, so it has to agree with the font
    // the dialogs use, or the two sets of units drift apart.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return BaseUnits{(letters / 26 + 1) / 2, metrics.ascent() + metrics.descent()};
}

// Vertical units: base y / 8. Horizontal ones: base x / 4, widened by 15/14.
int PxY(int du, int base) { return (du * base + 4) / 8; }
// Both fractions are merged into one, 15 / (4 * 14) = 15 / 56, so rounding happens once. Rounding
// after each factor could end a pixel off.
int PxX(int du, int base) { return (du * base * 15 + 28) / 56; }

}  // namespace

TEST_F(DialogTest, IdsFindTheirControls) {
    // The controls exist as soon as the constructor returns, so the lookups below need neither
    // Create() nor a visible window.
    TDialog dialog(nullptr, "TESTDLG");
    ASSERT_TRUE(dialog.IsValid());
    EXPECT_NE(dialog.ListBox(kSortedList), nullptr);
    EXPECT_NE(dialog.ListBox(kPlainList), nullptr);
    EXPECT_NE(dialog.Edit(kNameEdit), nullptr);
    EXPECT_NE(dialog.RadioButton(kRadioNames), nullptr);
    EXPECT_NE(dialog.CheckBox(kCheckTotals), nullptr);
    EXPECT_NE(dialog.Item<TBorStatic>(kBorStaticId), nullptr);
    EXPECT_NE(dialog.Item<TShade>(kShadeFrameId), nullptr);
    EXPECT_NE(dialog.Item<TPicture>(kPictureId), nullptr);
    EXPECT_NE(dialog.Item<TBitmapButton>(kBitmapButtonId), nullptr);
    EXPECT_NE(dialog.Gauge(kGaugeId), nullptr);
    EXPECT_NE(dialog.Item<TGroupBox>(kGroupBoxId), nullptr);
    // This one is an ASSERT because the next line dereferences the button; the lookups above only
    // compare the pointer.
    ASSERT_NE(dialog.Button(IDOK), nullptr);
    EXPECT_TRUE(dialog.Button(IDOK)->IsDefaultButton());
    EXPECT_FALSE(dialog.Button(IDCANCEL)->IsDefaultButton());
    // Labels without an id are not found by kNoId, and unknown ids give null.
    EXPECT_EQ(dialog.GetDlgItem(kNoId), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(999), nullptr);
    // A hidden list stays hidden when the dialog shows.
    dialog.Create();
    dialog.show();
    // isVisible() is false for every child of an unshown window, so the check means something only
    // after show(), paired with a list that does appear.
    EXPECT_FALSE(dialog.ListBox(kHiddenList)->isVisible());
    EXPECT_TRUE(dialog.ListBox(kPlainList)->isVisible());
}

TEST_F(DialogTest, GeometryFollowsTheDialogUnitRule) {
    TDialog dialog(nullptr, "TESTDLG");
    const BaseUnits units = ExpectedUnits();
    // The expected units come from ExpectedUnits() and not from DialogBaseUnits(), so an error in
    // the library's rule cannot cancel itself out.
    EXPECT_EQ(dialog.Units().x, units.x);
    EXPECT_EQ(dialog.Units().y, units.y);
    // The template's size is the client area.
    EXPECT_EQ(units.x, 7) << "8 points at 96 dots per inch";
    EXPECT_EQ(units.y, 13);
    // font().family() is the name asked for, while QFontInfo tells which font Qt really resolved.
    // Both must match, since a substituted font would have other metrics and shift every size
    // below.
    EXPECT_EQ(dialog.font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(QFontInfo(dialog.font()).family(), QStringLiteral("DejaVu Sans"));
    // With units of 7 by 13, 262 by 188 dialog units come to 27538 / 56 = 491 by 2448 / 8 = 306
    // pixels.
    EXPECT_EQ(dialog.width(), PxX(262, units.x));
    EXPECT_EQ(dialog.height(), PxY(188, units.y));
    struct Case {
        int id, x, y, cx, cy;
    };
    // Position and size are each converted on their own; the size is not the difference of two
    // converted corners. The sorted list at 8, 14 with size 124, 62 thus lands at 15, 23 with size
    // 233, 101.
    const Case cases[] = {
        {kSortedList, 8, 14, 124, 62}, {kNameEdit, 8, 90, 100, 12},       {IDOK, 208, 14, 46, 14},
        {kGaugeId, 8, 174, 246, 9},    {kShadeFrameId, 113, 105, 90, 41},
    };
    for (const Case& c : cases) {
        const QRect r = dialog.GetDlgItem(c.id)->geometry();
        EXPECT_EQ(
            r, QRect(PxX(c.x, units.x), PxY(c.y, units.y), PxX(c.cx, units.x), PxY(c.cy, units.y)))
            << "control " << c.id;
    }
    // A larger font gives larger units, so the same template grows with it.
    const BaseUnits big = DialogBaseUnits(DialogFont("MS Sans Serif", 16));
    EXPECT_GT(big.x, units.x);
    EXPECT_GT(big.y, units.y);
    // 37 * 7 * 15 / 56 = 69.4, 112 * 7 * 15 / 56 = 210; 76 * 13 / 8 = 123.5.
    EXPECT_EQ(MapDialogRect(BaseUnits{7, 13}, 37, 76, 112, 20), QRect(69, 124, 210, 33));
}

TEST_F(DialogTest, PostedCommandRunsAfterThePostingHandlerReturns) {
    TDialog dialog(nullptr, "TESTDLG");
    std::vector<std::string> order;
    // The handler uses both ways to issue a command: SendCommand() runs its handler before
    // returning, while PostCommand() only queues the command for the event loop.
    dialog.OnCommand(kFindButton, [&] {
        order.push_back("click begins");
        dialog.PostCommand(444);
        dialog.SendCommand(445);
        order.push_back("click ends");
    });
    dialog.OnCommand(444, [&] { order.push_back("posted"); });
    dialog.OnCommand(445, [&] { order.push_back("sent"); });
    dialog.Create();
    dialog.show();
    QTest::mouseClick(dialog.Button(kFindButton), Qt::LeftButton);
    // Checked before events are processed: the posted command must still be waiting although the
    // click has been fully handled.
    EXPECT_EQ(order, (std::vector<std::string>{"click begins", "sent", "click ends"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<std::string>{"click begins", "sent", "click ends", "posted"}));
}

// The inner scope destroys the dialog while its command is still queued. The flag lives outside
// that scope, so a handler that ran late would be noticed.
TEST_F(DialogTest, PostedCommandToADeletedWindowIsDropped) {
    bool ran = false;
    {
        TDialog dialog(nullptr, "TESTDLG");
        dialog.OnCommand(444, [&] { ran = true; });
        dialog.PostCommand(444);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST_F(DialogTest, ModalRunReturnsItsCloseCode) {
    struct Case {
        const char* how;
        std::function<void(TDialog&)> close;
        int expected;
    };
    // Each row ends the run in a different way, and Execute() must give the matching code. A plain
    // close() counts as Cancel, and CloseWindow() passes its own number through, here 42.
    const std::vector<Case> cases = {
        {"CloseWindow", [](TDialog& d) { d.CloseWindow(42); }, 42},
        {"OK button", [](TDialog& d) { QTest::mouseClick(d.Button(IDOK), Qt::LeftButton); }, IDOK},
        {"Cancel button", [](TDialog& d) { QTest::mouseClick(d.Button(IDCANCEL), Qt::LeftButton); },
         IDCANCEL},
        {"Escape", [](TDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDCANCEL},
        {"Enter in an edit clicks the default button",
         [](TDialog& d) { QTest::keyClick(d.Edit(kNameEdit), Qt::Key_Return); }, IDOK},
        {"system menu Close", [](TDialog& d) { d.close(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        // Dialog and driver are made afresh for each row, so that no close code or recorded run
        // carries over to the next.
        TDialog dialog(nullptr, "TESTDLG");
        ModalDriver driver;
        bool visibleWhileRunning = false;
        driver.Then([&](TDialog& d) {
            // Starts out false and is set only inside the run, so a callback that never ran fails
            // the test as well.
            visibleWhileRunning = d.isVisible() && d.IsModal();
            c.close(d);
        });
        EXPECT_EQ(dialog.Execute(), c.expected) << c.how;
        EXPECT_TRUE(visibleWhileRunning) << c.how;
        EXPECT_FALSE(dialog.isVisible()) << c.how;
        // The driver lists the resource name of each dialog it saw running; exactly one entry
        // means that closing did not start another run.
        EXPECT_EQ(driver.Runs(), std::vector<std::string>{"TESTDLG"});
    }
}

TEST_F(DialogTest, MissingResourceCannotRun) {
    TDialog dialog(nullptr, "NOSUCHDLG");
    EXPECT_FALSE(dialog.IsValid());
    // -1 tells a dialog that could not start from one that was closed with IDOK or IDCANCEL.
    EXPECT_EQ(dialog.Execute(), -1);
    EXPECT_FALSE(dialog.Create());
}

// A dialog whose set-up closes it never shows, and Execute returns the code.
class ClosingDialog : public TDialog {
  public:
    using TDialog::TDialog;
    int setups = 0;

  protected:
    void SetupWindow() override {
        // The base set-up goes first, so the close request meets a window that is already set up.
        TDialog::SetupWindow();
        ++setups;
        CloseWindow(7);
    }
};

TEST_F(DialogTest, CloseDuringSetupEndsTheRunAtOnce) {
    ClosingDialog dialog(nullptr, "TESTDLG");
    // Given no callback, this driver serves only as a recorder: its empty list shows that the
    // dialog never reached the modal stage.
    ModalDriver driver;
    EXPECT_EQ(dialog.Execute(), 7);
    EXPECT_TRUE(driver.Runs().empty());
    // Each run makes the window anew, so set-up runs again.
    EXPECT_EQ(dialog.Execute(), 7);
    EXPECT_EQ(dialog.setups, 2);
}

TEST_F(DialogTest, ModalRunDisablesItsOwnerButNotOtherWindows) {
    TWindow owner;
    owner.resize(300, 200);
    owner.Create();
    // A modeless dialog owned by the same window, as the Grail client's
    // timeout dialog is: it must stay usable while the modal dialog runs.
    TDialog modeless(&owner, "TESTDLG");
    modeless.Create();
    modeless.show();
    int clicks = 0;
    modeless.OnCommand(kFindButton, [&] { ++clicks; });

    TDialog modal(&owner, "TESTDLG");
    ModalDriver driver;
    // Both flags start with the opposite of the expected value, so they pass only if the callback
    // really set them.
    bool ownerEnabled = true;
    bool modelessEnabled = false;
    driver.Then([&](TDialog& d) {
        ownerEnabled = IsWindowEnabled(&owner);
        modelessEnabled = IsWindowEnabled(&modeless);
        // Clicks from inside the modal run: an enabled state alone would not prove that the input
        // still reaches the modeless dialog's handler.
        QTest::mouseClick(modeless.Button(kFindButton), Qt::LeftButton);
        d.CloseWindow(IDOK);
    });
    EXPECT_EQ(modal.Execute(), IDOK);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(modelessEnabled);
    EXPECT_EQ(clicks, 1);
    // The owner has to be usable again by the time Execute() returns.
    EXPECT_TRUE(IsWindowEnabled(&owner));
}

TEST_F(DialogTest, DisabledWindowTakesNoClicks) {
    TDialog dialog(nullptr, "TESTDLG");
    dialog.Create();
    dialog.show();
    int clicks = 0;
    dialog.OnCommand(kFindButton, [&] { ++clicks; });
    // Disabling counts. Two calls need two EnableWindow() calls, so the count runs 2, then 1 after
    // the first enable, when clicks are still refused, then 0, when they work again.
    DisableWindow(&dialog);
    DisableWindow(&dialog);
    QTest::mouseClick(dialog.Button(kFindButton), Qt::LeftButton);
    EnableWindow(&dialog);
    QTest::mouseClick(dialog.Button(kFindButton), Qt::LeftButton);
    EXPECT_EQ(clicks, 0);  // still disabled once
    // Nor can the user close it from its title bar.
    QCloseEvent close;
    // The spontaneous flag marks an event as coming from the window system. It has to be set by
    // hand here, and the event goes straight through notify() because sendEvent() would clear the
    // flag.
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(&dialog, &close);  // as the window system delivers it
    // A new QCloseEvent starts out accepted, so a false value proves that the dialog actively
    // refused it.
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(dialog.isVisible());
    EnableWindow(&dialog);
    QTest::mouseClick(dialog.Button(kFindButton), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// The progress window of the collector: modeless, a gauge added later by id.
class CountingDialog : public TDialog {
  public:
    using TDialog::TDialog;
    int cleanups = 0;

  protected:
    // Counts calls, so the test can tell a single clean-up from none or a repeated one.
    void CleanupWindow() override { ++cleanups; }
};

TEST_F(DialogTest, ModelessDialogShowsWithVisibleStyleAndClosesByDestroying) {
    RegisterDialog(DialogTemplate{"WORKING",
                                  "Kiv Collect",
                                  {51, 68, 196, 54},
                                  {"MS Sans Serif", 8},
                                  kDsVisible,
                                  {{kBorStatic, 102, "Working...", 4, 10, 188, 19, kCenter},
                                   {kShadeLine, kNoId, nullptr, 4, 30, 188, 3}}});
    CountingDialog working(nullptr, "WORKING");
    ASSERT_TRUE(working.Create());
    // No show() was called: kDsVisible alone makes Create() bring the window up.
    EXPECT_TRUE(working.isVisible());
    EXPECT_FALSE(working.IsModal());
    working.SetDlgItemText(102, "Getting conferencedata from grail...");
    char text[64];
    working.GetDlgItemText(102, text, sizeof text);
    EXPECT_STREQ(text, "Getting conferencedata from grail...");

    // The gauge is added to a window that is already up and must appear without a show() of its
    // own. Its numbers are pixels, unlike those in a template; as dialog units at 7 by 13, the
    // position 10, 65 would become 19, 106.
    auto* gauge = new TGauge(&working, "", 998, 10, 65, 270, 15, true, 1);
    EXPECT_EQ(working.Gauge(998), gauge);
    EXPECT_TRUE(gauge->isVisible());
    EXPECT_EQ(gauge->geometry(), QRect(10, 65, 270, 15));
    // Deleting a control must also drop it from the lookup by id, or GetDlgItem() would return a
    // dangling pointer.
    delete gauge;
    EXPECT_EQ(working.GetDlgItem(998), nullptr);

    working.CloseWindow(IDOK);
    EXPECT_FALSE(working.isVisible());
    // The object itself outlives CloseWindow(), which takes down only the window, so its counter
    // can still be read.
    EXPECT_EQ(working.cleanups, 1);
}

// A window that notes when it is set up, like the Grail client's hidden window.
class NotingWindow : public TWindow {
  public:
    // Keeps a reference to the caller's log, which must therefore outlive the window.
    NotingWindow(QWidget* parent, std::vector<std::string>& log) : TWindow(parent), log_(log) {}

  protected:
    void SetupWindow() override { log_.push_back("child set up"); }

  private:
    std::vector<std::string>& log_;
};

class OwningDialog : public TDialog {
  public:
    OwningDialog(std::vector<std::string>& log) : TDialog(nullptr, "TESTDLG"), log_(log) {
        // Passing this as the parent ties the child to the dialog: it is created along with the
        // dialog, and Qt deletes it with its parent.
        client = new NotingWindow(this, log);
        // Without this mark, showing the dialog would show the child too.
        client->SetHidden(true);
    }
    NotingWindow* client;

  protected:
    void SetupWindow() override {
        TDialog::SetupWindow();
        // Logged after the base call, so the order of the entries shows that the children are
        // ready by the time the base set-up returns.
        log_.push_back("dialog set up");
    }

  private:
    std::vector<std::string>& log_;
};

TEST_F(DialogTest, ChildWindowsAreCreatedWithTheirDialog) {
    std::vector<std::string> log;
    OwningDialog dialog(log);
    EXPECT_FALSE(dialog.client->IsCreated());
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    EXPECT_TRUE(dialog.client->IsCreated());
    EXPECT_FALSE(dialog.client->isVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"child set up", "dialog set up"}));
}

// A property page: a child dialog inside another one. It is made hidden, and
// leaves Enter and Escape to the dialog around it.
TEST_F(DialogTest, ChildDialogLeavesEnterAndEscapeToItsDialog) {
    RegisterDialog(DialogTemplate{
        "GENERAL",
        "",
        {0, 0, 215, 184},
        {"MS Sans Serif", 8},
        kDsChild,
        {{kLabel, kNoId, "&Pollrate", 9, 7, 29, 8}, {kEdit, 101, "", 9, 17, 66, 12}}});
    // The first element fixes the pair type for the whole list, which lets the second be written
    // in bare braces.
    for (auto [key, expected] : {std::pair{Qt::Key_Return, IDOK}, {Qt::Key_Escape, IDCANCEL}}) {
        TDialog dialog(nullptr, "TESTDLG");
        TDialog page(&dialog, "GENERAL");
        ASSERT_TRUE(page.Create());
        // With kDsChild the page is a plain widget inside its parent, not a top-level window.
        EXPECT_FALSE(page.isWindow());
        dialog.Create();
        dialog.show();
        EXPECT_FALSE(page.isVisible());
        page.move(4, 4);
        ModalDriver driver;
        // The init-capture copies key because a structured binding cannot be captured by reference
        // before C++20.
        driver.Then([&page, key = key](TDialog&) {
            page.show();
            // The key goes to an edit inside the page, yet it is the surrounding dialog whose
            // Execute() must return the code.
            QTest::keyClick(page.Edit(101), key);
        });
        EXPECT_EQ(dialog.Execute(), expected);
    }
}

TEST_F(DialogTest, TransferMovesDataInAtSetupAndOutOnOk) {
    // The buffers are declared before the dialog and so outlive it; the dialog writes to them when
    // it closes with IDOK. "kiv.kvt" fills all 8 bytes, terminator included.
    char name[8] = "kiv.kvt";
    char text[40] = "I\xB4m already working on something";
    uint16_t totals = 1;
    uint16_t empty = 0;
    TDialog dialog(nullptr, "TESTDLG");
    // The links are made before Execute(), since the data moves in during set-up.
    dialog.TransferText(kNameEdit, name, sizeof name);
    dialog.TransferText(kBorStaticId, text, sizeof text);
    dialog.TransferCheck(kCheckTotals, &totals);
    dialog.TransferCheck(kCheckEmpty, &empty);
    ModalDriver driver;
    driver.Then([](TDialog& d) {
        EXPECT_EQ(d.Edit(kNameEdit)->GetText(), "kiv.kvt");
        EXPECT_EQ(d.IsDlgButtonChecked(kCheckTotals), BF_CHECKED);
        d.Edit(kNameEdit)->SetText("a much longer name.kvt");
        // One box starts checked and the other clear, and each is clicked once, so both directions
        // of the change are carried out to the 16-bit values.
        QTest::mouseClick(d.CheckBox(kCheckTotals), Qt::LeftButton);
        QTest::mouseClick(d.CheckBox(kCheckEmpty), Qt::LeftButton);
        d.SendCommand(IDOK);
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    // Eight bytes hold seven characters and the terminator, so the copy ends after the space.
    EXPECT_STREQ(name, "a much ");  // cut to the buffer
    EXPECT_EQ(totals, BF_UNCHECKED);
    EXPECT_EQ(empty, BF_CHECKED);
    EXPECT_STREQ(text, "I\xB4m already working on something");
}

TEST_F(DialogTest, CancelMovesNoDataOut) {
    char name[16] = "before";
    TDialog dialog(nullptr, "TESTDLG");
    dialog.TransferText(kNameEdit, name, sizeof name);
    ModalDriver driver;
    driver.Then([](TDialog& d) {
        d.Edit(kNameEdit)->SetText("after");
        d.SendCommand(IDCANCEL);
    });
    // The edit did change during the run; only the close code decides whether that reaches the
    // buffer.
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_STREQ(name, "before");
}

TEST_F(DialogTest, Latin1TextsRoundTripThroughEveryTextControl) {
    const std::string text = "I\xB4m already working on something";
    TDialog dialog(nullptr, "TESTDLG");
    char buffer[64];
    // The casts bring the ids to one type, which a braced list in a range-for needs.
    for (int id : {int(kNameEdit), int(kBorStaticId), int(kCheckTotals), IDOK}) {
        ASSERT_TRUE(dialog.SetDlgItemText(id, text.c_str()));
        // The result is the number of bytes copied, without the terminator.
        EXPECT_EQ(dialog.GetDlgItemText(id, buffer, sizeof buffer), int(text.size())) << id;
        EXPECT_EQ(std::string(buffer), text) << id;
    }
    dialog.SetCaption(text.c_str());
    dialog.GetCaption(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), text);
    // What Qt shows is the acute accent, U+00B4.
    EXPECT_EQ(dialog.Edit(kNameEdit)->text(),
              QString::fromUtf8("I\u00B4m already working on something"));

    TListBox* list = dialog.ListBox(kPlainList);
    list->AddString(text.c_str());
    EXPECT_EQ(list->GetString(0), text);

    // Every byte but the terminator survives the trip to Qt and back.
    std::string all;
    // Starts at 1 because zero ends a C string. The range includes 0x81, 0x8D, 0x8F, 0x90 and
    // 0x9D, to which code page 1252 assigns no character; they must come back unchanged as well.
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(FromQt(ToQt(all)), all);
    EXPECT_EQ(ToQt("\x80").at(0), QChar(0x20AC));  // code page 1252: the euro sign
    // A character with no place in the code page becomes a question mark instead of vanishing.
    EXPECT_EQ(FromQt(QString::fromUtf8("\u4E2D")), "?");
}

TEST_F(DialogTest, GetDlgItemTextIsBoundedByTheBuffer) {
    TDialog dialog(nullptr, "TESTDLG");
    dialog.SetDlgItemText(kNameEdit, "0123456789");
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    // The size includes the terminator: 5 bytes take 4 characters, and 4 is returned, not the full
    // length of 10. A size of 0 leaves no room even for the terminator and gives 0.
    EXPECT_EQ(dialog.GetDlgItemText(kNameEdit, small, sizeof small), 4);
    EXPECT_STREQ(small, "0123");
    EXPECT_EQ(dialog.GetDlgItemText(kNameEdit, small, 0), 0);
    struct Case {
        const char* text;
        long value;
        bool ok;
    };
    // Leading spaces are skipped, but not a tab, and reading stops at the first non-digit after
    // the number, so "  -42abc" gives -42. A value outside long is an error with result 0, not
    // clamped as strtol would do. The two limits written out in digits assume a 64-bit long.
    const Case cases[] = {
        {"  -42abc", -42, true},
        {"abc", 0, false},
        {"9223372036854775807", LONG_MAX, true},
        {"-9223372036854775808", LONG_MIN, true},
        {"9223372036854775808", 0, false},
        {"123456789012345678901234567890", 0, false},
        {"+5", 0, false},  // a plus is no sign, as in the dialog manager
        {"\t5", 0, false},
        {"-", 0, false},
    };
    for (const Case& c : cases) {
        dialog.SetDlgItemText(kNameEdit, c.text);
        // Preset to the wrong answer, so a call that leaves the flag untouched fails.
        bool ok = !c.ok;
        EXPECT_EQ(dialog.GetDlgItemInt(kNameEdit, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST_F(DialogTest, ScreenshotOfTheTestDialog) {
    TDialog dialog(nullptr, "TESTDLG");
    // The controls are filled before Create(), and the picture is taken from the state they hold
    // once the window is up.
    TListBox* libraries = dialog.ListBox(kSortedList);
    for (const char* entry : {"Main / Uploads (Writable)", "Main / Games ", "Sysop / Private ",
                              "Amiga / Demos ", "Nordic / Gr\xE5ten (Writable)"}) {
        libraries->AddString(entry);
    }
    libraries->SetSel(1, true);
    libraries->SetSel(3, true);
    for (const char* entry : {"0001 Main", "0002 Sysop", "0007 Amiga"}) {
        dialog.ListBox(kPlainList)->AddString(entry);
    }
    dialog.ListBox(kPlainList)->SetSelIndex(1);
    dialog.Edit(kNameEdit)->SetText("c:\\kiv\\files.kvt");
    dialog.Edit(kPasswordEdit)->SetText("secret");
    dialog.Edit(kPathEdit)->SetText("C:\\VURUD");
    dialog.CheckRadioButton(kRadioDescription, kRadioNothing, kRadioDescription);
    dialog.CheckDlgButton(kCheckTotals, BF_CHECKED);
    dialog.CheckDlgButton(kRightRadioB, BF_CHECKED);
    dialog.Gauge(kGaugeId)->SetRange(0, 8);
    // Three of eight steps, so the bar in the picture stands at 37.5 percent.
    dialog.Gauge(kGaugeId)->SetValue(3);
    dialog.Create();
    dialog.show();
    // Lets pending layout and paint work finish before the window is grabbed.
    QCoreApplication::processEvents();
    const QPixmap shot = dialog.grab();
    const std::filesystem::path dir = KIV_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "ui_test_dialog.png").string();
    ASSERT_TRUE(shot.save(QString::fromStdString(file)));
    // grab() yields device pixels: at a ratio of 2, a dialog 491 wide gives a picture 982 wide.
    EXPECT_EQ(shot.size(), dialog.size() * shot.devicePixelRatio());
}
