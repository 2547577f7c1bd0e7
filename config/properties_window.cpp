/*
 * Carries the command word from the application object through the frame to its client window,
 * which posts itself a command, builds the pages that the word calls for and runs the property
 * dialog. When the dialog closes, the same handler may offer to start the statistics program and
 * then ends the message loop. The window owns both the dialog and its pages, and the dialog has to
 * go first.
 */
#include "config/properties_window.h"

#include <cstring>

#include "config/excluded_pages.h"
#include "config/general_page.h"
#include "config/message.h"
#include "config/resources.h"
#include "config/versions_page.h"
#include "platform/exec.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

namespace {

constexpr char kAppName[] = "kiv_config";
constexpr char kFrameTitle[] = "KivConfig";
// The comparison with it is strict: 31 counts as a failure, 32 as started.
constexpr uint32_t kFirstFailingExecCode = 32;  // WinExec reports failures below 32

}  // namespace

// ---------------------------------------------------------------- PropertiesWindow

PropertiesWindow::PropertiesWindow(const char* word) : kivui::TWindow(nullptr) {
    // A null word becomes kCommandNone. strncpy writes no terminator when the word fills all the
    // bytes it may copy, hence the next line.
    std::strncpy(commandWord, word != nullptr ? word : kCommandNone, kCommandWordSize - 1);
    commandWord[kCommandWordSize - 1] = '\0';
    OnCommand(CM_RUNDIALOG, &PropertiesWindow::CmRunDialog);
}

PropertiesWindow::~PropertiesWindow() {
    // Members are destroyed in reverse order of declaration, which would delete the pages before
    // the dialog that was given pointers to them. After CmRunDialog has finished both are already
    // empty and this does nothing.
    dialog.reset();
    pages.clear();
}

void PropertiesWindow::SetupWindow() {
    kivui::TWindow::SetupWindow();
    // Posted, so that the frame is on screen before the dialog opens.
    PostCommand(CM_RUNDIALOG);
}

void PropertiesWindow::AddPages() {
    auto add = [this](const char* title, std::unique_ptr<TPropertyPage> page) {
        // The dialog gets a bare pointer, while ownership goes to pages. Moving the unique_ptr, or
        // growing the vector, leaves the page itself where it is, so the pointer stays good.
        dialog->AddPage(title, page.get(), true);
        pages.push_back(std::move(page));
    };
    if (IsCommand(commandWord, kCommandAbout)) {
        // The about box: the Versions page alone, with kiv.exe selected.
        add(" &Versions ", std::make_unique<VersionsPage>(this, 1));
        return;
    }
    add(" &General ", std::make_unique<GeneralPage>(this));
    add(" Excluded &Users ", std::make_unique<ExcludedUsersPage>(this));
    add(" Excluded &Files ", std::make_unique<ExcludedFilesPage>(this));
    add(" &Versions ", std::make_unique<VersionsPage>(this, 0));
}

void PropertiesWindow::CmRunDialog() {
    dialog = std::make_unique<TPropertyDialog>(this, "PROPERTY", kPropertyOptions);
    AddPages();
    // OK validates and applies every page, Cancel applies nothing; what
    // follows runs after either.
    dialog->Execute();

    if (IsCommand(commandWord, kCommandGeneralStart)) {
        if (StandardMessageBox(this, kStartQuestion, kPropertiesCaption,
                               win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES) {
            if (win::WinExec(kStatisticsProgram, win::SW_SHOWNORMAL) < kFirstFailingExecCode)
                StandardMessageBox(this, kStartFailed, kPropertiesCaption,
                                   win::MB_OK | win::MB_ICONSTOP);
        }
    }

    // Same order as in the destructor: the dialog before the pages it points to.
    dialog.reset();
    pages.clear();
    kivui::PostQuitMessage(0);
}

// ---------------------------------------------------------------- PropertiesApp

PropertiesApp::PropertiesApp(const char* word) : kivui::TApplication(kAppName) {
    std::strncpy(commandWord, word != nullptr ? word : kCommandNone, kCommandWordSize - 1);
    commandWord[kCommandWordSize - 1] = '\0';
}

void PropertiesApp::InitMainWindow() {
    // Both windows are made with plain new and handed on, the client to the frame and the frame to
    // SetMainWindow; nothing here deletes them.
    auto* frame = new kivui::TFrameWindow(nullptr, kFrameTitle, new PropertiesWindow(commandWord));
    frame->SetIcon(kIconName);
    SetMainWindow(frame);
}
