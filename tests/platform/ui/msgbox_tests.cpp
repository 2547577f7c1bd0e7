#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/hooks.h"
#include "platform/ui/msgbox.h"
#include "test_dialog.h"

using namespace kivui;

namespace {

class MessageBoxTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::Prepare(); }
};

// Runs the step once the box or dialog of the given type is on screen.
template <class T>
void WhenShown(std::function<void(T*)> step) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<T*>(top); shown != nullptr && shown->isVisible()) {
                timer->stop();
                timer->deleteLater();
                step(shown);
                return;
            }
        }
    });
    timer->start(5);
}

QPushButton* ButtonWithText(QMessageBox* box, const char* text) {
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() == QString::fromLatin1(text)) return qobject_cast<QPushButton*>(b);
    }
    return nullptr;
}

}  // namespace

TEST_F(MessageBoxTest, RecorderSeesEachBoxAndAnswersIt) {
    MessageBoxRecorder boxes;
    boxes.Answer(win::IDNO);
    EXPECT_EQ(win::MessageBox(nullptr, "Do you want start Kiv Pro?", "Kiv Pro Properties",
                              win::MB_YESNO | win::MB_ICONQUESTION),
              win::IDNO);
    // Without a queued answer the default button answers.
    EXPECT_EQ(
        win::MessageBox(nullptr, "I\xB4m already working on something", "Kiv Collect", win::MB_OK),
        win::IDOK);
    EXPECT_EQ(win::MessageBox(nullptr, "Can't create outputfile.", nullptr,
                              win::MB_TASKMODAL | win::MB_ICONEXCLAMATION),
              win::IDOK);
    ASSERT_EQ(boxes.Calls().size(), 3u);
    EXPECT_EQ(boxes.Calls()[0].caption, "Kiv Pro Properties");
    EXPECT_EQ(boxes.Calls()[0].style, 0x24u);
    EXPECT_EQ(boxes.Calls()[1].text, "I\xB4m already working on something");
    EXPECT_EQ(boxes.Calls()[2].caption, "Error");
    EXPECT_EQ(boxes.Calls()[2].style, 0x2030u);
}

TEST_F(MessageBoxTest, StyleWordsGiveWindowsButtonsAndDefaults) {
    EXPECT_EQ(win::MB_ICONHAND, 16u);
    EXPECT_EQ(win::MB_ICONQUESTION, 32u);
    EXPECT_EQ(win::MB_ICONEXCLAMATION, 48u);
    EXPECT_EQ(win::MB_ICONINFORMATION, 64u);
    struct Case {
        uint32_t style;
        std::vector<int> buttons;
        int defaultButton;
    };
    const Case cases[] = {
        {win::MB_OK, {win::IDOK}, win::IDOK},
        {win::MB_OKCANCEL | win::MB_DEFBUTTON2, {win::IDOK, win::IDCANCEL}, win::IDCANCEL},
        {win::MB_YESNO, {win::IDYES, win::IDNO}, win::IDYES},
        {win::MB_YESNOCANCEL | win::MB_DEFBUTTON3,
         {win::IDYES, win::IDNO, win::IDCANCEL},
         win::IDCANCEL},
        {win::MB_ABORTRETRYIGNORE, {win::IDABORT, win::IDRETRY, win::IDIGNORE}, win::IDABORT},
        {win::MB_RETRYCANCEL | win::MB_DEFBUTTON3, {win::IDRETRY, win::IDCANCEL}, win::IDRETRY},
    };
    for (const Case& c : cases) {
        int ids[3];
        const int n = win::MessageBoxButtons(c.style, ids);
        EXPECT_EQ(std::vector<int>(ids, ids + n), c.buttons) << c.style;
        EXPECT_EQ(win::MessageBoxDefaultButton(c.style), c.defaultButton) << c.style;
    }
}

TEST_F(MessageBoxTest, RealBoxShowsCaptionIconAndButtons) {
    test::Prepare();
    TDialog owner(nullptr, "TESTDLG");
    owner.Create();
    owner.show();
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<QString> buttons;
    bool ownerEnabled = true;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* b : box->buttons()) buttons.push_back(b->text());
        ownerEnabled = IsWindowEnabled(&owner);
        const std::filesystem::path dir = KIV_SCREENSHOT_DIR;
        std::filesystem::create_directories(dir);
        box->grab().save(QString::fromStdString((dir / "ui_message_box.png").string()));
        ButtonWithText(box, "&No")->click();
    });
    EXPECT_EQ(win::MessageBox(&owner, "Do you want start Kiv Pro?", "Kiv Pro Properties",
                              win::MB_YESNO | win::MB_ICONQUESTION),
              win::IDNO);
    EXPECT_EQ(title, QStringLiteral("Kiv Pro Properties"));
    EXPECT_EQ(text, QStringLiteral("Do you want start Kiv Pro?"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, (std::vector<QString>{"&Yes", "&No"}));
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(&owner));
}

TEST_F(MessageBoxTest, RealTaskModalBoxWithoutCaptionShowsTheDefaultCaption) {
    TDialog other(nullptr, "TESTDLG");
    other.Create();
    other.show();
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool otherEnabled = true;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        icon = box->icon();
        otherEnabled = IsWindowEnabled(&other);
        box->defaultButton()->click();
    });
    EXPECT_EQ(win::MessageBox(nullptr, "Please select a user.", nullptr,
                              win::MB_TASKMODAL | win::MB_ICONINFORMATION),
              win::IDOK);
    EXPECT_EQ(title, QStringLiteral("Error"));
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_FALSE(otherEnabled);
    EXPECT_TRUE(IsWindowEnabled(&other));
}

TEST_F(MessageBoxTest, FilterStringBecomesPairs) {
    const auto filters = win::ParseFilterString("KIV textfiles (*.kvt)|*.kvt|All files (*.*)|*.*|");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0], (std::pair<std::string, std::string>{"KIV textfiles (*.kvt)", "*.kvt"}));
    EXPECT_EQ(filters[1], (std::pair<std::string, std::string>{"All files (*.*)", "*.*"}));
    EXPECT_EQ(win::ParseFilterString("A|*.a|B").size(), 1u);
    EXPECT_TRUE(win::ParseFilterString(nullptr).empty());
}

TEST_F(MessageBoxTest, SaveDialogAnsweredByTheHook) {
    char file[256] = "";
    win::OpenFileName ofn;
    ofn.filter = "KIV textfiles (*.kvt)|*.kvt|All files (*.*)|*.*|";
    ofn.filterIndex = 1;
    ofn.file = file;
    ofn.maxFile = sizeof file;
    ofn.title = "Save file as";
    ofn.flags = win::OFN_HIDEREADONLY | win::OFN_NOCHANGEDIR | win::OFN_PATHMUSTEXIST |
                win::OFN_FILEMUSTEXIST;
    {
        FileDialogAnswer answer(std::string("/tmp/conf\xE5.kvt"));
        ASSERT_TRUE(win::GetSaveFileName(&ofn));
        EXPECT_STREQ(file, "/tmp/conf\xE5.kvt");
        ASSERT_EQ(answer.Calls().size(), 1u);
        const FileDialogCall& call = answer.Calls()[0];
        EXPECT_TRUE(call.save);
        EXPECT_EQ(call.title, "Save file as");
        EXPECT_EQ(call.filters.size(), 2u);
        EXPECT_EQ(call.filterIndex, 1);
        EXPECT_EQ(call.flags, 0x180Cu);
    }
    {
        FileDialogAnswer cancel(std::nullopt);
        EXPECT_FALSE(win::GetSaveFileName(&ofn));
    }
    {
        // A path that does not fit the caller's buffer is refused.
        char small[8] = "";
        ofn.file = small;
        ofn.maxFile = sizeof small;
        FileDialogAnswer answer(std::string("/tmp/long.kvt"));
        EXPECT_FALSE(win::GetSaveFileName(&ofn));
        EXPECT_STREQ(small, "");
    }
}

TEST_F(MessageBoxTest, RealSaveDialogUsesTheFiltersAndReturnsThePath) {
    char file[256] = "";
    win::OpenFileName ofn;
    ofn.filter = "KIV textfiles (*.kvt)|*.kvt|All files (*.*)|*.*|";
    ofn.filterIndex = 1;
    ofn.file = file;
    ofn.maxFile = sizeof file;
    ofn.title = "Save file as";
    ofn.initialDir = "/tmp";
    ofn.flags = win::OFN_HIDEREADONLY | win::OFN_NOCHANGEDIR | win::OFN_PATHMUSTEXIST;
    QStringList filters;
    QString selectedFilter, title;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        title = dialog->windowTitle();
        dialog->selectFile(QStringLiteral("/tmp/kivui_save_test.kvt"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ASSERT_TRUE(win::GetSaveFileName(&ofn));
    EXPECT_STREQ(file, "/tmp/kivui_save_test.kvt");
    EXPECT_EQ(filters, (QStringList{"KIV textfiles (*.kvt)", "All files (*.*)"}));
    EXPECT_EQ(selectedFilter, QStringLiteral("KIV textfiles (*.kvt)"));
    EXPECT_EQ(title, QStringLiteral("Save file as"));
}
