#include "collect/collector_window.h"

#include <cstdio>

#include "collect/client.h"
#include "collect/conference_dialog.h"
#include "collect/file_list_dialog.h"
#include "collect/launch.h"
#include "collect/mail_dialog.h"
#include "collect/resources.h"
#include "collect/working.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "settings/settings.h"

using namespace collect;

namespace {

constexpr char kNoGrail[] =
    "No response from Grail\nMake sure that Grail is running and try again.";
constexpr char kBusy[] = "I\xB4m already working on something";
constexpr char kAbout[] =
    "Kiv Collect version ALPHA 1.10\n"
    "Conferences, file lists and private mail from Grail as text files.";

// The commands the main dialog hands to its parent.
constexpr int kForwardedCommands[] = {CM_FILELIST,  CM_CONFERENCES, CM_MAIL,
                                      CM_RUNDODOZE, CM_RUNDIREZI,   CM_ABOUT};

}  // namespace

CollectorWindow::CollectorWindow()
    : grail_(this, CollectorPolicy([this](uint8_t code) { DdeError(code); },
                                   [this] {
                                       MessageBox(kLockFailureText, kLockFailureCaption,
                                                  win::MB_OK | win::MB_ICONINFORMATION);
                                   })) {
    OnCommand(CM_MAINDIALOG, &CollectorWindow::CmMainDialog);
    OnCommand(CM_FILELIST, &CollectorWindow::CmFileList);
    OnCommand(CM_CONFERENCES, &CollectorWindow::CmConferences);
    OnCommand(CM_MAIL, &CollectorWindow::CmMail);
    OnCommand(CM_RUNDODOZE, &CollectorWindow::CmRunDodoze);
    OnCommand(CM_RUNDIREZI, &CollectorWindow::CmRunDirezi);
    OnCommand(CM_ABOUT, &CollectorWindow::CmAbout);
}

CollectorWindow::~CollectorWindow() {
    // The program ends with its main client window; the Grail client ends
    // the conversation as it goes.
    kivui::PostQuitMessage(0);
}

void CollectorWindow::SetupWindow() {
    kivui::TWindow::SetupWindow();
    grail_.Open();
    if (!grail_.Connected()) {
        // A server that must not be talked to is named as such: "no
        // response" would send the user to start a Grail that is running.
        if (!grail_.ConnectionRefusal().empty()) {
            MessageBox(grail_.ConnectionRefusal().c_str(), kCaption, win::MB_OK | win::MB_ICONSTOP);
        } else {
            MessageBox(kNoGrail, kCaption, win::MB_OK);
        }
        std::fprintf(stderr, "kivcoll: no response from Grail\n");
        kivui::PostQuitMessage(1);
        return;
    }
    grail_.Password(settings::Read(settings::collector::kGrailPass).c_str());
    PostCommand(CM_MAINDIALOG);
}

void CollectorWindow::DdeError(uint8_t code) {
    MessageBox(DdeErrorText(code).c_str(), kCaption, win::MB_OK | win::MB_ICONSTOP);
}

void CollectorWindow::CmMainDialog() {
    MainDialog(this).Execute();
    // However the main dialog was closed, the program ends with it.
    kivui::PostQuitMessage(0);
}

bool CollectorWindow::StartCollection() {
    // Every wait for Grail dispatches the program's messages, so a second
    // command can arrive while a collection waits; the one client cannot
    // serve two.
    if (busy) {
        MessageBox(kBusy, kCaption, win::MB_OK);
        return false;
    }
    busy = true;
    return true;
}

void CollectorWindow::CmFileList() {
    if (!StartCollection()) return;
    char path[kFileListPathSize] = "";
    FileListOptions options;
    std::vector<int32_t> libraryIds;
    const int result = FileListDialog(this, grail_, path, options, libraryIds).Execute();
    busy = false;
    if (result == kivui::IDOK) GenerateFileList(path, options, libraryIds);
}

void CollectorWindow::GenerateFileList(const char* path, const FileListOptions& options,
                                       const std::vector<int32_t>& libraryIds) {
    busy = true;
    {
        WorkingWindow progress(this);
        OutputFile file;
        collect::GenerateFileList(
            grail_, path, options, libraryIds, progress, file, [](const std::string& written) {
                ShowFile(settings::collector::kTextViewerForFileList, written);
            });
    }
    busy = false;
}

void CollectorWindow::CmConferences() {
    if (!StartCollection()) return;
    ConferenceDialog(this, grail_).Execute();
    busy = false;
}

void CollectorWindow::CmMail() {
    if (!StartCollection()) return;
    MailDialog(this, grail_).Execute();
    busy = false;
}

void CollectorWindow::CmRunDodoze() { RunDodoze(); }

void CollectorWindow::CmRunDirezi() { RunDirezi(); }

void CollectorWindow::CmAbout() { MessageBox(kAbout, kCaption, win::MB_OK); }

MainDialog::MainDialog(kivui::TWindow* parent) : TDialog(parent, "MW") {
    for (int command : kForwardedCommands) {
        OnCommand(command, [this, command] {
            if (kivui::TWindow* owner = Parent()) owner->PostCommand(command);
        });
    }
}

std::string FrameTitle(const char* name, const char* version) {
    std::string title = name;
    if (title.empty() || title.back() != ' ') title += ' ';
    return title + version;
}

CollectorApp::CollectorApp() : TApplication(kProgramName) { RegisterCollectorResources(); }

int CollectorApp::Run() {
    kivui::Enable3dLook(true);
    kivui::EnableCustomControls(true);
    const int result = TApplication::Run();
    kivui::EnableCustomControls(false);
    kivui::Enable3dLook(false);
    return result;
}

void CollectorApp::InitMainWindow() {
    client_ = new CollectorWindow;
    auto* frame = new kivui::TFrameWindow(
        nullptr, FrameTitle(kProgramName, kProgramVersion).c_str(), client_);
    frame->AssignMenu("MAINMENU");
    frame->SetIcon("IKON1");
    SetMainWindow(frame);
}
