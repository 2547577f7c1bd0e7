// kivcoll's windows as a user drives them, headless: start-up, the main
// dialog, the guard against a second job, the host programs, and each
// collection dialog from its lists to the written file and the viewer. The
// batch mode must write the same files for the same selection.
#include <gtest/gtest.h>

#include <QAction>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "collect/chooser.h"
#include "collect/collector_window.h"
#include "collect/file_list_dialog.h"
#include "collect/resources.h"
#include "collect_fixture.h"
#include "platform/ui/kivui.h"
#include "testing/run_program.h"

namespace {

using namespace collecttest;
using kivui::TDialog;
using Lines = std::vector<std::string>;
using Step = std::function<void(TDialog&)>;

// Tests compare the box text in full, so the line break between the two sentences is part of what
// is checked.
constexpr char kNoGrail[] =
    "No response from Grail\nMake sure that Grail is running and try again.";
// The hex escape stops at the m because m is no hex digit. A letter from a to f in that place
// would be read into the escape, and the literal would have to be split in two.
constexpr char kBusy[] = "I\xB4m already working on something";

// A test describes the user as a list of steps and hands them to RunCollector, which returns once
// the program has ended. What the steps caused is then read from boxes, from runs and from the
// files under work. Inside a step, app points at the running program; after the run it is null.
class KivcollTest : public CollectTest {
  protected:
    // The base class sets up first, because the lines after it already use root, InstallRecorder
    // and WriteIni.
    void SetUp() override {
        CollectTest::SetUp();
        viewer = root / "bin" / "viewer";
        InstallRecorder(viewer);
        WriteIni("[KIV]\nTextViewer=" + viewer.string() + "\n");
    }

    // Runs kivcoll: each step gets the next modal dialog, the first step the
    // main dialog. Once the last step has returned, the main dialog is closed
    // as a user closes it. Returns the program's exit code.
    int RunCollector(std::vector<Step> steps) {
        kivui::ModalDriver driver;
        // A QPointer turns null when its dialog is destroyed, so the late close below finds out
        // that a step has already closed the main dialog.
        QPointer<TDialog> mainDialog;
        for (size_t i = 0; i < steps.size(); ++i) {
            // The index, the step and the last flag are captured by value, since the loop is over
            // before a dialog opens. With two steps, step 0 remembers the main dialog and has last
            // false; step 1 gets the second dialog and has last true. An empty list registers
            // nothing, so nothing would close a main dialog: it suits runs that end before one
            // opens.
            driver.Then([&, i, step = steps[i], last = i + 1 == steps.size()](TDialog& dialog) {
                if (i == 0) mainDialog = &dialog;
                step(dialog);
                if (last) {
                    // The zero timer puts the close off until an event loop runs again, so the
                    // main dialog is not closed while the last step is still using its own dialog.
                    QTimer::singleShot(0, [&mainDialog] {
                        if (mainDialog) mainDialog->close();
                    });
                }
            });
        }
        // A dialog left open by mistake ends the run instead of the test.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            // ADD_FAILURE records the failure and carries on, so the quit message after it is
            // still posted. The code 99 differs from the 0 and 1 that the tests expect.
            ADD_FAILURE() << "the program did not end";
            kivui::PostQuitMessage(99);
        });
        // The twenty seconds cover the whole run, not one step, so the delays a test gives the
        // server must add up to less. The timer fires from an event loop; a step that blocks
        // without one is not cut short.
        watchdog.start(20000);
        CollectorApp program;
        // Steps reach the frame and the client window through app, so it is set before Run. The
        // program is a local object, and the reset afterwards keeps the pointer from outliving it.
        app = &program;
        const int code = program.Run();
        app = nullptr;
        runs = driver.Runs();
        return code;
    }

    // The same selection through the batch mode: the file it writes.
    std::string Batch(std::vector<std::string> arguments, const char* file) {
        // The list was passed by value, so the output option is added to a copy of the caller's
        // arguments. The name is relative and the file is read back under work, so kivcoll has to
        // resolve it there.
        arguments.insert(arguments.end(), {"--output", file});
        const kivtest::ProgramResult result =
            kivtest::RunProgram(KIV_BIN_DIR "/kivcoll", arguments);
        // A fatal ASSERT cannot be used in a function that returns a value. After a failed run the
        // comparison in the caller therefore still takes place, and the program's error text is
        // printed here.
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        return kivtest::ReadText(work / file);
    }

    // ASSERT_NE leaves Click only. The calling step goes on, so a missing control shows as this
    // failure followed by those of the steps that relied on the click.
    static void Click(TDialog& dialog, int id) {
        QWidget* control = dialog.GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        QTest::mouseClick(control, Qt::LeftButton);
    }

    // Texts come in list order, so a position in the result is also the row number that SetSel and
    // SetSelIndex take.
    static Lines Entries(TDialog& dialog) {
        Lines entries;
        kivui::TListBox* list = dialog.ListBox(collect::kListId);
        for (int i = 0; i < list->GetCount(); ++i) entries.push_back(list->GetString(i));
        return entries;
    }

    // Texts stand in the order the boxes were shown. Comparing the whole vector checks their
    // number and their order as well as the wording.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const kivui::MessageBoxCall& call : boxes.Calls()) texts.push_back(call.text);
        return texts;
    }

    // Calls add up over the test; a step or a loop that wants to count from zero calls Clear
    // first.
    kivui::MessageBoxRecorder boxes;
    std::filesystem::path viewer;
    CollectorApp* app = nullptr;
    // Resource names of the dialogs that were handed to steps, in the order they opened, such as
    // MW and then COLLCONF.
    std::vector<std::string> runs;
};

// No server is started, so the program gives up before its main dialog: exit code 1, one box, and
// no step needed.
TEST_F(KivcollTest, WithoutGrailOnlyTheMessageThenTheEnd) {
    EXPECT_EQ(RunCollector({}), 1);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, kNoGrail);
    EXPECT_EQ(boxes.Calls()[0].caption, "Kiv Collect");
    EXPECT_EQ(boxes.Calls()[0].style, win::MB_OK);
    EXPECT_TRUE(runs.empty()) << "no main dialog";
}

TEST_F(KivcollTest, ANetworkServerWithAnotherKeyIsNamedNotMissing) {
    // One free port is used in four places that must agree: the environment variable, the server's
    // argument, the known-servers line and, through SERVER1, the address the program connects to.
    const uint16_t port = kivtest::FreePort();
    kivtest::ScopedEnv portEnv("KIV_NETDDE_PORT", std::to_string(port));
    kivtest::ScopedEnv hosts("KIV_NETDDE_HOSTS", "SERVER1=127.0.0.1");
    ASSERT_TRUE(StartServer({"--netdde", "127.0.0.1:" + std::to_string(port), "--open-board",
                             "--state-dir", root.string()}));
    WriteIni("[KIV]\nNetDDE=SERVER1\n");
    // The line of a key the server does not have.
    kivtest::WriteText(windir / "kiv_known_servers",
                       "127.0.0.1:" + std::to_string(port) +
                           " sha256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\n");
    EXPECT_EQ(RunCollector({}), 1);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    // Only the start of the text is compared, because the port after the colon differs from run to
    // run.
    EXPECT_EQ(boxes.Calls()[0].text.rfind("the server's key has changed: 127.0.0.1:", 0), 0u)
        << boxes.Calls()[0].text;
    EXPECT_EQ(boxes.Calls()[0].style, win::MB_OK | win::MB_ICONSTOP);
    EXPECT_TRUE(runs.empty()) << "no main dialog";
    // No initiate line in the server's log means that the program stopped at the key, before it
    // opened a conversation.
    EXPECT_EQ(kivtest::CountLines(server.Output(), "initiate:"), 0);
}

TEST_F(KivcollTest, MainDialogOpensAndClosingItEndsTheProgram) {
    ASSERT_TRUE(StartServer());
    const int code = RunCollector({[&](TDialog& main) {
        EXPECT_EQ(main.ResourceName(), "MW");
        EXPECT_EQ(main.windowTitle(), "Kiv Collect");
        EXPECT_EQ(main.Button(118)->text(), "&Filelist");
        EXPECT_EQ(main.Button(147)->text(), "&Mail collection");
        EXPECT_EQ(main.Button(103)->text(), "&Conference collection");
        kivui::TFrameWindow* frame = app->GetMainWindow();
        EXPECT_EQ(frame->windowTitle(), "Kiv Collect Version 1.10");
        EXPECT_TRUE(frame->isVisible()) << "the frame stays behind the main dialog";
        // At (42, 31) dialog units from the client's top left, whole over the frame.
        EXPECT_EQ(main.frameGeometry().topLeft(), app->Client()->mapToGlobal(QPoint(0, 0)) +
                                                      main.MapDialogRect(42, 31, 0, 0).topLeft());
        EXPECT_TRUE(frame->frameGeometry().contains(main.frameGeometry()));
        EXPECT_EQ(frame->MenuItem(118)->text(), "&Filelist...");
        EXPECT_EQ(frame->MenuItem(151)->text(), "Run &Dodoze");
        main.grab().save(QString::fromStdString(Screenshot("collect_main.png")));
        frame->grab().save(QString::fromStdString(Screenshot("collect_frame.png")));
        // The system menu's Close.
        main.close();
    }});
    // A normal close gives 0, where the runs that never reach the main dialog give 1.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(runs, Lines{"MW"});
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(KivcollTest, MenuStartsTheHostProgramsAndTheAboutBox) {
    ASSERT_TRUE(StartServer());
    // The password has to turn up again on the command line of dodoze, as -wsecret, while direzi
    // is started without arguments.
    WriteIni("[KIV]\nGrailPass=secret\n");
    InstallRecorder(windir / "drive_c/VURUD/dodoze");
    InstallRecorder(windir / "drive_c/VURUD/direzi");
    RunCollector({[&](TDialog&) {
        kivui::TFrameWindow* frame = app->GetMainWindow();
        frame->MenuItem(151)->trigger();
        frame->MenuItem(150)->trigger();
        frame->MenuItem(333)->trigger();
    }});
    EXPECT_EQ(WaitForRecord("dodoze"),
              (Lines{(windir / "drive_c/VURUD/dodoze").string(), "-wsecret"}));
    EXPECT_EQ(WaitForRecord("direzi"), Lines{(windir / "drive_c/VURUD/direzi").string()});
    ASSERT_EQ(boxes.Calls().size(), 1u);
    // The first 31 characters are the whole first line with its line break: 30 for the text and 1
    // for the newline. What follows in the box is left unchecked.
    EXPECT_EQ(boxes.Calls()[0].text.substr(0, 31), "Kiv Collect version ALPHA 1.10\n");
    EXPECT_EQ(boxes.Calls()[0].caption, "Kiv Collect");
}

TEST_F(KivcollTest, GrailPasswordIsPresentedAndAWrongOneReported) {
    ASSERT_TRUE(StartServer({"--password", "right"}));
    struct Case {
        const char* password;
        // Inside the struct this name hides the fixture's recorder. In the loop, c.boxes is what
        // the case expects and plain boxes is what was shown.
        Lines boxes;
        size_t conferences;
    };
    // A wrong password does not keep the conference dialog from opening. It opens with an empty
    // list, which is why both cases can run the same two steps.
    const Case cases[] = {
        {"right", {}, 4},
        // Once for the password, once for the first request.
        {"wrong", {"Bad password specified for Grail", "Bad password specified for Grail"}, 0},
    };
    for (const Case& c : cases) {
        WriteIni(std::string("[KIV]\nGrailPass=") + c.password + "\n");
        // Without this, the second case would also count the boxes of the first.
        boxes.Clear();
        RunCollector({[&](TDialog& main) { Click(main, 103); },
                      [&](TDialog& conferences) {
                          EXPECT_EQ(Entries(conferences).size(), c.conferences) << c.password;
                          conferences.SendCommand(kivui::IDCANCEL);
                      }});
        EXPECT_EQ(BoxTexts(), c.boxes) << c.password;
        for (const kivui::MessageBoxCall& call : boxes.Calls()) {
            EXPECT_EQ(call.style, win::MB_ICONSTOP);
        }
        // Events left over from this round are handled now, before the next round creates a new
        // program.
        QCoreApplication::processEvents();
    }
    // The search finds the password inside longer words too, so the test's password must not be a
    // word that the server logs for another reason.
    EXPECT_EQ(server.Output(0).find("right"), std::string::npos) << "the password is not logged";
}

// What the window shows on the screen: its surface as last painted there.
QImage OnScreen(QWidget& window) { return window.screen()->grabWindow(window.winId()).toImage(); }

// The share of the picture button's pixels that show its picture's dark band.
double PictureShare(const QImage& shot, const QRect& button) {
    int band = 0;
    // QRect's bottom and right are the last row and column inside the rectangle, so the loops
    // include them and visit exactly width times height pixels.
    for (int y = button.top(); y <= button.bottom(); ++y) {
        for (int x = button.left(); x <= button.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Dark blue passes and light colours do not: (0, 0, 128) counts, while white fails at
            // its red value of 255.
            if (c.red() < 40 && c.green() < 90 && c.blue() > 100) ++band;
        }
    }
    // The cast comes before the division, as two integers would give 0 for every partly covered
    // button. With 2000 band pixels on a button of 100 by 50 the share is 0.4.
    return double(band) / (button.width() * button.height());
}

TEST_F(KivcollTest, SecondCollectionWhileOneWaitsIsRefused) {
    // Grail is slow: the timeout notice is up while the conference dialog waits.
    WriteIni("[KIV]\nTimeout=0\nTextViewer=" + viewer.string() + "\n");
    // Each answer takes 300 ms, so the timer set to 150 ms below fires inside the first wait.
    ASSERT_TRUE(StartServer({"--delay-ms", "300"}));
    std::string progressText;
    bool noticeUp = false;
    double pictureBefore = 0, pictureRaised = 0;
    RunCollector(
        {[&](TDialog& main) {
             // The dialog needs a moment in the event loop to paint, or the first picture would
             // show an unpainted surface.
             QTest::qWait(50);
             pictureBefore =
                 PictureShare(OnScreen(main), main.GetDlgItem(collect::kMainPictureId)->geometry());
             Click(main, 103);
             // While the conference dialog waits for Grail.
             QTimer::singleShot(150, [&, mainDialog = &main] {
                 // The notice and the progress window are not handed to steps, as the list of runs
                 // at the end shows, so they have to be looked up among the application's
                 // top-level windows.
                 for (QWidget* top : QApplication::topLevelWidgets()) {
                     auto* dialog = dynamic_cast<TDialog*>(top);
                     if (dialog == nullptr || !dialog->isVisible()) continue;
                     if (dialog->ResourceName() == "WARNING") noticeUp = true;
                     if (dialog->ResourceName() == "WORKING") {
                         char text[80];
                         dialog->GetDlgItemText(collect::kWorkingTextId, text, sizeof text);
                         progressText = text;
                         dialog->grab().save(
                             QString::fromStdString(Screenshot("collect_working.png")));
                     }
                 }
                 // The main dialog brought to the front paints whole.
                 mainDialog->raise();
                 mainDialog->activateWindow();
                 // Raising the window only asks for a repaint. The short wait lets it happen
                 // before the picture is taken.
                 QTest::qWait(30);
                 const QImage shot = OnScreen(*mainDialog);
                 shot.save(QString::fromStdString(Screenshot("collect_main_during_wait.png")));
                 pictureRaised = PictureShare(
                     shot, mainDialog->GetDlgItem(collect::kMainPictureId)->geometry());
                 // This is the second job: the click comes while the first one still waits, and
                 // must lead to the busy message instead of a dialog.
                 Click(*mainDialog, 118);
             });
         },
         [&](TDialog& conferences) {
             // The busy flag covers the time the dialog is open, not just the wait for its data.
             EXPECT_TRUE(app->Client()->busy);
             EXPECT_EQ(Entries(conferences).size(), 4u);
             conferences.SendCommand(kivui::IDCANCEL);
         }});
    EXPECT_TRUE(noticeUp);
    EXPECT_EQ(progressText, "Getting conferencedata from grail...");
    // The lower bound gives the next comparison its meaning: a picture that was never painted
    // would have a share of 0 both times, and 0 is near 0.
    EXPECT_GT(pictureBefore, 0.3);
    EXPECT_NEAR(pictureRaised, pictureBefore, 0.02);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, kBusy);
    EXPECT_EQ(boxes.Calls()[0].caption, "Kiv Collect");
    EXPECT_EQ(runs, (Lines{"MW", "COLLCONF"})) << "no file-list dialog";
}

TEST_F(KivcollTest, ConferenceCollectionWritesTheFileAndOpensIt) {
    ASSERT_TRUE(StartServer());
    const std::string path = (work / "conferences.kvt").string();
    // Stands in for the file dialog and answers with this path, so no step is needed for it.
    kivui::FileDialogAnswer chooser(path);
    RunCollector(
        {[&](TDialog& main) { Click(main, 103); },
         [&](TDialog& dialog) {
             EXPECT_EQ(dialog.windowTitle(), "Collect conferences");
             EXPECT_EQ(Entries(dialog), (Lines{"Main board", "Files", "Chains", "Big numbers"}));
             kivui::TListBox* list = dialog.ListBox(collect::kListId);
             // Row and conference number differ: row 1 holds conference 3. Selecting rows 0 and 1
             // below is therefore the same choice as the ids 1,3 given to the batch mode.
             EXPECT_EQ(list->GetItemData(1), 3);
             EXPECT_TRUE(list->IsMultipleSel());
             list->SetSel(0, true);
             list->SetSel(1, true);
             Click(dialog, collect::kChooseFileId);
             EXPECT_EQ(dialog.Edit(collect::kOutputEditId)->GetText(), path);
             dialog.grab().save(QString::fromStdString(Screenshot("collect_conferences.png")));
             // The collection runs inside this call, so the close code can be checked on the next
             // line.
             dialog.SendCommand(kivui::IDOK);
             EXPECT_EQ(dialog.CloseCode(), kivui::IDOK);
         }});
    ASSERT_EQ(chooser.Calls().size(), 1u);
    const kivui::FileDialogCall& call = chooser.Calls()[0];
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.title, "Save file as");
    EXPECT_EQ(call.filters, (std::vector<std::pair<std::string, std::string>>{
                                {"KIV textfiles (*.kvt)", "*.kvt"}, {"All files (*.*)", "*.*"}}));
    // Filters are counted from 1, as in the Windows file dialog, so this is the KIV textfiles
    // entry.
    EXPECT_EQ(call.filterIndex, 1);
    EXPECT_EQ(call.flags & win::OFN_HIDEREADONLY, win::OFN_HIDEREADONLY);

    EXPECT_EQ(WaitForRecord("viewer"), (Lines{viewer.string(), path}));
    const std::string written = kivtest::ReadText(path);
    // The length is 77 for the rule line and 23 for the heading with its line break.
    EXPECT_EQ(written.substr(0, 77 + 23), Line('=') + "Conference: Main board\n");
    EXPECT_NE(written.find("Conference: Files\n"), std::string::npos);
    // The batch run writes to another name, so it leaves the dialog's file alone.
    EXPECT_EQ(Batch({"--collect", "conferences", "--ids", "1,3"}, "batch.kvt"), written);
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(KivcollTest, ConferenceDialogStaysOpenUntilTheFileIsWritten) {
    ASSERT_TRUE(StartServer());
    RunCollector({[&](TDialog& main) { Click(main, 103); },
                  [&](TDialog& dialog) {
                      // No name: nothing happens.
                      dialog.SendCommand(kivui::IDOK);
                      EXPECT_TRUE(boxes.Calls().empty());
                      // The chooser can set a path longer than the dialog takes.
                      dialog.SetDlgItemText(collect::kOutputEditId,
                                            (work / std::string(260, 'a')).string().c_str());
                      // The last part of the path alone has 260 characters, and the folder in
                      // front makes it longer still. The dialog must answer with a message rather
                      // than cut the path off.
                      dialog.SendCommand(kivui::IDOK);
                      EXPECT_EQ(BoxTexts(), Lines{collect::kPathTooLong});
                      boxes.Clear();
                      EXPECT_NE(dialog.CloseCode(), kivui::IDOK);
                      EXPECT_TRUE(boxes.Calls().empty());
                      dialog.SetDlgItemText(collect::kOutputEditId, "missing\\empty.kvt");
                      dialog.SendCommand(kivui::IDOK);
                      EXPECT_NE(dialog.CloseCode(), kivui::IDOK);
                      // A failed ASSERT leaves this step only. The main dialog is closed
                      // afterwards in the usual way, so the run still ends.
                      ASSERT_EQ(boxes.Calls().size(), 1u);
                      EXPECT_EQ(boxes.Calls()[0].text, "Can't create outputfile.");
                      EXPECT_EQ(boxes.Calls()[0].caption, "Error");
                      EXPECT_EQ(boxes.Calls()[0].style,
                                win::MB_TASKMODAL | win::MB_ICONEXCLAMATION);
                      // Nothing selected: an empty file, shown all the same.
                      dialog.SetDlgItemText(collect::kOutputEditId, "empty.kvt");
                      // This is the fourth OK in the same dialog. The refusals before it must have
                      // left the dialog usable.
                      dialog.SendCommand(kivui::IDOK);
                      EXPECT_EQ(dialog.CloseCode(), kivui::IDOK);
                  }});
    EXPECT_EQ(WaitForRecord("viewer"), (Lines{viewer.string(), (work / "empty.kvt").string()}));
    EXPECT_EQ(kivtest::ReadText(work / "empty.kvt"), "");
    EXPECT_EQ(app, nullptr);
}

TEST_F(KivcollTest, OkWhileCollectingStartsNoSecondJob) {
    ASSERT_TRUE(StartServer({"--delay-ms", "15"}));
    RunCollector({[&](TDialog& main) { Click(main, 103); },
                  [&](TDialog& dialog) {
                      // Row 1 is conference 3, which is the id in the expected request and in the
                      // batch run below.
                      dialog.ListBox(collect::kListId)->SetSel(1, true);
                      dialog.SetDlgItemText(collect::kOutputEditId, "files.kvt");
                      // The user presses OK again while the first OK waits.
                      QTimer::singleShot(20, [&dialog] { Click(dialog, kivui::IDOK); });
                      // The timer for the second click is armed before this call, because the call
                      // returns only when the collection is done. With 15 ms for each answer, the
                      // click at 20 ms lands while it is running.
                      dialog.SendCommand(kivui::IDOK);
                      EXPECT_EQ(dialog.CloseCode(), kivui::IDOK);
                  }});
    // The count has to come before the batch run in the next check, which asks for the same
    // messages.
    EXPECT_EQ(kivtest::CountLines(server.Output(0), "request: MESSAGE 0,3 "), 1);
    EXPECT_EQ(kivtest::ReadText(work / "files.kvt"),
              Batch({"--collect", "conferences", "--ids", "3"}, "batch.kvt"));
}

TEST_F(KivcollTest, FileListWithOneUploaderIsGeneratedAfterTheDialog) {
    ASSERT_TRUE(StartServer());
    RunCollector(
        {[&](TDialog& main) { Click(main, 118); },
         [&](TDialog& dialog) {
             EXPECT_EQ(dialog.windowTitle(), "Create filelist");
             EXPECT_EQ(Entries(dialog), (Lines{"Main board / Dates ", "Files / Uploads (Writable)",
                                               "Files / Archive "}));
             EXPECT_EQ(dialog.IsDlgButtonChecked(106), kivui::BF_CHECKED);
             // The command replaces the selection with the libraries that can be written to, here
             // the one in row 1.
             dialog.SendCommand(141);
             kivui::TListBox* list = dialog.ListBox(collect::kListId);
             EXPECT_EQ(list->GetSelIndexes(), std::vector<int>{1}) << "the writable library";
             // The click opens the user chooser, and the third step runs inside it before control
             // comes back here. That is why the uploader can be checked right away. As the third
             // step is the last, the close of the main dialog is already queued while this dialog
             // is still open.
             Click(dialog, 140);
             // A cast to a reference throws if the dialog is of another type, so a wrong dialog
             // cannot pass unnoticed.
             auto& files = dynamic_cast<FileListDialog&>(dialog);
             EXPECT_TRUE(files.uploaderChoice);
             EXPECT_EQ(files.uploaderId, 12);
             EXPECT_EQ(dialog.Static(130)->GetText(),
                       "Only files uploaded by user 0012 Dova Daru will be selected.");
             list->SetSel(0, true);
             Click(dialog, 109);
             Click(dialog, 107);
             dialog.SetDlgItemText(collect::kOutputEditId, "list.kvt");
             // Field 116 takes the start date with the month first, and the batch run passes the
             // same date as --from. JAN20.ZIP, dated 1-20-96, lies after it and stays in the list.
             dialog.SetDlgItemText(116, "01-01-96");
             dialog.grab().save(QString::fromStdString(Screenshot("collect_filelist.png")));
             dialog.SendCommand(kivui::IDOK);
             EXPECT_EQ(dialog.CloseCode(), kivui::IDOK);
         },
         [&](TDialog& users) {
             EXPECT_EQ(users.windowTitle(), "Select user");
             const Lines entries = Entries(users);
             ASSERT_EQ(entries.size(), 8u);
             EXPECT_EQ(entries[5], "0012 Dova Daru");
             kivui::TListBox* list = users.ListBox(collect::kListId);
             // The first user is selected from the start, so the test has to pick another row to
             // show that the choice is carried back.
             EXPECT_EQ(list->GetSelIndex(), 0);
             list->SetSelIndex(list->FindString("0012"));
             users.grab().save(QString::fromStdString(Screenshot("collect_findul.png")));
             users.SendCommand(kivui::IDOK);
         }});
    EXPECT_EQ(runs, (Lines{"MW", "FILELIST", "FINDUL"}));
    const std::string path = (work / "list.kvt").string();
    EXPECT_EQ(WaitForRecord("viewer"), (Lines{viewer.string(), path}));
    const std::string written = kivtest::ReadText(path);
    EXPECT_NE(written.find("   JAN20.ZIP\t     100\t   1-20-96\t   1\t0012 Dova Daru [Dova]\n"),
              std::string::npos)
        << written;
    EXPECT_EQ(written.find("LATE.ZIP"), std::string::npos);
    EXPECT_EQ(Batch({"--collect", "filelist", "--ids", "3,1", "--show", "uploaders", "--downloads",
                     "--uploader", "12", "--from", "01-01-96"},
                    "batch.kvt"),
              written);
    EXPECT_EQ(app, nullptr);
}

TEST_F(KivcollTest, FileListNeedsAnOutputName) {
    ASSERT_TRUE(StartServer());
    RunCollector({[&](TDialog& main) { Click(main, 118); },
                  [&](TDialog& dialog) {
                      // Unlike the conference dialog, which ignores OK without a name, this one
                      // shows a message. Both stay open.
                      dialog.SendCommand(kivui::IDOK);
                      EXPECT_NE(dialog.CloseCode(), kivui::IDOK);
                      dialog.SendCommand(kivui::IDCANCEL);
                  }});
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Please enter filename for output.");
    EXPECT_EQ(boxes.Calls()[0].style, win::MB_TASKMODAL | win::MB_ICONINFORMATION);
    EXPECT_FALSE(Recorded("viewer"));
}

TEST_F(KivcollTest, MailFromOneUserAfterTheDialogsChecks) {
    // Each answer takes 20 ms, which keeps the progress window up long enough for the look at 30
    // ms to find it.
    ASSERT_TRUE(StartServer({"--delay-ms", "20"}));
    bool gauge = false;
    RunCollector({[&](TDialog& main) {
                      Click(main, 147);
                      // The progress window of the set-up, with its gauge.
                      QTimer::singleShot(30, [&] {
                          for (QWidget* top : QApplication::topLevelWidgets()) {
                              auto* working = dynamic_cast<TDialog*>(top);
                              if (working && working->ResourceName() == "WORKING" &&
                                  working->isVisible() && working->Gauge(collect::kGaugeId)) {
                                  gauge = true;
                                  working->grab().save(QString::fromStdString(
                                      Screenshot("collect_working_gauge.png")));
                              }
                          }
                      });
                  },
                  [&](TDialog& dialog) {
                      EXPECT_EQ(dialog.windowTitle(), "Private mail");
                      // Ids are padded to at least four digits, and 10000 simply takes five. This
                      // list has six users and the file list's chooser eight, so row numbers do
                      // not carry over: user 12 is row 3 here and row 5 there.
                      EXPECT_EQ(Entries(dialog),
                                (Lines{"0001 \xD6sten Lind\xE9n", "0002 Divu-Lena \xC5kesson",
                                       "0003 Piet Van Der Berg", "0012 Dova Daru", "1000 Kilo User",
                                       "10000 Myria User"}));
                      EXPECT_EQ(dialog.IsDlgButtonChecked(104), kivui::BF_CHECKED);
                      // The three refusals come in a fixed order, one for each OK: no file name,
                      // then a name but no user, then both but a folder that does not exist. Each
                      // message can appear only once the earlier lack is filled.
                      dialog.SendCommand(kivui::IDOK);
                      dialog.SetDlgItemText(collect::kOutputEditId, "missing/mail.kvt");
                      dialog.SendCommand(kivui::IDOK);
                      dialog.ListBox(collect::kListId)->SetSelIndex(0);
                      dialog.SendCommand(kivui::IDOK);
                      EXPECT_NE(dialog.CloseCode(), kivui::IDOK);
                      // The two buttons exclude each other, so choosing 103 clears 104. It is the
                      // choice that the batch mode calls from.
                      Click(dialog, 103);
                      EXPECT_EQ(dialog.IsDlgButtonChecked(104), kivui::BF_UNCHECKED);
                      dialog.SetDlgItemText(collect::kOutputEditId, "mail.kvt");
                      dialog.grab().save(QString::fromStdString(Screenshot("collect_mail.png")));
                      dialog.SendCommand(kivui::IDOK);
                      EXPECT_EQ(dialog.CloseCode(), kivui::IDOK);
                  }});
    EXPECT_TRUE(gauge);
    EXPECT_EQ(BoxTexts(),
              (Lines{"Please enter filename for output.", "Please select a user.",
                     "Can't create outputfile for mailcollection (missing/mail.kvt)."}));
    const std::string path = (work / "mail.kvt").string();
    EXPECT_EQ(WaitForRecord("viewer"), (Lines{viewer.string(), path}));
    const std::string written = kivtest::ReadText(path);
    EXPECT_NE(written.find("Subject: Meeting\n"), std::string::npos) << written;
    // Row 0 was user 0001, hence --user 1.
    EXPECT_EQ(Batch({"--collect", "mail", "--user", "1", "--mode", "from"}, "batch.kvt"), written);
}

}  // namespace
