#include "collect/kivwnd.h"

#include <cstdio>

#include "collect/client.h"
#include "collect/conference_dialog.h"
#include "collect/flus.h"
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

KIVWnd::KIVWnd()
    : grail_(this, CollectorPolicy([this](uint8_t code) { DdeError(code); },
                                   [this] {
                                       MessageBox(kLockFailureText, kLockFailureCaption,
                                                  win::MB_OK | win::MB_ICONINFORMATION);
                                   })) {
    OnCommand(CM_MAINDIALOG, &KIVWnd::CmMainDialog);
    OnCommand(CM_FILELIST, &KIVWnd::CmFileList);
    OnCommand(CM_CONFERENCES, &KIVWnd::CmConferences);
    OnCommand(CM_MAIL, &KIVWnd::CmMail);
    OnCommand(CM_RUNDODOZE, &KIVWnd::CmRunDodoze);
    OnCommand(CM_RUNDIREZI, &KIVWnd::CmRunDirezi);
    OnCommand(CM_ABOUT, &KIVWnd::CmAbout);
}

KIVWnd::~KIVWnd() {
    // The program ends with its main client window; the Grail client ends
    // the conversation as it goes.
    kivui::PostQuitMessage(0);
}

void KIVWnd::SetupWindow() {
    kivui::TWindow::SetupWindow();
    grail_.Open();
    if (!grail_.Connected()) {
        MessageBox(kNoGrail, kCaption, win::MB_OK);
        std::fprintf(stderr, "kivcoll: no response from Grail\n");
        kivui::PostQuitMessage(1);
        return;
    }
    grail_.Password(settings::Read(settings::collector::kGrailPass).c_str());
    PostCommand(CM_MAINDIALOG);
}

void KIVWnd::DdeError(uint8_t code) {
    MessageBox(DdeErrorText(code).c_str(), kCaption, win::MB_OK | win::MB_ICONSTOP);
}

void KIVWnd::CmMainDialog() {
    MainDialog(this).Execute();
    // However the main dialog was closed, the program ends with it.
    kivui::PostQuitMessage(0);
}

bool KIVWnd::StartCollection() {
    // Every wait for Grail dispatches the program's messages, so a second
    // command can arrive while a collection waits; the one client cannot
    // serve two.
    if (busy) {
        MessageBox(kBusy, kCaption, win::MB_OK);
        return false;
    }
    busy = 1;
    return true;
}

void KIVWnd::CmFileList() {
    if (!StartCollection()) return;
    char path[kFileListPathSize] = "";
    FileListOptions options;
    std::vector<int32_t> libraryIds;
    const int result = flus(this, grail_, path, options, libraryIds).Execute();
    busy = 0;
    if (result == kivui::IDOK) GenerateFileList(path, options, libraryIds);
}

void KIVWnd::GenerateFileList(const char* path, const FileListOptions& options,
                              const std::vector<int32_t>& libraryIds) {
    busy = 1;
    {
        WorkingWindow progress(this);
        OutputFile file;
        collect::GenerateFileList(
            grail_, path, options, libraryIds, progress, file, [](const std::string& written) {
                ShowFile(settings::collector::kTextViewerForFileList, written);
            });
    }
    busy = 0;
}

void KIVWnd::CmConferences() {
    if (!StartCollection()) return;
    ConferenceDialog(this, grail_).Execute();
    busy = 0;
}

void KIVWnd::CmMail() {
    if (!StartCollection()) return;
    MailDialog(this, grail_).Execute();
    busy = 0;
}

void KIVWnd::CmRunDodoze() { RunDodoze(); }

void KIVWnd::CmRunDirezi() { RunDirezi(); }

void KIVWnd::CmAbout() { MessageBox(kAbout, kCaption, win::MB_OK); }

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

KIVApp::KIVApp() : TApplication(kProgramName) { RegisterCollectorResources(); }

int KIVApp::Run() {
    kivui::Enable3dLook(true);
    kivui::EnableCustomControls(true);
    const int result = TApplication::Run();
    kivui::EnableCustomControls(false);
    kivui::Enable3dLook(false);
    return result;
}

void KIVApp::InitMainWindow() {
    client_ = new KIVWnd;
    auto* frame = new kivui::TFrameWindow(
        nullptr, FrameTitle(kProgramName, kProgramVersion).c_str(), client_);
    frame->AssignMenu("MAINMENU");
    frame->SetIcon("IKON1");
    SetMainWindow(frame);
}
