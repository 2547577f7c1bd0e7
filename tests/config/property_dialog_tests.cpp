// The property dialog as a user drives it: real windows, real key presses and
// mouse clicks through QTest, headless.
#include "config/property_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "config_propdlg_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        // The three-dimensional look of the programs' dialogs.
        QPalette pal = QApplication::palette();
        pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
        pal.setColor(QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
        pal.setColor(QPalette::Light, Qt::white);
        pal.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
        pal.setColor(QPalette::Shadow, Qt::black);
        pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        QApplication::setPalette(pal);
        return a;
    }();
    return *app;
}

std::filesystem::path ScreenshotDir() {
    const std::filesystem::path dir = std::filesystem::path(KIV_BIN_DIR).parent_path() / "screenshots";
    std::filesystem::create_directories(dir);
    return dir;
}

// A page with labels, edits and buttons at dialog-like places; records what the
// dialog asks of it.
class TestPage : public TPropertyPage {
public:
    struct Control {
        enum Kind { Label, Edit, Button, List } kind;
        const char* text;
    };

    TestPage(std::string name, std::vector<std::string>* log, std::vector<Control> controls)
        : name_(std::move(name)), log_(log) {
        int y = 8;
        for (const Control& c : controls) {
            QWidget* w = nullptr;
            switch (c.kind) {
            case Control::Label:
                w = new QLabel(QString::fromLatin1(c.text), this);
                break;
            case Control::Edit:
                w = new QLineEdit(QString::fromLatin1(c.text), this);
                break;
            case Control::Button:
                w = new QPushButton(QString::fromLatin1(c.text), this);
                break;
            case Control::List: {
                auto* list = new QListWidget(this);
                list->addItem(QString::fromLatin1(c.text));
                w = list;
                break;
            }
            }
            w->setGeometry(12, y, 160, c.kind == Control::List ? 60 : 20);
            y += c.kind == Control::List ? 64 : 24;
        }
    }

    bool IsValid() override {
        log_->push_back("valid " + name_);
        return valid;
    }
    bool Apply() override {
        log_->push_back("apply " + name_);
        return applies;
    }
    void Activated() override { ++activated; }
    bool HasCommand(int id) const override { return id == kPageCommand; }
    void Command(int id) override { log_->push_back(name_ + " command " + std::to_string(id)); }

    template <class T>
    T* Nth(int n) const {
        int k = 0;
        for (QObject* child : children())
            if (auto* w = qobject_cast<T*>(child); w && k++ == n) return w;
        return nullptr;
    }

    static constexpr int kPageCommand = 300;
    bool valid = true;
    bool applies = true;
    int activated = 0;

private:
    std::string name_;
    std::vector<std::string>* log_;
};

using C = TestPage::Control;

// The properties dialog's buttons: OK at (123, 215), Cancel at (177, 215), 50 x 14.
const std::vector<PropertyButton> kButtons = {{1, "OK", 123, 215, 50, 14, true},
                                              {2, "Cancel", 177, 215, 50, 14, false}};

class PropertyDialogTest : public ::testing::Test {
protected:
    void SetUp() override { App(); }

    // A dialog with pages named like the real ones; cx in dialog units.
    void Build(int cx = 234, uint16_t options = kPropHideDisabled | kPropVariableFont,
               bool usersEnabled = true) {
        pages.push_back(std::make_unique<TestPage>(
            "general", &log,
            std::vector<C>{{C::Label, "&Pollrate"}, {C::Edit, "2"},
                           {C::Label, "&Usage history (days)"}, {C::Edit, "31"}}));
        pages.push_back(std::make_unique<TestPage>(
            "exclude", &log,
            std::vector<C>{{C::Button, "&Connect to grail"}, {C::Label, "Password:"},
                           {C::Edit, "secret"}}));
        pages.push_back(std::make_unique<TestPage>(
            "exfiles", &log,
            std::vector<C>{{C::Label, "&File Id:"}, {C::Edit, "12"}, {C::Button, "&Exclude"}}));
        pages.push_back(std::make_unique<TestPage>(
            "about", &log, std::vector<C>{{C::List, "kvconfig.exe"}}));
        const int buttonsX = cx - 234;
        std::vector<PropertyButton> buttons = kButtons;
        for (auto& b : buttons) b.x += buttonsX;
        dialog = std::make_unique<TPropertyDialog>(nullptr, "Kiv Pro Properties", cx, 233, buttons,
                                                   options);
        dialog->AddPage(" &General ", pages[0].get());
        dialog->AddPage(" Excluded &Users ", pages[1].get(), usersEnabled);
        dialog->AddPage(" Excluded &Files ", pages[2].get());
        dialog->AddPage(" &Versions ", pages[3].get());
    }

    // Sets the dialog up and shows it without a modal run, so the test can drive it.
    void Show() {
        dialog->SetupWindow();
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    // Runs the dialog modally; `drive` runs inside the modal loop.
    int Run(std::function<void()> drive) {
        QTimer::singleShot(0, dialog.get(), [this, drive] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
            drive();
        });
        return dialog->Execute();
    }

    void TearDown() override {
        dialog.reset();
        pages.clear();
    }

    QWidget* Ok() const { return dialog->Control(1); }
    QWidget* Cancel() const { return dialog->Control(2); }
    TPropertyTab* Tab() const { return dialog->Tab(); }
    QPoint TabCenter(int index) const {
        const TabRect r = Tab()->Row().Rect(index);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2 + 1);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
    }
    void Save(QWidget* w, const char* name) {
        const std::filesystem::path file = ScreenshotDir() / name;
        ASSERT_TRUE(w->grab().save(QString::fromStdString(file.string())));
    }

    std::vector<std::string> log;
    std::vector<std::unique_ptr<TestPage>> pages;
    std::unique_ptr<TPropertyDialog> dialog;
};

TEST_F(PropertyDialogTest, SetUpShowsTheFirstPageWithTheFocusOnTheTabRow) {
    Build();
    Show();
    EXPECT_EQ(Tab()->Current(), 0);
    EXPECT_TRUE(pages[0]->isVisible());
    EXPECT_FALSE(pages[1]->isVisible());
    EXPECT_TRUE(Tab()->hasFocus());
    EXPECT_EQ(pages[0]->activated, 1);
    // The tab control: 8 pixels in from the left, top and right, 6 above OK.
    EXPECT_EQ(Tab()->geometry().left(), 8);
    EXPECT_EQ(Tab()->geometry().top(), 8);
    EXPECT_EQ(Tab()->geometry().right(), dialog->width() - 1 - 8);
    EXPECT_EQ(Tab()->geometry().bottom() + 1, Ok()->geometry().top() - 6);
    // The page fills the page area.
    const TabRect area = Tab()->Row().PageArea();
    EXPECT_EQ(pages[0]->geometry(),
              QRect(area.left, area.top, area.right - area.left, area.bottom - area.top));
    EXPECT_EQ(TPropertyTab::SetUpTabs().size(), 1u);
    Save(dialog.get(), "property_dialog_wide.png");
}

TEST_F(PropertyDialogTest, ArrowKeysOnTheTabRowWrapAround) {
    Build();
    Show();
    Key(Qt::Key_Left);  // on the first: the last
    EXPECT_EQ(Tab()->Current(), 3);
    EXPECT_TRUE(pages[3]->isVisible());
    EXPECT_FALSE(pages[0]->isVisible());
    Key(Qt::Key_Right);  // on the last: the first
    EXPECT_EQ(Tab()->Current(), 0);
    Key(Qt::Key_Down);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Tab()->Current(), 2);
    Key(Qt::Key_Up);
    EXPECT_EQ(Tab()->Current(), 1);
}

TEST_F(PropertyDialogTest, HiddenDisabledPageIsSkipped) {
    Build(234, kPropHideDisabled | kPropVariableFont, /*usersEnabled=*/false);
    Show();
    EXPECT_FALSE(Tab()->Row().IsShown(1));
    Key(Qt::Key_Right);
    EXPECT_EQ(Tab()->Current(), 2);
    Key(Qt::Key_Left);
    EXPECT_EQ(Tab()->Current(), 0);
    // Its mnemonic is not a tab's any more: Alt+U reaches the page's "&Usage" label.
    QTest::keyClick(Ok(), Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(Tab()->Current(), 0);
    EXPECT_TRUE(pages[0]->Nth<QLineEdit>(1)->hasFocus());
}

TEST_F(PropertyDialogTest, ClickingTabsSelectsThemAndTheCurrentTabFocusesTheRow) {
    Build();
    Show();
    QTest::mouseClick(Tab(), Qt::LeftButton, {}, TabCenter(2));
    EXPECT_EQ(Tab()->Current(), 2);
    EXPECT_TRUE(pages[2]->isVisible());
    EXPECT_FALSE(pages[0]->isVisible());

    QLineEdit* edit = pages[2]->Nth<QLineEdit>(0);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    const int activations = pages[2]->activated;
    QTest::mouseClick(Tab(), Qt::LeftButton, {}, TabCenter(2));
    EXPECT_EQ(Tab()->Current(), 2);
    EXPECT_TRUE(pages[2]->isVisible());
    EXPECT_EQ(pages[2]->activated, activations);  // the page is left as it is
    EXPECT_TRUE(Tab()->hasFocus());

    // Beside the tabs nothing happens.
    QTest::mouseClick(Tab(), Qt::LeftButton, {}, QPoint(Tab()->width() - 3, 5));
    EXPECT_EQ(Tab()->Current(), 2);
}

TEST_F(PropertyDialogTest, NarrowDialogShowsArrowsThatScrollTheRow) {
    Build(150);
    Show();
    const TabRow& row = Tab()->Row();
    ASSERT_TRUE(row.ArrowsShown());
    EXPECT_FALSE(row.LeftArrowEnabled());
    EXPECT_TRUE(row.RightArrowEnabled());
    Tab()->setFocus();
    Save(dialog.get(), "property_dialog_narrow.png");

    auto press = [&](const TabRect& r) {
        QTest::mouseClick(Tab(), Qt::LeftButton, {},
                          QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    };
    int presses = 0;
    while (row.RightArrowEnabled() && presses < 10) {
        press(row.RightArrow());
        ++presses;
    }
    EXPECT_GT(presses, 0);
    EXPECT_FALSE(row.RightArrowEnabled());
    EXPECT_TRUE(row.LeftArrowEnabled());
    EXPECT_EQ(Tab()->Current(), 0);  // scrolling selects nothing
    const int first = row.FirstVisible();
    press(row.RightArrow());  // grey: nothing
    EXPECT_EQ(row.FirstVisible(), first);
    Save(dialog.get(), "property_dialog_narrow_scrolled.png");
    press(row.LeftArrow());
    EXPECT_EQ(row.FirstVisible(), first - 1);

    // Selecting the last tab by key brings it into the row.
    Tab()->setFocus();
    Key(Qt::Key_Left);
    EXPECT_EQ(Tab()->Current(), 3);
    EXPECT_LE(row.Rect(3).right, row.RowEnd());
    EXPECT_FALSE(row.Rect(3).Empty());
}

TEST_F(PropertyDialogTest, TabAndShiftTabCrossBetweenPageAndDialog) {
    Build();
    Show();
    // The dialog's last tab stop is the tab row: Tab goes to the page's first control.
    ASSERT_TRUE(Tab()->hasFocus());
    Key(Qt::Key_Tab);
    QLineEdit* pollrate = pages[0]->Nth<QLineEdit>(0);
    QLineEdit* usage = pages[0]->Nth<QLineEdit>(1);
    EXPECT_TRUE(pollrate->hasFocus());
    EXPECT_EQ(pollrate->selectedText(), "2");
    Key(Qt::Key_Tab);
    EXPECT_TRUE(usage->hasFocus());
    // Tab on the page's last control: the dialog's first tab-stop control.
    Key(Qt::Key_Tab);
    EXPECT_TRUE(Ok()->hasFocus());
    Key(Qt::Key_Tab);
    EXPECT_TRUE(Cancel()->hasFocus());
    Key(Qt::Key_Tab);
    EXPECT_TRUE(Tab()->hasFocus());

    // Shift+Tab on the dialog's first control: the page's last, text selected.
    Ok()->setFocus();
    usage->deselect();
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(usage->hasFocus());
    EXPECT_EQ(usage->selectedText(), "31");
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(pollrate->hasFocus());
    // Shift+Tab on the page's first control: the dialog's last (the tab row).
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(Tab()->hasFocus());
}

TEST_F(PropertyDialogTest, CtrlPageDownFromAnEditTurnsOnePage) {
    Build();
    Show();
    pages[0]->Nth<QLineEdit>(1)->setFocus();
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Tab()->Current(), 1);
    EXPECT_TRUE(pages[1]->isVisible());
    EXPECT_FALSE(pages[0]->isVisible());
    pages[1]->Nth<QLineEdit>(0)->setFocus();
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Tab()->Current(), 0);
    Key(Qt::Key_PageUp, Qt::ControlModifier);  // from the tab row, wrapping
    EXPECT_EQ(Tab()->Current(), 3);
}

TEST_F(PropertyDialogTest, AltWithAMnemonicSelectsTabsAndControls) {
    Build();
    Show();
    // On the dialog's buttons, Alt+U is the tab " Excluded &Users ".
    Ok()->setFocus();
    QTest::keyClick(Ok(), Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(Tab()->Current(), 1);
    EXPECT_TRUE(pages[1]->isVisible());

    // Alt+F: the tab " Excluded &Files ".
    Cancel()->setFocus();
    QTest::keyClick(Cancel(), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(Tab()->Current(), 2);

    // Alt+E: no tab has it; the page's "&Exclude" button is clicked from the buttons.
    bool clicked = false;
    QObject::connect(pages[2]->Nth<QPushButton>(0), &QPushButton::clicked,
                     [&clicked] { clicked = true; });
    Ok()->setFocus();
    QTest::keyClick(Ok(), Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(clicked);

    // Back on the General page: from an edit of the page, Alt+U is the page's
    // own "&Usage history (days)" label first, which passes to its edit.
    Tab()->SelectPage(0);
    QLineEdit* pollrate = pages[0]->Nth<QLineEdit>(0);
    QLineEdit* usage = pages[0]->Nth<QLineEdit>(1);
    pollrate->setFocus();
    QTest::keyClick(pollrate, Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(Tab()->Current(), 0);
    EXPECT_TRUE(usage->hasFocus());
    EXPECT_EQ(usage->selectedText(), "31");

    // From the buttons, Alt+P reaches the page's "&Pollrate" label and its edit.
    Ok()->setFocus();
    QTest::keyClick(Ok(), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(pollrate->hasFocus());
    EXPECT_EQ(pollrate->selectedText(), "2");
}

TEST_F(PropertyDialogTest, OkValidatesEveryPageThenAppliesInOrder) {
    Build();
    pages[2]->valid = false;
    const int code = Run([this] {
        QTest::mouseClick(Ok(), Qt::LeftButton);
        // The refusing page became current; the dialog stays open, nothing applied.
        EXPECT_EQ(Tab()->Current(), 2);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(log, (std::vector<std::string>{"valid general", "valid exclude",
                                                 "valid exfiles"}));
        log.clear();
        pages[2]->valid = true;
        QTest::mouseClick(Ok(), Qt::LeftButton);
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"valid general", "valid exclude", "valid exfiles",
                                             "valid about", "apply general", "apply exclude",
                                             "apply exfiles", "apply about"}));
    // Closed: the hook is gone with the last set-up dialog.
    EXPECT_TRUE(TPropertyTab::SetUpTabs().empty());
    EXPECT_FALSE(pages[0]->isVisible());
}

TEST_F(PropertyDialogTest, FailingApplyKeepsTheDialogOpenAfterTheEarlierPages) {
    Build();
    pages[1]->applies = false;
    const int code = Run([this] {
        QTest::mouseClick(Ok(), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(log.back(), "apply exclude");
        log.clear();
        QTest::mouseClick(Cancel(), Qt::LeftButton);
    });
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(log.empty());  // Cancel asks and applies nothing
}

TEST_F(PropertyDialogTest, CancelEscapeAndEnterInsideAPage) {
    Build();
    EXPECT_EQ(Run([this] { QTest::mouseClick(Cancel(), Qt::LeftButton); }), 2);
    EXPECT_TRUE(log.empty());

    TearDown();
    Build();
    EXPECT_EQ(Run([this] {
                  pages[0]->Nth<QLineEdit>(0)->setFocus();
                  Key(Qt::Key_Escape);
              }),
              2);
    EXPECT_TRUE(log.empty());

    TearDown();
    Build();
    EXPECT_EQ(Run([this] {
                  pages[0]->Nth<QLineEdit>(0)->setFocus();
                  Key(Qt::Key_Return);
              }),
              1);
    EXPECT_EQ(log.back(), "apply about");
}

TEST_F(PropertyDialogTest, CommandsGoToTheCurrentPageFirst) {
    Build();
    Show();
    dialog->Command(TestPage::kPageCommand);
    Tab()->SelectPage(3);
    dialog->Command(TestPage::kPageCommand);
    EXPECT_EQ(log, (std::vector<std::string>{"general command 300", "about command 300"}));
    dialog->Command(2);  // the page has no entry: the dialog's Cancel
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(PropertyDialogTest, VariableFontOptionReachesThePagesControls) {
    Build();
    auto* plain = new QLabel("a & b", pages[0].get());
    plain->setProperty("noPrefix", true);
    QFont big = plain->font();
    big.setPointSize(20);
    plain->setFont(big);
    Show();
    EXPECT_EQ(pages[0]->Nth<QLineEdit>(0)->font(), VariablePitchFont());
    EXPECT_EQ(Ok()->font(), VariablePitchFont());
    EXPECT_EQ(plain->font().pointSize(), 20);
}

}  // namespace
