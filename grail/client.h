// GrailClient: one conversation with Grail, requests for query items
// (items.h) and execute commands, and waits for the answers while the
// program's messages keep flowing, with the timeout notice when Grail is slow.
//
// Both programs use the same client. What differs between them is the
// client's ErrorPolicy, which its owner gives it: whom it tells of Grail's
// refusals, of waits that ended without an answer and of an answer block
// that cannot be locked, whether a refusal is forgotten once reported, and
// whether an execute's acknowledgement is dealt with before Execute returns.
// The client itself opens no message box.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "grail/items.h"
#include "platform/dde/dde.h"

class QTimer;

namespace kivui {
class TWindow;
}

namespace grail {

// Grail's return code for a wrong password.
inline constexpr uint8_t kBadPasswordCode = 17;
// The longest execute command "[password(%s)]" gives: 299 characters.
inline constexpr uint32_t kPasswordCommandSize = 300;

// How the owner of a client wants its failures dealt with.
struct ErrorPolicy {
    enum class AfterExecute {
        Return,                   // the acknowledgement is handled when its message comes up
        DispatchWaitingMessages,  // it is handled before Execute returns
    };
    enum class Refusals {
        Remembered,                  // once refused, every later wait ends at once
        ForgottenUnlessBadPassword,  // after the report; a wrong password stays refused
    };

    // Grail refused something, or a wait ended without an answer; the code is
    // the return code of Grail's last acknowledgement. Empty: nobody is told,
    // and the owner looks at the results and ReturnCode() itself.
    std::function<void(uint8_t code)> onError;
    // An answer's data block could not be locked: the part is no answer and
    // counts as the last one.
    std::function<void()> onLockFailure;
    AfterExecute afterExecute = AfterExecute::Return;
    Refusals refusals = Refusals::Remembered;
};

// What became of the last execute.
enum class ExecuteState {
    None,          // nothing handed over yet
    Pending,       // handed over, Grail's acknowledgement not yet in
    Acknowledged,  // Grail took it
    Refused,       // Grail refused it
};

// The time between showing the timeout notice and the end of that wait, the
// last time it was shown; once per program, 0 at start.
extern uint32_t lastMeasured;

// The milliseconds the waits read: win::GetTickCount unless a test drives
// its own clock. Returns the source before; null puts GetTickCount back.
using TickSource = uint32_t (*)();
TickSource SetTickSource(TickSource source);

// What a wait shows while Grail is slow: by default the dialog "WARNING"
// (timeout_dialog.h), a modeless dialog of the client's owner window with
// `estimate` in control 106, shown and painted; destroying the object
// destroys the dialog. The batch run and tests put in notices of their own.
class TimeoutNotice {
  public:
    virtual ~TimeoutNotice() = default;
};
using TimeoutNoticeFactory =
    std::function<std::unique_ptr<TimeoutNotice>(kivui::TWindow* owner, const char* estimate)>;
// Returns the factory before; an empty one puts the dialog back.
TimeoutNoticeFactory SetTimeoutNoticeFactory(TimeoutNoticeFactory factory);

// The text of control 106: string 28, timeout + lastMeasured and " ms" when
// a measurement was made, else string 29.
void TimeoutEstimate(char* buffer, uint32_t size, uint32_t timeout, uint32_t measured);

// The client is a party of the DDE layer (DDE messages are addressed to it
// and dispatched from the event loop). Its owner is the window the timeout
// notice belongs to. Destroying the client ends the conversation.
class GrailClient : public win::DdeWindow {
  public:
    explicit GrailClient(kivui::TWindow* owner, ErrorPolicy policy = {});
    ~GrailClient() override;

    // What the client does when its owner's window is made: reads Timeout
    // from kiv.ini (default 3000) and opens the conversation.
    void Open();
    // Afterwards Connected() is false when no server answered.
    void Initiate();
    bool Connected() const { return serverWindow_ != 0; }
    // When the last Initiate found a network server that must not be talked
    // to (another key than before, no TLS): why, in words for the user.
    const std::string& ConnectionRefusal() const { return connectionRefusal_; }

    // Presents a password: "[password(%s)]". An empty text sends nothing.
    void Password(const char* text);
    // Hands an execute command to Grail; its acknowledgement comes later
    // (see LastExecute), and a refusal is reported through the policy.
    void Execute(const char* command);

    // Asks for an item and waits: the first part of the answer, bounded by
    // its data block, or the reason none came (also told through the
    // policy). The part is valid until the next part arrives or the answer
    // is released; a caller copies what it needs before.
    base::Result<Record> Request(const char* item);
    // While MoreToCome(): acknowledges the part held and waits for the next.
    base::Result<Record> NextPart();
    // While MoreToCome(): acknowledges the part held now, so that Grail makes
    // the next one while the caller still reads this one; NextPart then only
    // waits. The part held stays valid until the next part arrives, which is
    // when the program's messages are dispatched: the caller dispatches none
    // before NextPart (it asks Grail nothing and shows nothing meanwhile).
    void AcknowledgePart();
    // The part held asked for an acknowledgement: Grail sends another one.
    bool MoreToCome() const { return moreToCome_; }
    // Frees the part held and the item's atom; once per answered Request.
    void ReleaseAnswer();
    // Ends the conversation; also done when the client is destroyed.
    void EndConversation();
    // Gives up on Grail, for a run that must end by a deadline: the wait in
    // progress ends and every later one ends at once, without an answer and
    // without a report (the owner knows why); ending the conversation then
    // does not wait for Grail's reply.
    void Abandon() { abandoned_ = true; }
    bool Abandoned() const { return abandoned_; }

    uint32_t Timeout() const { return timeout_; }
    // A refusal came and was not forgotten: every wait ends at once.
    bool Refused() const { return refused_; }
    // The low byte of the status of Grail's last acknowledgement.
    uint8_t ReturnCode() const { return returnCode_; }
    ExecuteState LastExecute() const { return execute_; }

    // The conversation's handles, for checks of the protocol's rules: the
    // server's window (0: none), the data block held, the item's atom.
    win::DdeHwnd ServerWindow() const { return serverWindow_; }
    win::HGLOBAL HeldBlock() const { return answerHandle_; }
    win::ATOM ItemAtom() const { return itemAtom_; }

  private:
    void DdeMessage(uint16_t message, win::DdeHwnd sender, uint32_t lParam) override;
    void EvDdeAck(win::DdeHwnd sender, uint32_t lParam);
    void EvDdeData(win::DdeHwnd sender, uint32_t lParam);
    void EvDdeTerminate(win::DdeHwnd sender);
    base::Result<Record> WaitForAnswer();
    // The part held, bounded by its block.
    Record HeldPart() const;
    void Refuse(uint8_t code);
    void ReportError(uint8_t code);

    kivui::TWindow* owner_;
    ErrorPolicy policy_;
    uint32_t timeout_ = 0;
    win::DdeHwnd serverWindow_ = 0;
    std::string connectionRefusal_;
    bool initiating_ = false;
    uint16_t grailFormat_ = 0;
    win::ATOM itemAtom_ = 0;
    win::HGLOBAL answerHandle_ = 0;
    // Start of the part's data (past the block's flag and format words).
    const char* answer_ = nullptr;
    bool moreToCome_ = false;
    bool acknowledged_ = false;  // the part held was acknowledged already
    bool refused_ = false;
    uint8_t returnCode_ = 0;
    ExecuteState execute_ = ExecuteState::None;
    bool waiting_ = false;
    bool abandoned_ = false;
    // Wakes the rounds of a wait that have nothing to dispatch. Made once and
    // left running from one wait to the next; it stops itself at the first
    // tick that finds no wait, so a run of requests starts no timer per wait.
    std::unique_ptr<QTimer> wake_;
};

}  // namespace grail
