/*
 * Drives the controls of a dialog made from the TESTDLG template the way a user and a program do:
 * simulated mouse clicks and keys on one side, the controls' own calls on the other. The fixture
 * builds and shows a fresh dialog for each test, and a test fetches its controls from it by id.
 * Lists, edits, buttons, labels, gauge and pictures are then checked by what they report back, the
 * gauge also by the pixels it paints.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/text.h"
#include "test_dialog.h"

using namespace kivui;
using namespace kivui::test;

namespace {

class ControlsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { Prepare(); }
    void SetUp() override {
        dialog = std::make_unique<TDialog>(nullptr, "TESTDLG");
        dialog->Create();
        dialog->show();
    }
    std::unique_ptr<TDialog> dialog;
};

std::vector<std::string> Texts(const TListBox* list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list->GetCount(); ++i) texts.push_back(list->GetString(i));
    return texts;
}

// The rectangle is in coordinates of the viewport, not of the list, so the clicks have to be sent
// to list->viewport().
QPoint RowCentre(TListBox* list, int row) { return list->visualItemRect(list->item(row)).center(); }

}  // namespace

TEST_F(ControlsTest, SortedListKeepsItemDataAndSelectionWithTheirEntries) {
    TListBox* list = dialog->ListBox(kSortedList);
    ASSERT_TRUE(list->IsSorted());
    struct Entry {
        const char* text;
        int32_t data;
    };
    // Added out of order; the box sorts by text without regard to case.
    for (const Entry& e : {Entry{"File id=9", 9}, Entry{"delta", -1}, Entry{"File id=10", 70000},
                           Entry{"Alpha", 1}}) {
        // AddString returns where the entry landed after sorting. The data has to be set at that
        // index before the next entry is added, because an addition may move it. Sorting compares
        // text, not numbers: id=10 stands before id=9 because 1 comes before 9.
        const int at = list->AddString(e.text);
        list->SetItemData(at, e.data);
    }
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Alpha", "delta", "File id=10", "File id=9"}));
    list->SetSel(list->FindString("delta"), true);
    list->SetSel(list->FindString("File id=9"), true);
    // Entries added later move the selected ones; data and selection move too.
    for (const Entry& e : {Entry{"Charlie", 3}, Entry{"bravo", 2}, Entry{"Zulu", 26}}) {
        list->SetItemData(list->AddString(e.text), e.data);
    }
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Alpha", "bravo", "Charlie", "delta",
                                                     "File id=10", "File id=9", "Zulu"}));
    const std::vector<int32_t> data = {1, 2, 3, -1, 70000, 9, 26};
    for (int i = 0; i < list->GetCount(); ++i) EXPECT_EQ(list->GetItemData(i), data[i]) << i;
    // The entry delta moved from 1 to 3 and id=9 from 3 to 5 as the new entries came in before
    // them.
    EXPECT_EQ(list->GetSelIndexes(), (std::vector<int>{3, 5}));
    int indexes[1];
    EXPECT_EQ(list->GetSelIndexes(indexes, 1), 1);
    EXPECT_EQ(indexes[0], 3);
    EXPECT_EQ(list->GetSelCount(), 2);
    // Deleting an entry above the selection keeps the rest attached.
    EXPECT_EQ(list->DeleteString(0), 6);
    // Both selected entries move up by one, from 3 and 5 to 2 and 4, and index 4 still answers
    // with the 9 set for it.
    EXPECT_EQ(list->GetSelIndexes(), (std::vector<int>{2, 4}));
    EXPECT_EQ(list->GetItemData(4), 9);
    EXPECT_EQ(list->GetItemData(99), LB_ERR);
    EXPECT_EQ(list->DeleteString(99), LB_ERR);
}

TEST_F(ControlsTest, ExtendedSelectionByMouseWithShiftAndControl) {
    TListBox* list = dialog->ListBox(kSortedList);
    for (const char* t : {"a", "b", "c", "d", "e"}) list->AddString(t);
    QWidget* view = list->viewport();
    // The plain click selects row 1 and sets the anchor, Shift extends to row 3, and Control adds
    // row 0 without clearing the others.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, RowCentre(list, 1));
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, RowCentre(list, 3));
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, RowCentre(list, 0));
    EXPECT_EQ(list->GetSelIndexes(), (std::vector<int>{0, 1, 2, 3}));
    // A new entry sorted in between keeps the selection on its entries.
    list->AddString("bb");
    // The entry bb lands at index 2 unselected, inside the selected range; c and d move on to 3
    // and 4.
    EXPECT_EQ(list->GetSelIndexes(), (std::vector<int>{0, 1, 3, 4}));
}

TEST_F(ControlsTest, UnsortedSingleSelectionList) {
    TListBox* list = dialog->ListBox(kPlainList);
    EXPECT_FALSE(list->IsSorted());
    EXPECT_FALSE(list->IsMultipleSel());
    for (const char* t : {"0012 Dova Daru", "0003 Arne", "0007 Bodil"}) list->AddString(t);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"0012 Dova Daru", "0003 Arne", "0007 Bodil"}));
    // An index of -1 appends, so Last becomes number 4 behind four entries. Position 9 lies past
    // the end and is refused, not moved to the end.
    EXPECT_EQ(list->InsertString("0001 First", 0), 0);
    EXPECT_EQ(list->InsertString("Last", -1), 4);
    EXPECT_EQ(list->InsertString("Beyond", 9), LB_ERR);
    EXPECT_EQ(list->GetSelIndex(), LB_ERR);
    list->SetSelIndex(2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(list, 3));
    EXPECT_EQ(list->GetSelIndex(), 3);
    EXPECT_EQ(list->GetSelCount(), 1);
    char buffer[8];
    // Seven characters and the terminating zero fill the buffer of 8, so the text is cut and the
    // result is the number copied.
    EXPECT_EQ(list->GetSelString(buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "0007 Bo");
    list->SetSelIndex(-1);
    EXPECT_EQ(list->GetSelIndex(), LB_ERR);
}

TEST_F(ControlsTest, FindStringMatchesPrefixesWithoutCaseAndWraps) {
    TListBox* list = dialog->ListBox(kPlainList);
    for (const char* t : {"0012 Dova", "0003 Arne", "0012 Dova Daru", "Gr\xE5ten"}) {
        list->AddString(t);
    }
    struct Case {
        const char* prefix;
        int start;
        int expected;
    };
    // The search begins after start and wraps round at the end, with -1 meaning from the top. For
    // 0012 from 0, row 2 is found; from 2 it passes row 3, wraps and finds row 0. The letter \xC5
    // matches its small form \xE5, so case folding goes beyond ASCII.
    const Case cases[] = {
        {"0012", -1, 0},  {"0012", 0, 2}, {"0012", 2, 0},    {"0003 arne", -1, 1},
        {"0004", -1, -1}, {"", -1, 0},    {"GR\xC5", -1, 3}, {"0012 Dova Daru", -1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list->FindString(c.prefix, c.start), c.expected) << c.prefix << " " << c.start;
    }
    EXPECT_EQ(list->FindExactString("0012 DOVA"), 0);
    EXPECT_EQ(list->FindExactString("0012 Do"), LB_ERR);
}

TEST_F(ControlsTest, ListNotifiesUserSelectionOnlyWithTheNotifyStyle) {
    int sortedChanges = 0;
    int plainChanges = 0;
    dialog->OnNotify(kSortedList, LBN_SELCHANGE, [&] { ++sortedChanges; });
    dialog->OnNotify(kPlainList, LBN_SELCHANGE, [&] { ++plainChanges; });
    for (TListBox* list : {dialog->ListBox(kSortedList), dialog->ListBox(kPlainList)}) {
        list->AddString("one");
        list->AddString("two");
        list->SetSelIndex(1);  // the program's own change is not notified
        // Moves the selection from row 1 to row 0, a real change in both lists; the plain one
        // makes it too but, lacking the notify style, stays silent.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(list, 0));
        EXPECT_EQ(list->GetSelIndexes(), std::vector<int>{0});
    }
    EXPECT_EQ(sortedChanges, 1);
    EXPECT_EQ(plainChanges, 0);
}

TEST_F(ControlsTest, EditLimitsWhatIsTypedButNotWhatIsSet) {
    TEdit* edit = dialog->Edit(kNameEdit);
    edit->LimitText(5);
    edit->setFocus();
    QTest::keyClicks(edit, "abcdefgh");
    EXPECT_EQ(edit->GetText(), "abcde");
    // The output-file chooser may put in a longer path.
    edit->SetText("/home/sysop/board/files.kvt");
    EXPECT_EQ(edit->GetText(), "/home/sysop/board/files.kvt");
    // The text is already over the limit of 5, so the key is refused; the longer text must not be
    // cut down to the limit by typing.
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->GetText(), "/home/sysop/board/files.kvt");
    // Shortening still works, and typing again up to the limit.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->GetText(), "");
    QTest::keyClicks(edit, "12345678");
    EXPECT_EQ(edit->GetText(), "12345");
    // Without a limit anything goes.
    TEdit* other = dialog->Edit(kPasswordEdit);
    QTest::keyClicks(other, std::string(300, 'p').c_str());
    EXPECT_EQ(other->GetTextLen(), 300);
}

TEST_F(ControlsTest, LowerCaseAndPasswordEdits) {
    TEdit* path = dialog->Edit(kPathEdit);
    ASSERT_TRUE(path->IsLowerCase());
    QTest::keyClicks(path, QString::fromLatin1("C:\\VURUD\\\xC5"));
    EXPECT_EQ(path->GetText(), "c:\\vurud\\\xE5");
    path->SetText("D:\\KIV");
    EXPECT_EQ(path->GetText(), "d:\\kiv");
    // Case changes stay in the code page: \x8A (S with caron) has its small
    // letter \x9A there; the micro sign keeps its place.
    path->SetText("\x8A\xB5\xDF");
    EXPECT_EQ(path->GetText(), "\x9A\xB5\xDF");
    // Unicode's own upper case would turn the micro sign into a Greek capital outside code page
    // 1252 and the sharp s into two letters. Both therefore stay, while \xFF has its capital at
    // \x9F.
    EXPECT_EQ(FromQt(ToUpper1252(ToQt("\x9A\xB5\xDF\xFF"))), "\x8A\xB5\xDF\x9F");
    TEdit* password = dialog->Edit(kPasswordEdit);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    QTest::keyClicks(password, "Secret");
    EXPECT_EQ(password->GetText(), "Secret");
    EXPECT_EQ(dialog->Edit(kNameEdit)->echoMode(), QLineEdit::Normal);
}

TEST_F(ControlsTest, RadioButtonsAreExclusiveWithinTheirGroupOnly) {
    auto click = [&](int id) { QTest::mouseClick(dialog->GetDlgItem(id), Qt::LeftButton); };
    dialog->CheckRadioButton(kRadioDescription, kRadioNothing, kRadioDescription);
    // A choice in the right group and a check box are set first, so that a click on kRadioNames
    // that reached too far would clear them.
    click(kRightRadioA);
    click(kCheckTotals);
    click(kRadioNames);
    EXPECT_EQ(dialog->IsDlgButtonChecked(kRadioDescription), BF_UNCHECKED);
    EXPECT_EQ(dialog->IsDlgButtonChecked(kRadioNames), BF_CHECKED);
    EXPECT_EQ(dialog->IsDlgButtonChecked(kRightRadioA), BF_CHECKED);
    EXPECT_EQ(dialog->IsDlgButtonChecked(kCheckTotals), BF_CHECKED);
    // Clicking a checked radio button leaves it checked.
    click(kRadioNames);
    EXPECT_EQ(dialog->IsDlgButtonChecked(kRadioNames), BF_CHECKED);
    click(kRightRadioB);
    EXPECT_EQ(dialog->IsDlgButtonChecked(kRightRadioA), BF_UNCHECKED);
    EXPECT_EQ(dialog->IsDlgButtonChecked(kRadioNames), BF_CHECKED);
    // Check boxes toggle.
    click(kCheckTotals);
    EXPECT_EQ(dialog->IsDlgButtonChecked(kCheckTotals), BF_UNCHECKED);
    int clicked = 0;
    dialog->OnCommand(kRadioNothing, [&] { ++clicked; });
    click(kRadioNothing);
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(dialog->IsDlgButtonChecked(kRadioNames), BF_UNCHECKED);
}

TEST_F(ControlsTest, FramesLetClicksThroughToTheControlsInside) {
    // Both frames come after their radio buttons in the template.
    for (int id : {int(kRadioNames), int(kRightRadioA)}) {
        QWidget* radio = dialog->GetDlgItem(id);
        // childAt returns the topmost child at the point. The frames were created later and lie
        // above the buttons, so they have to be transparent to the mouse for the button to be
        // found.
        EXPECT_EQ(dialog->childAt(radio->geometry().center()), radio) << id;
    }
}

TEST_F(ControlsTest, ArrowKeysMoveWithinARadioGroup) {
    dialog->CheckRadioButton(kRadioDescription, kRadioNothing, kRadioDescription);
    std::vector<int> clicks;
    for (int id : {int(kRadioDescription), int(kRadioNames), int(kRadioNothing)}) {
        dialog->OnCommand(id, [&clicks, id] { clicks.push_back(id); });
    }
    QTest::keyClick(dialog->GetDlgItem(kRadioDescription), Qt::Key_Down);
    EXPECT_EQ(dialog->IsDlgButtonChecked(kRadioNames), BF_CHECKED);
    EXPECT_EQ(dialog->IsDlgButtonChecked(kRadioDescription), BF_UNCHECKED);
    // Up from the first button wraps round to the last of the group, not
    // to the check boxes or the other group.
    QTest::keyClick(dialog->GetDlgItem(kRadioDescription), Qt::Key_Up);
    EXPECT_EQ(dialog->IsDlgButtonChecked(kRadioNothing), BF_CHECKED);
    EXPECT_EQ(dialog->IsDlgButtonChecked(kRadioNames), BF_UNCHECKED);
    // An arrow key counts as a click on the button it reaches, so the handlers ran for the two
    // targets; kRadioDescription, which was left, ran none.
    EXPECT_EQ(clicks, (std::vector<int>{kRadioNames, kRadioNothing}));
    EXPECT_EQ(dialog->IsDlgButtonChecked(kRightRadioA), BF_UNCHECKED);
}

TEST_F(ControlsTest, LabelMnemonicLeadsToTheNextControl) {
    std::vector<TStatic*> labels;
    for (QObject* child : dialog->children()) {
        if (auto* label = dynamic_cast<TStatic*>(child)) labels.push_back(label);
    }
    auto find = [&](const char* text) -> TStatic* {
        for (TStatic* label : labels) {
            if (label->GetText() == text) return label;
        }
        return nullptr;
    };
    ASSERT_NE(find("Output&file"), nullptr);
    EXPECT_EQ(find("Output&file")->buddy(), dialog->GetDlgItem(kNameEdit));
    EXPECT_EQ(find("&Grail password")->buddy(), dialog->GetDlgItem(kPasswordEdit));
    // The hidden working list comes after "&Working list" but the visible list first.
    EXPECT_EQ(find("&Working list")->buddy(), dialog->GetDlgItem(kPlainList));
    // Alt with the letter moves the focus there.
    dialog->activateWindow();
    // Focus and Alt shortcuts work in the active window, and activation is asynchronous, so the
    // key has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QTest::keyClick(dialog.get(), Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), dialog->GetDlgItem(kPathEdit));
}

TEST_F(ControlsTest, GaugeKeepsItsValueInRange) {
    TGauge* gauge = dialog->Gauge(kGaugeId);
    EXPECT_EQ(gauge->Margin(), 1);
    gauge->SetRange(0, 4);
    gauge->SetValue(2);
    EXPECT_EQ(gauge->GetValue(), 2);
    // 2 plus 5 is cut to the upper end 4, and -3 below to 0. A new range also cuts the value
    // already held: 0 becomes 10 under 10 to 20.
    gauge->DeltaValue(5);
    EXPECT_EQ(gauge->GetValue(), 4);
    gauge->SetValue(-3);
    EXPECT_EQ(gauge->GetValue(), 0);
    gauge->SetRange(10, 20);
    EXPECT_EQ(gauge->GetValue(), 10);
    int low = 0, high = 0;
    gauge->GetRange(low, high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 20);
    // Half way the bar fills half of the inside (frame 1 and margin 1 each
    // side); an empty title draws no text over it.
    TGauge plain(dialog.get(), "", 998, 10, 65, 270, 15, true, 1);
    plain.SetRange(0, 10);
    plain.SetValue(5);
    const QImage image = plain.grab().toImage();
    const QColor bar = plain.palette().color(QPalette::Highlight);
    // Two pixels go on each side. With a width of 270 the inside is 266 and its half 133: the bar
    // covers 2 to 134, both of which are probed, and 136 must be free. Column 135 is not tested.
    const int inside = plain.width() - 4;
    for (int y = 2; y < plain.height() - 2; ++y) {
        EXPECT_EQ(image.pixelColor(2, y), bar) << y;
        EXPECT_EQ(image.pixelColor(2 + inside / 2 - 1, y), bar) << y;
        EXPECT_NE(image.pixelColor(2 + inside / 2 + 1, y), bar) << y;
    }
    EXPECT_NE(image.pixelColor(1, 7), bar);  // the margin
}

TEST_F(ControlsTest, PicturesShowTheirRegisteredBitmaps) {
    EXPECT_FALSE(dialog->Item<TPicture>(kPictureId)->Bitmap().isNull());
    // No bitmap is registered under 77; the picture can still be constructed and then holds a null
    // bitmap.
    TPicture plain(dialog.get(), 77, 0, 0, 10, 10);
    EXPECT_TRUE(plain.Bitmap().isNull());
    int clicks = 0;
    dialog->OnCommand(kBitmapButtonId, [&] { ++clicks; });
    QTest::mouseClick(dialog->GetDlgItem(kBitmapButtonId), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}
