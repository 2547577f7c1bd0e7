// Hooks that let tests (run headless, QT_QPA_PLATFORM=offscreen) answer what
// would wait for a user: each message box, common file dialog and modal
// dialog run is handed to the hook instead of (or, for dialogs, as well as)
// being shown. With no hook installed everything shows as usual.
//
//   kivui::MessageBoxRecorder boxes;        // answers with the default button
//   boxes.Answer(win::IDNO);                 // or with chosen answers in order
//   ... boxes.Calls()[0].text == "Do you want start Kiv Pro?"
//
//   kivui::FileDialogAnswer file("/tmp/out.kvt");   // the user's choice
//
//   kivui::ModalDriver driver;               // drives modal runs in order
//   driver.Then([](kivui::TDialog& d) { d.Edit(102)->SetText("x"); d.SendCommand(1); });
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kivui {

class TDialog;

struct MessageBoxCall {
    std::string text;
    std::string caption;  // as shown: the default caption for a null one
    uint32_t style;       // the MB_* style word
    bool hasOwner;
};
// Returns the id of the button pressed (IDOK, IDYES, ...).
using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
void SetMessageBoxHook(MessageBoxHook hook);
const MessageBoxHook& GetMessageBoxHook();

struct FileDialogCall {
    bool save;
    std::string title;
    std::vector<std::pair<std::string, std::string>> filters;  // description, patterns
    int filterIndex;                                           // 1-based, as the caller gave it
    uint32_t flags;                                            // OFN_*
    std::string initialFile;
    std::string initialDir;
};
// Returns the path the user confirmed, or nothing for Cancel. The answer is
// taken as the user's confirmed choice: the dialog's own checks do not apply.
using FileDialogHook = std::function<std::optional<std::string>(const FileDialogCall&)>;
void SetFileDialogHook(FileDialogHook hook);
const FileDialogHook& GetFileDialogHook();

// Called from the message loop of every modal run, once the dialog is on
// screen and its loop is running.
using ModalHook = std::function<void(TDialog&)>;
void SetModalHook(ModalHook hook);
const ModalHook& GetModalHook();

// Installs a message box hook for its lifetime and records every box.
class MessageBoxRecorder {
  public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
    // Queues an answer; boxes without a queued answer get their default button.
    void Answer(int id) { answers_.push_back(id); }
    const std::vector<MessageBoxCall>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }

  private:
    std::vector<MessageBoxCall> calls_;
    std::deque<int> answers_;
};

// Installs a file dialog hook that confirms the given path (nothing: Cancel).
class FileDialogAnswer {
  public:
    explicit FileDialogAnswer(std::optional<std::string> path);
    ~FileDialogAnswer();
    FileDialogAnswer(const FileDialogAnswer&) = delete;
    FileDialogAnswer& operator=(const FileDialogAnswer&) = delete;
    const std::vector<FileDialogCall>& Calls() const { return calls_; }

  private:
    std::optional<std::string> path_;
    std::vector<FileDialogCall> calls_;
};

// Installs a modal hook that hands each modal run to the next queued step;
// runs without a step are left to run (a step queued later does not reach
// them). Records the resource name of every run.
class ModalDriver {
  public:
    ModalDriver();
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;
    void Then(std::function<void(TDialog&)> step) { steps_.push_back(std::move(step)); }
    const std::vector<std::string>& Runs() const { return runs_; }

  private:
    std::deque<std::function<void(TDialog&)>> steps_;
    std::vector<std::string> runs_;
};

}  // namespace kivui
