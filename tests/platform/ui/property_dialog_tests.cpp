// The property dialog as a user drives it: real windows, real key presses and
// mouse clicks through QTest, headless.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/hooks.h"
#include "platform/ui/property_dialog.h"
#include "testing/qt_app.h"

namespace {

using kivtest::App;

using kivui::kNoId;

// Pages named and laid out like the real ones (dialog units).
const kivui::DialogTemplate kGeneralTemplate = {
    "TEST_GENERAL",
    "",
    0,
    0,
    215,
    184,
    {"MS Sans Serif", 8},
    kivui::kDsChild,
    {{kivui::kLabel, kNoId, "&Pollrate", 9, 7, 29, 8},
     {kivui::kEdit, 101, "2", 9, 17, 66, 12},
     {kivui::kLabel, kNoId, "&Usage history (days)", 9, 34, 70, 8},
     {kivui::kEdit, 104, "31", 9, 44, 65, 12},
     {kivui::kLabel, kNoId, "Fish & chips", 9, 62, 70, 8, kivui::kNoPrefix}}};
const kivui::DialogTemplate kExcludeTemplate = {
    "TEST_EXCLUDE",
    "",
    0,
    0,
    225,
    197,
    {"MS Sans Serif", 8},
    kivui::kDsChild,
    {{kivui::kPushButton, 105, "&Connect to grail", 150, 9, 65, 15},
     {kivui::kLabel, 193, "Password:", 12, 32, 200, 8},
     {kivui::kEdit, 192, "secret", 53, 30, 162, 12, kivui::kPassword}}};
const kivui::DialogTemplate kExfilesTemplate = {
    "TEST_EXFILES",
    "",
    0,
    0,
    223,
    185,
    {"MS Sans Serif", 8},
    kivui::kDsChild,
    {{kivui::kLabel, kNoId, "&File Id:", 19, 94, 29, 8},
     {kivui::kEdit, 101, "12", 50, 92, 60, 12},
     {kivui::kPushButton, 104, "&Exclude", 158, 120, 42, 14}}};
const kivui::DialogTemplate kAboutTemplate = {
    "TEST_ABOUT",
    "",
    0,
    0,
    229,
    193,
    {"MS Sans Serif", 8},
    kivui::kDsChild,
    {{kivui::kListBox, 103, "", 15, 72, 78, 89, kivui::kNotify}}};

// The dialog's buttons as the properties dialog has them; cx in dialog units,
// the buttons kept at the right edge.
kivui::DialogTemplate PropertyTemplate(int cx) {
    const int shift = cx - 234;
    return {"TEST_PROPERTY",
            "Kiv Pro Properties",
            104,
            36,
            cx,
            233,
            {"MS Sans Serif", 8},
            0,
            {{kivui::kPushButton, 1, "OK", 123 + shift, 215, 50, 14, kivui::kDefaultButton},
             {kivui::kPushButton, 2, "Cancel", 177 + shift, 215, 50, 14}}};
}

constexpr int kPageCommand = 300;

// Records what the dialog asks of it.
class TestPage : public TPropertyPage {
  public:
    TestPage(std::string name, std::vector<std::string>* log,
             const kivui::DialogTemplate& dialogTemplate)
        : TPropertyPage(nullptr, dialogTemplate), name_(std::move(name)), log_(log) {
        OnCommand(kPageCommand,
                  [this] { log_->push_back(name_ + " command " + std::to_string(kPageCommand)); });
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

    bool valid = true;
    bool applies = true;
    int activated = 0;

  private:
    std::string name_;
    std::vector<std::string>* log_;
};

class PropertyDialogTest : public ::testing::Test {
  protected:
    void SetUp() override { App(); }

    void Build(int cx = 234, uint16_t options = kPropHideDisabled | kPropVariableFont,
               bool usersEnabled = true) {
        pages.push_back(std::make_unique<TestPage>("general", &log, kGeneralTemplate));
        pages.push_back(std::make_unique<TestPage>("exclude", &log, kExcludeTemplate));
        pages.push_back(std::make_unique<TestPage>("exfiles", &log, kExfilesTemplate));
        pages.push_back(std::make_unique<TestPage>("about", &log, kAboutTemplate));
        pages[3]->ListBox(103)->AddString("kvconfig.exe");
        dialog = std::make_unique<TPropertyDialog>(nullptr, PropertyTemplate(cx), options);
        dialog->AddPage(" &General ", pages[0].get());
        dialog->AddPage(" Excluded &Users ", pages[1].get(), usersEnabled);
        dialog->AddPage(" Excluded &Files ", pages[2].get());
        dialog->AddPage(" &Versions ", pages[3].get());
    }

    // Sets the dialog up and shows it modeless, so the test can drive it.
    void Show() {
        ASSERT_TRUE(dialog->Create());
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    // Runs the dialog modally; `drive` runs inside the modal loop.
    int Run(std::function<void()> drive) {
        kivui::ModalDriver driver;
        driver.Then([drive](kivui::TDialog& d) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            drive();
        });
        return dialog->Execute();
    }

    void TearDown() override {
        dialog.reset();
        pages.clear();
        log.clear();
    }

    QWidget* Ok() const { return dialog->GetDlgItem(1); }
    QWidget* Cancel() const { return dialog->GetDlgItem(2); }
    TPropertyTab* Tab() const { return dialog->Tab(); }
    kivui::TEdit* PageEdit(int page, int id) const { return pages[page]->Edit(id); }
    QPoint TabCenter(int index) const {
        const TabRect r = Tab()->Row().Rect(index);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2 + 1);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
    }
    void Save(QWidget* w, const char* name) { ASSERT_TRUE(kivtest::SaveScreenshot(w, name)); }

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
    EXPECT_TRUE(PageEdit(0, 104)->hasFocus());
}

TEST_F(PropertyDialogTest, ClickingTabsSelectsThemAndTheCurrentTabFocusesTheRow) {
    Build();
    Show();
    QTest::mouseClick(Tab(), Qt::LeftButton, {}, TabCenter(2));
    EXPECT_EQ(Tab()->Current(), 2);
    EXPECT_TRUE(pages[2]->isVisible());
    EXPECT_FALSE(pages[0]->isVisible());

    kivui::TEdit* edit = PageEdit(2, 101);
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
    kivui::TEdit* pollrate = PageEdit(0, 101);
    kivui::TEdit* usage = PageEdit(0, 104);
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
    PageEdit(0, 104)->setFocus();
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Tab()->Current(), 1);
    EXPECT_TRUE(pages[1]->isVisible());
    EXPECT_FALSE(pages[0]->isVisible());
    PageEdit(1, 192)->setFocus();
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
    QObject::connect(pages[2]->Button(104), &QPushButton::clicked, [&clicked] { clicked = true; });
    Ok()->setFocus();
    QTest::keyClick(Ok(), Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(clicked);

    // Back on the General page: from an edit of the page, Alt+U is the page's
    // own "&Usage history (days)" label first, which passes to its edit.
    Tab()->SelectPage(0);
    kivui::TEdit* pollrate = PageEdit(0, 101);
    kivui::TEdit* usage = PageEdit(0, 104);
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
        EXPECT_EQ(log,
                  (std::vector<std::string>{"valid general", "valid exclude", "valid exfiles"}));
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
                  PageEdit(0, 101)->setFocus();
                  Key(Qt::Key_Escape);
              }),
              2);
    EXPECT_TRUE(log.empty());

    TearDown();
    Build();
    EXPECT_EQ(Run([this] {
                  PageEdit(0, 101)->setFocus();
                  Key(Qt::Key_Return);
              }),
              1);
    EXPECT_EQ(log.back(), "apply about");
}

TEST_F(PropertyDialogTest, CommandsGoToTheCurrentPageFirst) {
    Build();
    Show();
    dialog->SendCommand(kPageCommand);
    Tab()->SelectPage(3);
    dialog->SendCommand(kPageCommand);
    EXPECT_EQ(log, (std::vector<std::string>{"general command 300", "about command 300"}));
    dialog->SendCommand(2);  // the page has no entry: the dialog's Cancel
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(PropertyDialogTest, SystemColourChangeRepaintsEveryTabRow) {
    Build();
    Show();
    const TabRect r = Tab()->Row().Rect(1);
    const QPoint inside(r.left + 3, r.top + 4);  // the body of a tab, beside its title
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Button, QColor(0x20, 0x80, 0x20));
    QApplication::setPalette(changed);
    QCoreApplication::processEvents();
    const QColor drawn = Tab()->grab().toImage().pixelColor(inside);
    QApplication::setPalette(before);
    QCoreApplication::processEvents();
    EXPECT_EQ(drawn, QColor(0x20, 0x80, 0x20));
    EXPECT_EQ(Tab()->grab().toImage().pixelColor(inside), before.color(QPalette::Button));
}

TEST_F(PropertyDialogTest, DialogWithoutPagesHasNoTabControl) {
    dialog = std::make_unique<TPropertyDialog>(nullptr, PropertyTemplate(234),
                                               kPropHideDisabled | kPropVariableFont);
    EXPECT_EQ(Run([this] {
                  EXPECT_EQ(dialog->Tab(), nullptr);
                  EXPECT_TRUE(TPropertyTab::SetUpTabs().empty());
                  QTest::mouseClick(Ok(), Qt::LeftButton);
              }),
              1);
}

TEST_F(PropertyDialogTest, VariableFontOptionReachesEveryControlButNoPrefixTexts) {
    Build();
    QFont big = VariablePitchFont();
    big.setPointSize(20);
    kivui::TStatic* plain = nullptr;
    for (auto* label : pages[0]->findChildren<kivui::TStatic*>())
        if (label->GetText() == "Fish & chips") plain = label;
    ASSERT_NE(plain, nullptr);
    plain->setFont(big);
    PageEdit(0, 101)->setFont(big);
    Ok()->setFont(big);
    Show();
    EXPECT_EQ(PageEdit(0, 101)->font(), VariablePitchFont());
    EXPECT_EQ(Ok()->font(), VariablePitchFont());
    EXPECT_EQ(plain->font().pointSize(), 20);
}

}  // namespace
