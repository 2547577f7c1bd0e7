/*
 * Keeps one process-wide slot for each kind of hook, and builds the test helpers on top of them. A
 * helper's constructor installs a lambda that captures the helper itself, and its destructor
 * empties the slot, so the slot does not keep a pointer to a dead helper. Emptying does not bring
 * back an earlier hook, so helpers of one kind should not overlap.
 */
#include "platform/ui/hooks.h"

#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"

namespace kivui {
namespace {

// A function-local static is made on first use, so a hook can be set even during static
// initialization.
MessageBoxHook& MessageBoxHookSlot() {
    static MessageBoxHook hook;
    return hook;
}
FileDialogHook& FileDialogHookSlot() {
    static FileDialogHook hook;
    return hook;
}
ModalHook& ModalHookSlot() {
    static ModalHook hook;
    return hook;
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { MessageBoxHookSlot() = std::move(hook); }
const MessageBoxHook& GetMessageBoxHook() { return MessageBoxHookSlot(); }
void SetFileDialogHook(FileDialogHook hook) { FileDialogHookSlot() = std::move(hook); }
const FileDialogHook& GetFileDialogHook() { return FileDialogHookSlot(); }
void SetModalHook(ModalHook hook) { ModalHookSlot() = std::move(hook); }
const ModalHook& GetModalHook() { return ModalHookSlot(); }

MessageBoxRecorder::MessageBoxRecorder() {
    SetMessageBoxHook([this](const MessageBoxCall& call) {
        calls_.push_back(call);
        if (answers_.empty()) return win::MessageBoxDefaultButton(call.style);
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHook(nullptr); }

FileDialogAnswer::FileDialogAnswer(std::optional<std::string> path) : path_(std::move(path)) {
    SetFileDialogHook([this](const FileDialogCall& call) {
        calls_.push_back(call);
        return path_;
    });
}

FileDialogAnswer::~FileDialogAnswer() { SetFileDialogHook(nullptr); }

ModalDriver::ModalDriver() {
    SetModalHook([this](TDialog& dialog) {
        // Recorded before the queue is checked, so runs without a step are listed too.
        runs_.push_back(dialog.ResourceName());
        if (steps_.empty()) return;
        // The step is taken off the queue before it runs, because it may open another modal dialog
        // and so re-enter this hook; the inner run then gets the following step.
        std::function<void(TDialog&)> step = std::move(steps_.front());
        steps_.pop_front();
        step(dialog);
    });
}

ModalDriver::~ModalDriver() { SetModalHook(nullptr); }

}  // namespace kivui
