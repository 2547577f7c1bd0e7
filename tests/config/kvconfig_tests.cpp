// kvconfig as its user meets it: the program object runs with a command word,
// the property dialog is driven through the modal hook and the message boxes
// are answered through the message box hook.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <tuple>

#include "config/excluded_pages.h"
#include "config/general_page.h"
#include "config/properties_window.h"
#include "config/versions_page.h"
#include "grail/items.h"
#include "platform/atomic_file.h"
#include "platform/profile.h"
#include "platform/ui/hooks.h"
#include "platform/ui/msgbox.h"
#include "settings/settings.h"
#include "testing/fake_dde_peer.h"
#include "testing/grail_server.h"
#include "testing/qt_app.h"
#include "testing/temp_dir.h"

namespace {

using kivtest::ReadText;
using kivtest::WriteText;

// With argc 1 the word becomes "no", the value that stands for a start without a switch. Arguments
// behind the first are dropped, and a word of 300 characters keeps its first 255. The std::string
// built from the buffer reads up to the terminator, so the comparison also fails if the cut word
// is not ended right after character 255.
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

    // The comparison is exact: another case or one trailing blank makes it a different word. A
    // test further down shows what follows for the user, since "/GeneralStart" opens the ordinary
    // dialog and asks nothing.
    EXPECT_TRUE(IsCommand("/generalstart", kCommandGeneralStart));
    EXPECT_FALSE(IsCommand("/GeneralStart", kCommandGeneralStart));
    EXPECT_FALSE(IsCommand("/about ", kCommandAbout));
}

// Each test gets a Windows directory, a board directory and a DDE directory of its own, so
// kiv.ini, the exclusion files and the Grail conversations of one test cannot show up in another.
// Tests that go through RunProgram do their work in the callback, because the dialog exists just
// while Run is executing.
class Kvconfig : public kivtest::TempWindirTest {
  protected:
    // The base set-up comes first because root and windir are used below. The application object
    // and the resources must be there before a test creates its first window.
    void SetUp() override {
        kivtest::TempWindirTest::SetUp();
        kivtest::App();
        RegisterKvconfigResources();
        // Grail conversations of this test only.
        ddeDir.emplace("KIV_DDE_DIR", (root / "dde").string());
        // The board's directory of the default Camelot, c:\vurud.
        board = windir / "drive_c" / "vurud";
        // Drive letters map to directories under windir: c:\vurud is drive_c/vurud here, as d:\bbs
        // is drive_d/bbs in a later test. The directory has to exist for the tests that put
        // exclusion files into it before the program starts.
        std::filesystem::create_directories(board);
    }

    // Runs the program with the command word; `drive` gets the property dialog
    // once it is on screen and must close it.
    int RunProgram(const char* word, std::function<void(TPropertyDialog&)> drive) {
        // The driver must be in place before Run, which opens the modal dialog and does not return
        // until it is closed. The callback therefore runs nested inside Run, and may use locals of
        // the test by reference because the test function is still waiting here.
        kivui::ModalDriver driver;
        driver.Then([&](kivui::TDialog& d) {
            auto* dialog = dynamic_cast<TPropertyDialog*>(&d);
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            // The frame is on screen before the dialog opens, and the dialog
            // lies whole over it.
            ASSERT_NE(program->GetMainWindow(), nullptr);
            EXPECT_TRUE(program->GetMainWindow()->isVisible());
            EXPECT_TRUE(
                program->GetMainWindow()->frameGeometry().contains(dialog->frameGeometry()));
            drive(*dialog);
            // A failed ASSERT_ inside drive leaves drive alone, not this callback. The dialog may
            // then still be open, and without this Cancel the modal loop would go on and Run would
            // not come back.
            if (dialog->isVisible()) dialog->SendCommand(kivui::IDCANCEL);
        });
        PropertiesApp app(word);
        // The pointer is valid during Run only. It is set for callbacks that want the main window
        // and cleared again before app goes out of scope at the end of this function.
        program = &app;
        const int code = app.Run();
        program = nullptr;
        // The driver is a local, so the names of the dialogs it saw are copied out for checks
        // after the run; an ordinary start gives the single entry "PROPERTY".
        runs = driver.Runs();
        return code;
    }

    static GeneralPage* GeneralOf(TPropertyDialog& d) { return PageOf<GeneralPage>(d); }
    template <class T>
    static T* PageOf(TPropertyDialog& d) {
        // Finds the page by its dynamic type and not by its index, since the set of pages depends
        // on the command word: with "/about" the Versions page is at index 0, otherwise at 3. The
        // result is null when the dialog has no tab or no page of that type, so callers check it
        // first.
        for (int i = 0; d.Tab() != nullptr && i < d.Tab()->Count(); ++i)
            if (auto* page = dynamic_cast<T*>(d.Tab()->Page(i))) return page;
        return nullptr;
    }
    // The titles come in tab order and exactly as stored, with the padding blanks and the & of the
    // mnemonic, as in " &General ".
    static std::vector<std::string> Titles(TPropertyDialog& d) {
        std::vector<std::string> titles;
        for (int i = 0; d.Tab() != nullptr && i < d.Tab()->Count(); ++i)
            titles.push_back(d.Tab()->Entry(i).title);
        return titles;
    }
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Types the text key by key instead of setting it, so that the edit's own handling of input
    // applies, such as the length limit and the change of a Camelot path to lower case. The old
    // text is deleted by a key press of its own; with an empty text nothing is typed after it and
    // the field stays empty.
    static void Retype(kivui::TEdit* edit, const char* text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    std::string Ini() const { return ReadText(windir / "kiv.ini"); }

    // The server goes first, because its database lies below root, which belongs to the temporary
    // directory. The DDE variable gets its old value back before the base class cleans up.
    void TearDown() override {
        server.Stop();
        ddeDir.reset();
        kivtest::TempWindirTest::TearDown();
    }

    // The seed options are put in front of the caller's: {"--password", "Secret"} becomes --seed,
    // the path of board.sql, --password, Secret. A failed start is recorded here with the server's
    // message; the result still has to be checked, as the test would otherwise go on without a
    // server.
    bool StartGrail(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), {"--seed", KIV_TEST_DATA "/grail/board.sql"});
        const bool started = server.Start(root / "grail.db", arguments);
        if (!started) ADD_FAILURE() << server.Error();
        return started;
    }

    // Answers must be queued before the program runs, because the boxes appear while the test is
    // blocked in Run. Calls() holds the boxes in the order in which they were shown.
    kivui::MessageBoxRecorder boxes;
    kivtest::GrailServerProcess server;
    std::optional<kivtest::ScopedEnv> ddeDir;
    std::filesystem::path board;
    PropertiesApp* program = nullptr;
    std::vector<std::string> runs;
};

// Nothing is typed, so what OK writes are the defaults the page shows. Camelot is the second key
// written but stands last in the file, because it goes into a section of its own, [PATHS], while
// the other six share [KIV].
TEST_F(Kvconfig, WithoutKivIniShowsDefaultsAndOkWritesAllSevenKeys) {
    RunProgram("no", [](TPropertyDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Kiv Pro Properties");
        ASSERT_NE(d.Tab(), nullptr);
        EXPECT_EQ(d.Tab()->Entry(0).title, " &General ");
        GeneralPage* page = GeneralOf(d);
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
    // The mask keeps the nine permission bits and drops the file type that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// UsageDays=abc comes back unchanged, so the page passes text through and does not turn it into a
// number. The existing lines are replaced where they stand: the file has no blank line before
// [PATHS] and gets none, unlike a file that is newly made.
TEST_F(Kvconfig, ValuesAreShownAndWrittenAsTyped) {
    WriteText(windir / "kiv.ini",
              "[KIV]\nPollRate=5\nGrailPass=sesam\nNetDDE=GRAILPC\nUsageDays=abc\nFilestats=0\n"
              "TimeOut=1500\n[PATHS]\nCamelot=d:\\bbs\n");
    std::filesystem::create_directories(windir / "drive_d" / "bbs");
    RunProgram("no", [this](TPropertyDialog& d) {
        GeneralPage* page = GeneralOf(d);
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
    // An empty value counts as a value: it reads as 0 and does not fall back to the default of
    // 3000.
    EXPECT_EQ(settings::ReadDdeTimeout(), 0u);
}

// The seven keys go out one write each, in the page's order: when the first
// writes fail, exactly the keys after them are in kiv.ini.
TEST_F(Kvconfig, GeneralPageWritesItsKeysInOrder) {
    const settings::Key order[] = {settings::kPollRate, settings::kCamelot,   settings::kGrailPass,
                                   settings::kNetDde,   settings::kUsageDays, settings::kFilestats,
                                   settings::kTimeOut};
    // With failing = 3 the writes of PollRate, Camelot and GrailPass fail, and NetDDE, UsageDays,
    // Filestats and TimeOut must be present. The count stops at 6, so the General page's own seven
    // writes use up the failures and none is left for the exclusion file of a later page.
    for (int failing = 1; failing < 7; ++failing) {
        std::filesystem::remove(windir / "kiv.ini");
        RunProgram("no", [failing](TPropertyDialog& d) {
            // The failures are armed right before OK, so that no earlier rename can use one up and
            // shift the count.
            win::testing::FailNextRenames(failing);
            Click(d.GetDlgItem(kivui::IDOK));
        });
        // Failures that were not used up would otherwise hit the next round or another test.
        win::testing::FailNextRenames(0);
        for (int i = 0; i < 7; ++i) {
            char value[16];
            // The default "(missing)" tells an absent key from an empty one. GrailPass and NetDDE
            // are written with empty values here, so a test for an empty string could not show
            // whether their write had succeeded.
            win::GetPrivateProfileString(order[i].section, order[i].name, "(missing)", value,
                                         sizeof value, settings::kFileName);
            EXPECT_EQ(std::string(value) != "(missing)", i >= failing)
                << order[i].name << " with " << failing << " failing writes";
        }
    }
}

// The same 300 characters go into three edits: 127 remain in the password and NetDDE fields and
// 254 in Camelot. The path is read back after the run to show that the longest one passes through
// kiv.ini uncut.
TEST_F(Kvconfig, TypedLengthsAreLimited) {
    RunProgram("no", [this](TPropertyDialog& d) {
        GeneralPage* page = GeneralOf(d);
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

// The question depends on the command word alone and not on how the dialog was closed. The 9 put
// into the poll rate must be lost, and since Cancel writes nothing, kiv.ini is not even created.
TEST_F(Kvconfig, GeneralStartWithCancelStillAsksAndWritesNothing) {
    boxes.Answer(kivui::IDNO);
    RunProgram("/generalstart", [](TPropertyDialog& d) {
        GeneralOf(d)->Edit(IDC_POLLRATE)->SetText("9");
        Click(d.GetDlgItem(kivui::IDCANCEL));
    });
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Do you want start Kiv Pro?");
    EXPECT_EQ(boxes.Calls()[0].caption, "Kiv Pro Properties");
    EXPECT_EQ(boxes.Calls()[0].style, win::MB_YESNO | win::MB_ICONQUESTION);
    EXPECT_FALSE(std::filesystem::exists(windir / "kiv.ini"));
}

// A word that differs in case is no error: the property dialog opens as usual and OK writes
// kiv.ini, just without the question at the end.
TEST_F(Kvconfig, OnlyTheExactSwitchAsks) {
    RunProgram("/GeneralStart", [](TPropertyDialog& d) { Click(d.GetDlgItem(kivui::IDOK)); });
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_TRUE(std::filesystem::exists(windir / "kiv.ini"));
}

TEST_F(Kvconfig, YesStartsTheStatisticsProgram) {
    // A kiv.exe in the current directory, found by the program search.
    const std::filesystem::path marker = root / "kiv-started";
    WriteText(work / "kiv", "#!/bin/sh\necho started > '" + marker.string() + "'\n");
    // The script needs the execute permission to be started as a program. Its name has no
    // extension, so the search for KIV.EXE has to accept a plain kiv.
    std::filesystem::permissions(work / "kiv", std::filesystem::perms::owner_all);
    boxes.Answer(kivui::IDYES);
    RunProgram("/generalstart", [](TPropertyDialog& d) { Click(d.GetDlgItem(kivui::IDOK)); });
    ASSERT_EQ(boxes.Calls().size(), 1u);
    // The shell makes the file before it writes the line: wait for the line.
    for (int i = 0; i < 250 && ReadText(marker) != "started\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The program is started and not waited for, so the marker can appear after Run has returned.
    // The loop above gives it 250 times 20 ms, about 5 seconds.
    EXPECT_EQ(ReadText(marker), "started\n");
}

TEST_F(Kvconfig, YesWithoutKivExeSaysSoAndEndsNormally) {
    const std::filesystem::path emptyDir = root / "nothing";
    std::filesystem::create_directories(emptyDir);
    // With PATH pointing to an empty directory, a kiv installed on the machine cannot be found by
    // accident. The old value comes back when the test ends.
    kivtest::ScopedEnv path("PATH", emptyDir.string());
    boxes.Answer(kivui::IDYES);
    const int code =
        RunProgram("/generalstart", [](TPropertyDialog& d) { Click(d.GetDlgItem(kivui::IDOK)); });
    // Failing to start the program does not change the exit code. The first box is the question,
    // the second the error message.
    EXPECT_EQ(code, 0);
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[1].text, "Could not execute KIV.EXE");
    EXPECT_EQ(boxes.Calls()[1].caption, "Kiv Pro Properties");
    EXPECT_EQ(boxes.Calls()[1].style, win::MB_OK | win::MB_ICONSTOP);
}

// The frame can be examined only from within the callback, where program is set. The client window
// must have received the command word unchanged.
TEST_F(Kvconfig, MainWindowIsTheFrameKivConfigWithItsIcon) {
    RunProgram("no", [this](TPropertyDialog& d) {
        kivui::TFrameWindow* frame = program->GetMainWindow();
        EXPECT_EQ(frame->windowTitle(), "KivConfig");
        EXPECT_FALSE(frame->windowIcon().isNull());
        auto* client = dynamic_cast<PropertiesWindow*>(frame->GetClientWindow());
        ASSERT_NE(client, nullptr);
        EXPECT_STREQ(client->CommandWord(), "no");
        Click(d.GetDlgItem(kivui::IDCANCEL));
    });
    EXPECT_FALSE(std::filesystem::exists(windir / "kiv.ini"));
}

TEST_F(Kvconfig, KeyboardReachesEveryPage) {
    RunProgram("no", [](TPropertyDialog& d) {
        QWidget* ok = d.GetDlgItem(kivui::IDOK);
        ok->setFocus();
        // The tab's mnemonic comes before the General page's "&Usage history".
        QTest::keyClick(ok, Qt::Key_U, Qt::AltModifier);
        EXPECT_NE(dynamic_cast<ExcludedUsersPage*>(d.Tab()->CurrentPage()), nullptr);
        // The focus moves as pages turn, so the widget with the focus is asked for anew before
        // each key; a pointer kept from before could belong to a page that is now hidden.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_NE(dynamic_cast<ExcludedFilesPage*>(d.Tab()->CurrentPage()), nullptr);
        // Tab from the tab row into the page: the File Id edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), PageOf<ExcludedFilesPage>(d)->Edit(IDC_FILE_ID));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
        EXPECT_NE(dynamic_cast<GeneralPage*>(d.Tab()->CurrentPage()), nullptr);
        // Escape must act like Cancel: the dialog closes and no kiv.ini appears.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(std::filesystem::exists(windir / "kiv.ini"));
}

// Keys as the window system delivers them: to the dialog's window first,
// which hands them to the focused control.
TEST_F(Kvconfig, CtrlPageKeysTurnOnePagePerPress) {
    RunProgram("no", [](TPropertyDialog& d) {
        QWindow* window = d.windowHandle();
        ASSERT_NE(window, nullptr);
        // The key is sent to the QWindow and not to a widget, so it takes the whole route from the
        // window to the focused control. The index after the press is returned because a key
        // handled at two stops on that route would turn two pages, giving 2 where 1 is expected.
        const auto press = [&](Qt::Key key) {
            QTest::keyClick(window, key, Qt::ControlModifier);
            return d.Tab()->Current();
        };
        // From an edit of the General page, and back.
        GeneralOf(d)->Edit(IDC_USAGEDAYS)->setFocus();
        EXPECT_EQ(press(Qt::Key_PageDown), 1);
        EXPECT_NE(dynamic_cast<ExcludedUsersPage*>(d.Tab()->CurrentPage()), nullptr);
        EXPECT_EQ(press(Qt::Key_PageUp), 0);
        // From the tab row, wrapping both ways.
        d.Tab()->setFocus();
        // The four pages have the indexes 0 to 3. Page Up on 0 goes to 3, and Page Down on 3 goes
        // back to 0.
        EXPECT_EQ(press(Qt::Key_PageUp), 3);
        EXPECT_EQ(press(Qt::Key_PageDown), 0);
        EXPECT_EQ(press(Qt::Key_PageDown), 1);
        // The hook's other keys take the same road: a mnemonic, and Tab into the page.
        QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
        EXPECT_EQ(d.Tab()->Current(), 2);
        d.Tab()->setFocus();
        QTest::keyClick(window, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), PageOf<ExcludedFilesPage>(d)->Edit(IDC_FILE_ID));
        QTest::keyClick(window, Qt::Key_Escape);
    });
}

// ---------------------------------------------------------------- Excluded Files

TEST(ExclusionFile, IdsAreLittleEndian32BitAndAShortTailIsIgnored) {
    const std::filesystem::path dir = kivtest::MakeTempDir();
    const std::string path = (dir / "x.kvb").string();
    ASSERT_TRUE(WriteExclusionFile(path, {5, 70000, -1}));
    // 70000 is 0x00011170 and so is stored as 70 11 01 00; -1 is four bytes of FF. The length 12
    // is passed because the literal contains zero bytes, at the first of which the string would
    // otherwise end.
    EXPECT_EQ(ReadText(dir / "x.kvb"),
              std::string("\x05\x00\x00\x00\x70\x11\x01\x00\xFF\xFF\xFF\xFF", 12));
    EXPECT_EQ(ReadExclusionFile(path), (std::vector<int32_t>{5, 70000, -1}));
    // Ten bytes are two whole ids and half of a third; the last two bytes are dropped and do not
    // become an id of their own.
    WriteText(dir / "x.kvb", std::string("\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00", 10));
    EXPECT_EQ(ReadExclusionFile(path), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(ReadExclusionFile((dir / "missing.kvb").string()).empty());
    std::filesystem::remove_all(dir);
}

TEST(ExclusionFile, FileIdIsTheLeadingNumber) {
    // The number is read from the start of the text, after blanks and an optional sign, up to the
    // first character that does not fit. Text without a number gives 0. 4294967297 is 2^32 + 1, of
    // which the low 32 bits leave 1.
    const struct {
        const char* text;
        int32_t id;
    } cases[] = {{"12abc", 12}, {"abc", 0}, {"  42", 42}, {"-7", -7}, {"4294967297", 1}};
    for (const auto& c : cases) EXPECT_EQ(ParseFileId(c.text), c.id) << c.text;
}

// The list sorts its entries as text, where the first digit decides: 1, 7, 9. OK writes the ids
// from top to bottom, so a file with 9, 10, 70000 comes back as 10, 70000, 9 although nobody
// changed anything.
TEST_F(Kvconfig, ExcludedFilesAreListedAsTextAndRewrittenInListOrder) {
    ASSERT_TRUE(WriteExclusionFile((board / "fxcluded.kvb").string(), {9, 10, 70000}));
    RunProgram("no", [](TPropertyDialog& d) {
        auto* page = PageOf<ExcludedFilesPage>(d);
        ASSERT_NE(page, nullptr);
        kivui::TListBox* list = page->ListBox(IDC_EXCLUDED_FILES);
        ASSERT_EQ(list->GetCount(), 3);
        EXPECT_EQ(list->GetString(0), "File id=10");  // before 'File id=9'
        EXPECT_EQ(list->GetString(1), "File id=70000");
        EXPECT_EQ(list->GetString(2), "File id=9");
        Click(d.GetDlgItem(kivui::IDOK));
    });
    EXPECT_EQ(ReadExclusionFile((board / "fxcluded.kvb").string()),
              (std::vector<int32_t>{10, 70000, 9}));
}

// The two clicks with "12abc" and the one with "abc" give the ids 12, 12 and 0. Neither a
// duplicate nor the 0 of a text without a number is refused, and only an empty field adds nothing.
// The 0 sorts to the top, so removing index 0 leaves 12 twice for the file.
TEST_F(Kvconfig, ExcludeAddsTheTypedIdAndIncludeRemovesTheMarkedEntry) {
    RunProgram("no", [this](TPropertyDialog& d) {
        auto* page = PageOf<ExcludedFilesPage>(d);
        ASSERT_NE(page, nullptr);
        page->Select();
        kivui::TListBox* list = page->ListBox(IDC_EXCLUDED_FILES);
        QWidget* exclude = page->GetDlgItem(IDC_EXCLUDE);
        Click(exclude);  // an empty field adds nothing
        EXPECT_EQ(list->GetCount(), 0);
        Retype(page->Edit(IDC_FILE_ID), "12abc");
        Click(exclude);
        Click(exclude);  // the edit keeps its text: the same id again
        Retype(page->Edit(IDC_FILE_ID), "abc");
        Click(exclude);
        EXPECT_EQ(page->Edit(IDC_FILE_ID)->GetText(), "abc");
        ASSERT_EQ(list->GetCount(), 3);
        EXPECT_EQ(list->GetString(0), "File id=0");
        EXPECT_EQ(list->GetString(1), "File id=12");
        EXPECT_TRUE(kivtest::SaveScreenshot(&d, "kvconfig_excluded_files.png"));

        Click(page->GetDlgItem(IDC_INCLUDE));  // nothing marked: nothing happens
        EXPECT_EQ(list->GetCount(), 3);
        list->SetSelIndex(0);
        Click(page->GetDlgItem(IDC_INCLUDE));
        EXPECT_EQ(list->GetCount(), 2);
        Click(d.GetDlgItem(kivui::IDOK));
    });
    EXPECT_EQ(ReadExclusionFile((board / "fxcluded.kvb").string()), (std::vector<int32_t>{12, 12}));
}

// The id was already in the list box when Cancel was pressed, so this shows that Exclude changes
// the list only and that the file waits for OK.
TEST_F(Kvconfig, CancelLeavesTheExclusionFileAlone) {
    ASSERT_TRUE(WriteExclusionFile((board / "fxcluded.kvb").string(), {3}));
    RunProgram("no", [this](TPropertyDialog& d) {
        auto* page = PageOf<ExcludedFilesPage>(d);
        Retype(page->Edit(IDC_FILE_ID), "8");
        Click(page->GetDlgItem(IDC_EXCLUDE));
        Click(d.GetDlgItem(kivui::IDCANCEL));
    });
    EXPECT_EQ(ReadExclusionFile((board / "fxcluded.kvb").string()), std::vector<int32_t>{3});
}

TEST_F(Kvconfig, ExclusionFileThatCannotBeWrittenIsReportedAndKeptWhole) {
    ASSERT_TRUE(WriteExclusionFile((board / "fxcluded.kvb").string(), {3}));
    // The Excluded Files page first, so that its write is the one that fails;
    // the General page after it is still applied.
    TPropertyDialog dialog(nullptr, "PROPERTY", kPropertyOptions);
    // The dialog is put together by hand because the program's own order has the General page
    // first, and that page would meet the failing rename instead.
    ExcludedFilesPage files(nullptr);
    GeneralPage generalPage(nullptr);
    dialog.AddPage(" Excluded &Files ", &files);
    dialog.AddPage(" &General ", &generalPage);
    kivui::ModalDriver driver;
    driver.Then([&](kivui::TDialog&) {
        Retype(files.Edit(IDC_FILE_ID), "8");
        Click(files.GetDlgItem(IDC_EXCLUDE));
        // One failure is armed, so the write of fxcluded.kvb fails and the following writes of
        // kiv.ini succeed. The old content {3} must survive, which means that the new list reaches
        // the file in one piece or not at all.
        win::testing::FailNextRenames(1);
        Click(dialog.GetDlgItem(kivui::IDOK));
    });
    // A page that cannot write its file does not keep the dialog open: the error is shown, the
    // next page is applied and the result is still IDOK.
    EXPECT_EQ(dialog.Execute(), kivui::IDOK);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].caption, "Critical error");
    EXPECT_EQ(boxes.Calls()[0].style, win::MB_OK | win::MB_ICONSTOP);
    EXPECT_EQ(boxes.Calls()[0].text,
              "Can't create file for excluded files: " + (board / "fxcluded.kvb").string());
    EXPECT_EQ(ReadExclusionFile((board / "fxcluded.kvb").string()), std::vector<int32_t>{3});
    EXPECT_EQ(settings::Read(settings::properties::kPollRate), "2");
    EXPECT_TRUE(std::filesystem::exists(windir / "kiv.ini"));
}

// ---------------------------------------------------------------- Versions

TEST_F(Kvconfig, VersionsPageShowsTheSelectedFilesVersionInformation) {
    // The file versions are looked up along PATH, so it is set to the directory of the built
    // programs; there kvconfig.exe can be found and has a version to show.
    kivtest::ScopedEnv path("PATH", KIV_BIN_DIR);
    RunProgram("no", [](TPropertyDialog& d) {
        EXPECT_EQ(Titles(d).back(), " &Versions ");
        auto* page = PageOf<VersionsPage>(d);
        ASSERT_NE(page, nullptr);
        page->Select();
        kivui::TListBox* list = page->ListBox(IDC_FILE_LIST);
        ASSERT_EQ(list->GetCount(), 10);
        EXPECT_EQ(list->GetSelIndex(), 0);
        EXPECT_EQ(list->GetString(0), "kvconfig.exe");
        EXPECT_EQ(page->Static(IDC_VERSION_LINE)->GetText(), "Version 1.20");
        EXPECT_EQ(page->Static(IDC_DESCRIPTION)->GetText(), "Kiv Pro Properties");
        EXPECT_FALSE(page->Static(IDC_COPYRIGHT)->GetText().empty());
        EXPECT_TRUE(kivtest::SaveScreenshot(&d, "kvconfig_versions.png"));

        // The separator, clicked as a user does, shows "-" three times.
        EXPECT_EQ(list->GetString(6), "---------------");
        // The rectangle of a list item is in coordinates of the viewport, so the click has to go
        // to the viewport and not to the list box around it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(6)).center());
        EXPECT_EQ(list->GetSelIndex(), 6);
        EXPECT_EQ(page->Static(IDC_VERSION_LINE)->GetText(), "-");
        EXPECT_EQ(page->Static(IDC_DESCRIPTION)->GetText(), "-");
        EXPECT_EQ(page->Static(IDC_COPYRIGHT)->GetText(), "-");
        Click(d.GetDlgItem(kivui::IDCANCEL));
    });
}

// The about box is the same property dialog with one page. It selects index 1, kiv.exe, where the
// full dialog starts on index 0, kvconfig.exe.
TEST_F(Kvconfig, AboutShowsTheVersionsPageAloneWithKivExeSelected) {
    RunProgram("/about", [](TPropertyDialog& d) {
        EXPECT_EQ(Titles(d), std::vector<std::string>{" &Versions "});
        auto* page = PageOf<VersionsPage>(d);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->ListBox(IDC_FILE_LIST)->GetSelIndex(), 1);
        EXPECT_EQ(page->ListBox(IDC_FILE_LIST)->GetString(1), "kiv.exe");
        // Not installed here: nothing to show.
        EXPECT_EQ(page->Static(IDC_VERSION_LINE)->GetText(), "-");
        EXPECT_TRUE(kivtest::SaveScreenshot(&d, "kvconfig_about.png"));
        Click(d.GetDlgItem(kivui::IDOK));
    });
    EXPECT_TRUE(boxes.Calls().empty());
}

// The word passes through TakeCommandWord first, as in a real start, so the third argument is gone
// before the program chooses its pages.
TEST_F(Kvconfig, AboutWithMoreArgumentsIsStillTheAboutBox) {
    char word[kCommandWordSize];
    const char* args[] = {"kvconfig", "/about", "extra"};
    TakeCommandWord(3, args, word);
    RunProgram(word, [](TPropertyDialog& d) {
        EXPECT_EQ(Titles(d), std::vector<std::string>{" &Versions "});
        Click(d.GetDlgItem(kivui::IDCANCEL));
    });
}

// ---------------------------------------------------------------- Excluded Users

std::vector<std::string> Entries(kivui::TListBox* list) {
    std::vector<std::string> entries;
    for (int i = 0; i < list->GetCount(); ++i) entries.push_back(list->GetString(i));
    return entries;
}

// The ids stand in the same order as the texts from Entries, so entry i of one belongs to entry i
// of the other.
std::vector<int32_t> Ids(kivui::TListBox* list) {
    std::vector<int32_t> ids;
    for (int i = 0; i < list->GetCount(); ++i) ids.push_back(list->GetItemData(i));
    return ids;
}

// Presses Connect and lets the posted commands run until loading has ended.
bool ConnectAndWait(ExcludedUsersPage* page) {
    // A load has two ends: the status line with the final text, or the entry kNoConnection in the
    // list of included users, which also appears after a wrong password. Waiting for the text
    // alone would run into the timeout after a failure. Events are processed during the wait, and
    // false comes back after 10 seconds.
    page->Select();
    QTest::mouseClick(page->GetDlgItem(IDC_CONNECT), Qt::LeftButton);
    return QTest::qWaitFor(
        [page] {
            return page->Static(IDC_STATUS)->GetText() ==
                       "Users you exclude will not be visible in Kiv Pro statistics." ||
                   page->ListBox(IDC_INCLUDED_USERS)->FindExactString(kNoConnection) >= 0;
        },
        10000);
}

TEST_F(Kvconfig, ConnectLoadsTheUsersAndMovesTheExcludedAcross) {
    // User 3 exists in Grail and 17 does not. The known one moves over from the included users,
    // which leaves 6 of 7; the unknown one gets a made-up entry, so its id is still there when the
    // file is written again.
    ASSERT_TRUE(WriteExclusionFile((board / "excluded.kvb").string(), {3, 17}));
    ASSERT_TRUE(StartGrail());
    std::vector<int32_t> excludedIds;
    RunProgram("no", [&](TPropertyDialog& d) {
        EXPECT_EQ(Titles(d), (std::vector<std::string>{" &General ", " Excluded &Users ",
                                                       " Excluded &Files ", " &Versions "}));
        auto* page = PageOf<ExcludedUsersPage>(d);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(ConnectAndWait(page));
        kivui::TListBox* included = page->ListBox(IDC_INCLUDED_USERS);
        kivui::TListBox* excluded = page->ListBox(IDC_EXCLUDED_USERS);
        EXPECT_EQ(Entries(excluded),
                  (std::vector<std::string>{"(17) Unknown user", "van der berg, piet"}));
        EXPECT_EQ(Ids(excluded), (std::vector<int32_t>{17, 3}));
        EXPECT_EQ(included->GetCount(), 6);
        // The names hold one byte per character: \xC9 and \xD6 are the Latin-1 codes of É and Ö.
        EXPECT_GE(included->FindExactString("LIND\xC9N, \xD6STEN"), 0);
        EXPECT_TRUE(page->GetDlgItem(IDC_CONNECT)->isHidden());
        EXPECT_TRUE(page->GetDlgItem(IDC_PASSWORD)->isHidden());
        EXPECT_EQ(page->Static(IDC_STATUS2)->GetText(), "");
        EXPECT_TRUE(kivtest::SaveScreenshot(&d, "kvconfig_excluded_users.png"));

        // "<<" excludes the marked user, ">>" includes one again.
        included->SetSelIndex(included->FindExactString("Daru, Dova"));
        Click(page->GetDlgItem(IDC_TO_EXCLUDED));
        excluded->SetSelIndex(excluded->FindExactString("van der berg, piet"));
        Click(page->GetDlgItem(IDC_TO_INCLUDED));
        EXPECT_EQ(Entries(excluded), (std::vector<std::string>{"(17) Unknown user", "Daru, Dova"}));
        // The id travels with the entry when it changes lists, as the file is written from the ids
        // and not from the names.
        EXPECT_EQ(included->GetItemData(included->FindExactString("van der berg, piet")), 3);
        // The list boxes exist only as long as the dialog, so the ids are copied out to be
        // compared with the file after the run.
        excludedIds = Ids(excluded);
        Click(d.GetDlgItem(kivui::IDOK));
    });
    EXPECT_EQ(excludedIds, (std::vector<int32_t>{17, 12}));
    EXPECT_EQ(ReadExclusionFile((board / "excluded.kvb").string()), excludedIds);
    // The conversation of the page's set-up and the one of Connect both ended.
    ASSERT_TRUE(server.WaitForLines("terminate", 2));
    EXPECT_EQ(kivtest::CountLines(server.Output(), "initiate:"), 2);
}

TEST_F(Kvconfig, ExcludedUsersAreWrittenInListOrder) {
    ASSERT_TRUE(WriteExclusionFile((board / "excluded.kvb").string(), {5, 70000, -1}));
    ASSERT_TRUE(StartGrail());
    RunProgram("no", [](TPropertyDialog& d) {
        auto* page = PageOf<ExcludedUsersPage>(d);
        ASSERT_TRUE(ConnectAndWait(page));
        // Unknown ids are listed with the number in brackets, as in "(17) Unknown user". That puts
        // -1 before 70000, as "-" sorts before "7". An entry "(5)" would stand before "(70000)",
        // so 5 in the last place is listed under a name.
        EXPECT_EQ(Ids(page->ListBox(IDC_EXCLUDED_USERS)), (std::vector<int32_t>{-1, 70000, 5}));
        Click(d.GetDlgItem(kivui::IDOK));
    });
    EXPECT_EQ(ReadText(board / "excluded.kvb"),
              std::string("\xFF\xFF\xFF\xFF\x70\x11\x01\x00\x05\x00\x00\x00", 12));
}

TEST_F(Kvconfig, OkWithoutConnectLeavesExcludedUsersUntouched) {
    // Six bytes are one id and half of another. Reading the file and writing it back would leave
    // four bytes, so comparing the bytes shows that the file was not written at all, which a
    // comparison of ids could not.
    const std::string before("\x01\x00\x00\x00\x02\x00", 6);
    WriteText(board / "excluded.kvb", before);
    ASSERT_TRUE(StartGrail());
    RunProgram("no", [](TPropertyDialog& d) {
        auto* page = PageOf<ExcludedUsersPage>(d);
        page->Select();
        // Nothing loaded: the moves do nothing either.
        Click(page->GetDlgItem(IDC_TO_EXCLUDED));
        EXPECT_TRUE(page->NotLoaded());
        Click(d.GetDlgItem(kivui::IDOK));
    });
    EXPECT_EQ(ReadText(board / "excluded.kvb"), before);
    // The other exclusion file is written even with an empty list, which proves that OK was
    // carried out and that only the unloaded page held back.
    EXPECT_TRUE(std::filesystem::exists(board / "fxcluded.kvb"));
}

// After a refused password both lists hold nothing but kNoConnection. Writing them on OK would
// wipe out the excluded users, so the page must count as not loaded and leave {4} in place.
// Connect and the password field are hidden because the message asks for a restart.
TEST_F(Kvconfig, WrongPasswordEndsTheConversationAndKeepsTheFile) {
    WriteText(windir / "kiv.ini", "[KIV]\nGrailPass=wrong\n");
    ASSERT_TRUE(WriteExclusionFile((board / "excluded.kvb").string(), {4}));
    ASSERT_TRUE(StartGrail({"--password", "Secret"}));
    RunProgram("no", [](TPropertyDialog& d) {
        auto* page = PageOf<ExcludedUsersPage>(d);
        EXPECT_EQ(page->Edit(IDC_PASSWORD)->GetText(), "wrong");
        ASSERT_TRUE(ConnectAndWait(page));
        EXPECT_EQ(Entries(page->ListBox(IDC_INCLUDED_USERS)),
                  std::vector<std::string>{kNoConnection});
        EXPECT_EQ(Entries(page->ListBox(IDC_EXCLUDED_USERS)),
                  std::vector<std::string>{kNoConnection});
        EXPECT_EQ(page->Static(IDC_STATUS)->GetText(), "Bad password for Grail.");
        EXPECT_EQ(page->Static(IDC_STATUS2)->GetText(), "Specify a valid password and restart.");
        EXPECT_TRUE(page->GetDlgItem(IDC_CONNECT)->isHidden());
        EXPECT_TRUE(page->GetDlgItem(IDC_PASSWORD)->isHidden());
        EXPECT_TRUE(kivtest::SaveScreenshot(&d, "kvconfig_excluded_users_bad_password.png"));
        Click(d.GetDlgItem(kivui::IDOK));
    });
    EXPECT_EQ(ReadExclusionFile((board / "excluded.kvb").string()), std::vector<int32_t>{4});
}

// No exclusion file exists here, so all seven users stay among the included ones; the tests with
// one known excluded user expect 6 for that reason.
TEST_F(Kvconfig, RightPasswordLoadsTheUsers) {
    WriteText(windir / "kiv.ini", "[KIV]\nGrailPass=Secret\n");
    ASSERT_TRUE(StartGrail({"--password", "Secret"}));
    RunProgram("no", [](TPropertyDialog& d) {
        auto* page = PageOf<ExcludedUsersPage>(d);
        ASSERT_TRUE(ConnectAndWait(page));
        EXPECT_EQ(page->ListBox(IDC_INCLUDED_USERS)->GetCount(), 7);
        Click(d.GetDlgItem(kivui::IDCANCEL));
    });
}

TEST_F(Kvconfig, LongUserListArrivesWholeBeforeTheExcludedAreMoved) {
    ASSERT_TRUE(WriteExclusionFile((board / "excluded.kvb").string(), {12}));
    // With three rows to a part, the seven users arrive in three parts of 3, 3 and 1. If the
    // excluded were moved after the first part, user 12 would not be in the list yet.
    ASSERT_TRUE(StartGrail({"--part-rows", "3"}));
    RunProgram("no", [](TPropertyDialog& d) {
        auto* page = PageOf<ExcludedUsersPage>(d);
        ASSERT_TRUE(ConnectAndWait(page));
        // Dova Daru comes in the last part and is still found.
        EXPECT_EQ(Entries(page->ListBox(IDC_EXCLUDED_USERS)),
                  std::vector<std::string>{"Daru, Dova"});
        EXPECT_EQ(page->ListBox(IDC_INCLUDED_USERS)->GetCount(), 6);
        Click(d.GetDlgItem(kivui::IDCANCEL));
    });
}

TEST_F(Kvconfig, NoServerGivesNoConnectionAndALaterConnectSucceeds) {
    RunProgram("no", [this](TPropertyDialog& d) {
        auto* page = PageOf<ExcludedUsersPage>(d);
        ASSERT_TRUE(ConnectAndWait(page));
        EXPECT_EQ(Entries(page->ListBox(IDC_EXCLUDED_USERS)),
                  std::vector<std::string>{kNoConnection});
        EXPECT_TRUE(page->NotLoaded());
        // Without a server Connect stays visible, unlike after a wrong password, so the user can
        // try again in the same dialog. The second attempt must also remove the kNoConnection
        // entry of the first.
        EXPECT_FALSE(page->GetDlgItem(IDC_CONNECT)->isHidden());
        ASSERT_TRUE(StartGrail());
        ASSERT_TRUE(ConnectAndWait(page));
        EXPECT_FALSE(page->NotLoaded());
        EXPECT_EQ(page->ListBox(IDC_INCLUDED_USERS)->GetCount(), 7);
        EXPECT_EQ(page->ListBox(IDC_INCLUDED_USERS)->FindExactString(kNoConnection), -1);
        Click(d.GetDlgItem(kivui::IDCANCEL));
    });
}

TEST_F(Kvconfig, ExcludedUsersFileThatCannotBeWrittenIsReported) {
    ASSERT_TRUE(WriteExclusionFile((board / "excluded.kvb").string(), {3}));
    ASSERT_TRUE(StartGrail());
    TPropertyDialog dialog(nullptr, "PROPERTY", kPropertyOptions);
    ExcludedUsersPage users(nullptr);
    GeneralPage generalPage(nullptr);
    dialog.AddPage(" Excluded &Users ", &users);
    dialog.AddPage(" &General ", &generalPage);
    kivui::ModalDriver driver;
    driver.Then([&](kivui::TDialog&) {
        ASSERT_TRUE(ConnectAndWait(&users));
        kivui::TListBox* excluded = users.ListBox(IDC_EXCLUDED_USERS);
        // The only excluded user is moved back, so the list to be written is empty. The write
        // fails, and the file must still hold {3} and not be left empty.
        excluded->SetSelIndex(0);
        Click(users.GetDlgItem(IDC_TO_INCLUDED));
        win::testing::FailNextRenames(1);
        Click(dialog.GetDlgItem(kivui::IDOK));
    });
    EXPECT_EQ(dialog.Execute(), kivui::IDOK);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text,
              "Can't create file for excluded users: " + (board / "excluded.kvb").string());
    EXPECT_EQ(boxes.Calls()[0].caption, "Critical error");
    EXPECT_EQ(boxes.Calls()[0].style, win::MB_OK | win::MB_ICONSTOP);
    EXPECT_EQ(ReadExclusionFile((board / "excluded.kvb").string()), std::vector<int32_t>{3});
    EXPECT_TRUE(std::filesystem::exists(windir / "kiv.ini"));
}

// Grail is slow, and the user presses a button of the dialog while the page
// waits for the users: the half-loaded lists are neither written nor loaded twice.
TEST_F(Kvconfig, ButtonsPressedWhileUsersLoadLoseNothing) {
    struct Case {
        const char* pressed;
        bool onPage;  // the page's Connect, else the dialog's OK
        std::vector<int32_t> written;
    };
    const Case cases[] = {
        {"OK", false, {3, 17}},      // closes at once: excluded.kvb as it was
        {"Connect", true, {17, 3}},  // ignored: one load, then OK writes its list
    };
    WriteText(windir / "kiv.ini", "[KIV]\nTimeOut=0\n");
    // The delay keeps the load unfinished long enough for a click to arrive in the middle of it.
    ASSERT_TRUE(StartGrail({"--delay-ms", "200"}));
    for (const Case& c : cases) {
        // The file is set up anew for each case, because the Connect case ends by writing it in
        // list order.
        ASSERT_TRUE(WriteExclusionFile((board / "excluded.kvb").string(), {3, 17}));
        RunProgram("no", [&](TPropertyDialog& d) {
            auto* page = PageOf<ExcludedUsersPage>(d);
            QWidget* button = c.onPage ? page->GetDlgItem(IDC_CONNECT) : d.GetDlgItem(kivui::IDOK);
            // With a timeout of 0 the wait for Grail shows its notice at once.
            int presses = 0;
            // The factory is called while the page waits for Grail, which makes it the moment to
            // press a button. The zero timer leaves the click to the event loop, so it comes
            // during the wait and not inside this call. Only the first notice triggers a click;
            // later ones are just counted.
            grail::SetTimeoutNoticeFactory([&](kivui::TWindow*, const char*) {
                if (presses++ == 0) QTimer::singleShot(0, [button] { Click(button); });
                return std::make_unique<grail::TimeoutNotice>();
            });
            ASSERT_TRUE(ConnectAndWait(page)) << c.pressed;
            // The factory refers to locals of this callback and must not outlive them. It is reset
            // once more after the run, for the case that an ASSERT_ has left the callback before
            // this line.
            grail::SetTimeoutNoticeFactory(nullptr);
            // One load shows one notice. If the second press of Connect had started another load,
            // the count would be higher.
            EXPECT_EQ(presses, 1) << c.pressed;
            // In the OK case the dialog has already been closed by the click, so there are no
            // lists to check and no second OK to press.
            if (!c.onPage) {
                EXPECT_EQ(d.CloseCode(), kivui::IDOK) << "closed while the users loaded";
                return;
            }
            EXPECT_EQ(Entries(page->ListBox(IDC_EXCLUDED_USERS)),
                      (std::vector<std::string>{"(17) Unknown user", "van der berg, piet"}))
                << c.pressed;
            EXPECT_EQ(page->ListBox(IDC_INCLUDED_USERS)->GetCount(), 6) << c.pressed;
            Click(d.GetDlgItem(kivui::IDOK));
        });
        grail::SetTimeoutNoticeFactory(nullptr);
        EXPECT_EQ(ReadExclusionFile((board / "excluded.kvb").string()), c.written) << c.pressed;
    }
}

// Grail ends the conversation right after an answer part: a whole answer is
// loaded, a part whose successors never come is a failed load; neither leaves
// the page half loaded.
TEST_F(Kvconfig, GrailLeavingAfterAnAnswerPartEndsTheLoad) {
    using win::dde::Frame;
    using win::dde::FrameKind;
    // Flags of 0 mark the part as the whole answer, so the load succeeds. With kDdeAckReq further
    // parts are announced, and the end of the conversation turns the load into a failure.
    struct Case {
        uint16_t flags;  // of the one part Grail sends
        std::vector<std::string> excluded;
        std::vector<int32_t> written;
    };
    const Case cases[] = {
        {0, {"(17) Unknown user", "van der berg, piet"}, {17, 3}},
        {win::kDdeAckReq, {kNoConnection}, {3, 17}},
    };
    for (const Case& c : cases) {
        kivtest::FakeDdePeer peer([&c](const Frame& frame, const kivtest::PeerWrite& write) {
            Frame terminate;
            terminate.kind = FrameKind::Terminate;
            if (frame.kind == FrameKind::Initiate) write(kivtest::InitiateAck(frame));
            if (frame.kind == FrameKind::Terminate) write(*win::dde::EncodeFrame(terminate));
            if (frame.kind != FrameKind::Request) return;
            // The part starts with the number of users as four little-endian bytes, here 2. The
            // length 4 is passed because the literal would otherwise end at its first zero byte.
            std::string part("\x02\0\0\0", 4);
            for (const auto& [id, first, second] :
                 {std::tuple{3, "piet", "van der berg"}, std::tuple{5, "jean", "s\xF8rensen"}}) {
                // A user is a 32-bit little-endian id followed by two name fields, each filled up
                // with zero bytes to kNamePartWidth. The ids 3 and 5 fit into one byte, so three
                // zero bytes complete them.
                part += std::string(1, char(id)) + std::string(3, '\0');
                part += first + std::string(grail::kNamePartWidth - std::strlen(first), '\0');
                part += second + std::string(grail::kNamePartWidth - std::strlen(second), '\0');
            }
            // The data and the end of the conversation go out in one write, so the terminate frame
            // follows the part directly, with no pause in which the page could ask for anything
            // more.
            write(kivtest::DataFrame(frame.item, c.flags, part) +
                  *win::dde::EncodeFrame(terminate));
        });
        ASSERT_TRUE(WriteExclusionFile((board / "excluded.kvb").string(), {3, 17}));
        RunProgram("no", [&](TPropertyDialog& d) {
            auto* page = PageOf<ExcludedUsersPage>(d);
            ASSERT_TRUE(ConnectAndWait(page));
            EXPECT_FALSE(page->Grail().Connected());
            EXPECT_EQ(Entries(page->ListBox(IDC_EXCLUDED_USERS)), c.excluded) << c.flags;
            Click(d.GetDlgItem(kivui::IDOK));
        });
        // After the whole answer OK writes the ids in list order, {17, 3}, with the unknown user
        // sorted first. After the broken one the file must still have its old order, {3, 17}, so
        // the order alone tells whether it was written.
        EXPECT_EQ(ReadExclusionFile((board / "excluded.kvb").string()), c.written) << c.flags;
    }
}

}  // namespace
