// The collector's application, its frame window and main client window:
// CollectorApp builds the frame "Kiv Collect Version 1.10" with the menu
// "MAINMENU"; its client CollectorWindow owns the program's Grail client,
// runs the main dialog "MW" and the commands, and guards the collections
// with `busy`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "collect/filelist.h"
#include "grail/client.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"

class CollectorWindow : public kivui::TWindow {
  public:
    CollectorWindow();
    ~CollectorWindow() override;

    // The collector's error hook: a message box for each refusal.
    void DdeError(uint8_t code);
    grail::GrailClient& Grail() { return grail_; }

    // While a collection dialog or the file-list generation runs.
    bool busy = false;

    // The file-list generation with the selection the dialog handed back.
    void GenerateFileList(const char* path, const collect::FileListOptions& options,
                          const std::vector<int32_t>& libraryIds);

  protected:
    // The Grail client opens its conversation, then the password and the
    // main dialog follow, or the message that Grail does not answer and the
    // end of the program.
    void SetupWindow() override;

  private:
    void CmMainDialog();
    void CmFileList();
    void CmConferences();
    void CmMail();
    void CmRunDodoze();
    void CmRunDirezi();
    void CmAbout();
    // False (with the message) when a collection runs already; else sets busy.
    bool StartCollection();

    grail::GrailClient grail_;
};

// The main dialog: its buttons' commands go to the parent window, posted,
// so that the work starts from the message loop after the click.
class MainDialog : public kivui::TDialog {
  public:
    explicit MainDialog(kivui::TWindow* parent);
};

class CollectorApp : public kivui::TApplication {
  public:
    CollectorApp();
    // With the three-dimensional look and the custom controls on for all of
    // the program's dialogs; both off again afterwards.
    int Run() override;
    CollectorWindow* Client() const { return client_; }

  protected:
    void InitMainWindow() override;

  private:
    CollectorWindow* client_ = nullptr;
};

// The frame's title: the name, a blank when it does not end in one, the version.
std::string FrameTitle(const char* name, const char* version);
