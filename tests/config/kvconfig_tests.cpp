// kvconfig as its user meets it: the program object runs with a command word,
// the property dialog is driven through the modal hook and the message boxes
// are answered through the message box hook.
#include "config/kvconfig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <QTest>

#include "config/general.h"
#include "config/qt_app.h"
#include "config/settings.h"
#include "platform/ui/hooks.h"
#include "platform/ui/msgbox.h"
#include "testing/temp_dir.h"

namespace {

using kivtest::ReadText;
using kivtest::WriteText;

TEST(CommandWord, FirstArgumentOnlyCutTo255) {
    char word[kCommandWordSize];
    const char* none[] = {"kvconfig"};
    TakeCommandWord(1, none, word);
    EXPECT_STREQ(word, "no");
    const char* about[] = {"kvconfig", "/about", "extra"};
    TakeCommandWord(3, about, word);
    EXPECT_STREQ(word, "/about");
    const std::string longWord(300, 'x');
    const char* longArgs[] = {"kvconfig", longWord.c_str()};
    TakeCommandWord(2, longArgs, word);
    EXPECT_EQ(std::string(word), std::string(255, 'x'));

    EXPECT_TRUE(IsCommand("/generalstart", kCommandGeneralStart));
    EXPECT_FALSE(IsCommand("/GeneralStart", kCommandGeneralStart));
    EXPECT_FALSE(IsCommand("/about ", kCommandAbout));
}

class Kvconfig : public kivtest::TempWindirTest {
protected:
    void SetUp() override {
        kivtest::TempWindirTest::SetUp();
        kivtest::App();
        RegisterKvconfigResources();
    }

    // Runs the program with the command word; `drive` gets the property dialog
    // once it is on screen and must close it.
    int RunProgram(const char* word, std::function<void(TPropertyDialog&)> drive) {
        kivui::ModalDriver driver;
        driver.Then([&](kivui::TDialog& d) {
            auto* dialog = dynamic_cast<TPropertyDialog*>(&d);
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            // The frame is on screen before the dialog opens.
            ASSERT_NE(program->GetMainWindow(), nullptr);
            EXPECT_TRUE(program->GetMainWindow()->isVisible());
            drive(*dialog);
            if (dialog->isVisible()) dialog->SendCommand(kivui::IDCANCEL);
        });
        capp app(word);
        program = &app;
        const int code = app.Run();
        program = nullptr;
        runs = driver.Runs();
        return code;
    }

    static general* GeneralPage(TPropertyDialog& d) {
        return d.Tab() != nullptr ? dynamic_cast<general*>(d.Tab()->Page(0)) : nullptr;
    }
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    static void Retype(kivui::TEdit* edit, const char* text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    std::string Ini() const { return ReadText(windir / "kiv.ini"); }

    kivui::MessageBoxRecorder boxes;
    capp* program = nullptr;
    std::vector<std::string> runs;
};

TEST_F(Kvconfig, WithoutKivIniShowsDefaultsAndOkWritesAllSevenKeys) {
    RunProgram("no", [](TPropertyDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Kiv Pro Properties");
        ASSERT_NE(d.Tab(), nullptr);
        EXPECT_EQ(d.Tab()->Entry(0).title, " &General ");
        general* page = GeneralPage(d);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Edit(IDC_POLLRATE)->GetText(), "2");
        EXPECT_EQ(page->Edit(IDC_CAMELOT)->GetText(), "c:\\vurud");
        EXPECT_EQ(page->Edit(IDC_GRAILPASS)->GetText(), "");
        EXPECT_EQ(page->Edit(IDC_NETDDE)->GetText(), "");
        EXPECT_EQ(page->Edit(IDC_USAGEDAYS)->GetText(), "31");
        EXPECT_EQ(page->Edit(IDC_TIMEOUT)->GetText(), "3000");
        EXPECT_EQ(page->IsDlgButtonChecked(IDC_FILESTATS), kivui::BF_CHECKED);
        EXPECT_TRUE(kivtest::SaveScreenshot(&d, "kvconfig_general.png"));
        Click(d.GetDlgItem(kivui::IDOK));
    });
    EXPECT_EQ(runs, std::vector<std::string>{"PROPERTY"});
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(Ini(),
              "[KIV]\nPollRate=2\nGrailPass=\nNetDDE=\nUsageDays=31\nFilestats=1\nTimeOut=3000\n"
              "\n[PATHS]\nCamelot=c:\\vurud\n");
    // It holds the Grail password: readable by its owner only.
    struct stat st {};
    ASSERT_EQ(::stat((windir / "kiv.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Kvconfig, ValuesAreShownAndWrittenAsTyped) {
    WriteText(windir / "kiv.ini",
              "[KIV]\nPollRate=5\nGrailPass=sesam\nNetDDE=GRAILPC\nUsageDays=abc\nFilestats=0\n"
              "TimeOut=1500\n[PATHS]\nCamelot=d:\\bbs\n");
    RunProgram("no", [this](TPropertyDialog& d) {
        general* page = GeneralPage(d);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Edit(IDC_GRAILPASS)->GetText(), "sesam");
        EXPECT_EQ(page->Edit(IDC_GRAILPASS)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(page->IsDlgButtonChecked(IDC_FILESTATS), kivui::BF_UNCHECKED);
        // A Camelot path typed in capitals shows in lower case.
        Retype(page->Edit(IDC_CAMELOT), "E:\\KIV\\BOARD");
        EXPECT_EQ(page->Edit(IDC_CAMELOT)->GetText(), "e:\\kiv\\board");
        // Clearing TimeOut writes "TimeOut=", which the DDE clients read as 0.
        Retype(page->Edit(IDC_TIMEOUT), "");
        Click(page->CheckBox(IDC_FILESTATS));
        Click(d.GetDlgItem(kivui::IDOK));
    });
    EXPECT_EQ(Ini(),
              "[KIV]\nPollRate=5\nGrailPass=sesam\nNetDDE=GRAILPC\nUsageDays=abc\nFilestats=1\n"
              "TimeOut=\n[PATHS]\nCamelot=e:\\kiv\\board\n");
    EXPECT_EQ(settings::ReadDdeTimeout(), 0u);
}

TEST_F(Kvconfig, TypedLengthsAreLimited) {
    RunProgram("no", [this](TPropertyDialog& d) {
        general* page = GeneralPage(d);
        ASSERT_NE(page, nullptr);
        const std::string longText(300, 'a');
        Retype(page->Edit(IDC_GRAILPASS), longText.c_str());
        Retype(page->Edit(IDC_NETDDE), longText.c_str());
        Retype(page->Edit(IDC_CAMELOT), longText.c_str());
        EXPECT_EQ(page->Edit(IDC_GRAILPASS)->GetTextLen(), 127);
        EXPECT_EQ(page->Edit(IDC_NETDDE)->GetTextLen(), 127);
        EXPECT_EQ(page->Edit(IDC_CAMELOT)->GetTextLen(), 254);
        Click(d.GetDlgItem(kivui::IDOK));
    });
    EXPECT_EQ(settings::Read(settings::properties::kCamelot), std::string(254, 'a'));
}

TEST_F(Kvconfig, GeneralStartWithCancelStillAsksAndWritesNothing) {
    boxes.Answer(kivui::IDNO);
    RunProgram("/generalstart", [](TPropertyDialog& d) {
        GeneralPage(d)->Edit(IDC_POLLRATE)->SetText("9");
        Click(d.GetDlgItem(kivui::IDCANCEL));
    });
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Do you want start Kiv Pro?");
    EXPECT_EQ(boxes.Calls()[0].caption, "Kiv Pro Properties");
    EXPECT_EQ(boxes.Calls()[0].style, win::MB_YESNO | win::MB_ICONQUESTION);
    EXPECT_FALSE(std::filesystem::exists(windir / "kiv.ini"));
}

TEST_F(Kvconfig, OnlyTheExactSwitchAsks) {
    RunProgram("/GeneralStart", [](TPropertyDialog& d) { Click(d.GetDlgItem(kivui::IDOK)); });
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_TRUE(std::filesystem::exists(windir / "kiv.ini"));
}

TEST_F(Kvconfig, YesStartsTheStatisticsProgram) {
    // A kiv.exe in the current directory, found by the program search.
    const std::filesystem::path marker = root / "kiv-started";
    WriteText(work / "kiv", "#!/bin/sh\necho started > '" + marker.string() + "'\n");
    std::filesystem::permissions(work / "kiv", std::filesystem::perms::owner_all);
    boxes.Answer(kivui::IDYES);
    RunProgram("/generalstart", [](TPropertyDialog& d) { Click(d.GetDlgItem(kivui::IDOK)); });
    ASSERT_EQ(boxes.Calls().size(), 1u);
    for (int i = 0; i < 250 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadText(marker), "started\n");
}

TEST_F(Kvconfig, YesWithoutKivExeSaysSoAndEndsNormally) {
    const std::filesystem::path emptyDir = root / "nothing";
    std::filesystem::create_directories(emptyDir);
    kivtest::ScopedEnv path("PATH", emptyDir.string());
    boxes.Answer(kivui::IDYES);
    const int code =
        RunProgram("/generalstart", [](TPropertyDialog& d) { Click(d.GetDlgItem(kivui::IDOK)); });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[1].text, "Could not execute KIV.EXE");
    EXPECT_EQ(boxes.Calls()[1].caption, "Kiv Pro Properties");
    EXPECT_EQ(boxes.Calls()[1].style, win::MB_OK | win::MB_ICONSTOP);
}

TEST_F(Kvconfig, MainWindowIsTheFrameKivConfigWithItsIcon) {
    RunProgram("no", [this](TPropertyDialog& d) {
        kivui::TFrameWindow* frame = program->GetMainWindow();
        EXPECT_EQ(frame->windowTitle(), "KivConfig");
        EXPECT_FALSE(frame->windowIcon().isNull());
        auto* client = dynamic_cast<mw*>(frame->GetClientWindow());
        ASSERT_NE(client, nullptr);
        EXPECT_STREQ(client->CommandWord(), "no");
        Click(d.GetDlgItem(kivui::IDCANCEL));
    });
    EXPECT_FALSE(std::filesystem::exists(windir / "kiv.ini"));
}

}  // namespace
