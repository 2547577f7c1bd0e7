#include "grail/client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/endian.h"
#include "grail/timeout_dialog.h"
#include "platform/clock.h"
#include "settings/settings.h"

namespace grail {

uint32_t lastMeasured = 0;

namespace {

constexpr uint32_t kAtomTextSize = 300;
// A wait that has nothing to do sleeps this long at most before it looks at
// the clock again.
constexpr int kRoundMs = 10;

TickSource tickSource = nullptr;
TimeoutNoticeFactory noticeFactory;

uint32_t Ticks() { return tickSource ? tickSource() : win::GetTickCount(); }

// Takes every message waiting in the program's queue and dispatches it.
void DispatchWaitingMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Characters that would close the password command and let the rest of the
// text be taken for another one.
bool SafePassword(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        const auto u = static_cast<unsigned char>(*c);
        if (u < 32 || *c == '(' || *c == ')' || *c == '[' || *c == ']') return false;
    }
    return true;
}

}  // namespace

TickSource SetTickSource(TickSource source) {
    TickSource before = tickSource;
    tickSource = source;
    return before;
}

TimeoutNoticeFactory SetTimeoutNoticeFactory(TimeoutNoticeFactory factory) {
    TimeoutNoticeFactory before = std::move(noticeFactory);
    noticeFactory = std::move(factory);
    return before;
}

void TimeoutEstimate(char* buffer, uint32_t size, uint32_t timeout, uint32_t measured) {
    if (measured != 0) {
        std::snprintf(buffer, size, "%s%lu ms", GrailString(kAdjustTimeoutString),
                      static_cast<unsigned long>(static_cast<uint32_t>(timeout + measured)));
    } else {
        std::snprintf(buffer, size, "%s", GrailString(kMeasuringString));
    }
}

GrailClient::GrailClient(kivui::TWindow* owner, ErrorPolicy policy)
    : owner_(owner), policy_(std::move(policy)) {}

GrailClient::~GrailClient() { EndConversation(); }

void GrailClient::Open() {
    // The one reader of the key: a number too large for 32 bits becomes the
    // largest wait, as the properties program and the settings service read it.
    timeout_ = settings::ReadDdeTimeout();
    Initiate();
}

void GrailClient::Initiate() {
    initiating_ = true;
    const std::string netdde = settings::Read(settings::ddeClient::kNetDde);
    char application[kAtomTextSize];
    const char* topic = "GRAIL";
    if (!netdde.empty()) {
        // A network DDE share on the named computer.
        std::snprintf(application, sizeof application, "\\\\%s\\ndde$", netdde.c_str());
        topic = "GRAIL$";
    } else {
        std::snprintf(application, sizeof application, "%s", "GRAIL");
    }
    const win::ATOM applicationAtom = win::GlobalAddAtom(application);
    const win::ATOM topicAtom = win::GlobalAddAtom(topic);
    win::SendDdeMessage(win::HWND_BROADCAST, win::WM_DDE_INITIATE, HWindow(),
                        win::MAKELPARAM(applicationAtom, topicAtom));
    connectionRefusal_ = serverWindow_ == 0 ? win::LastDdeRefusal() : std::string();
    win::GlobalDeleteAtom(applicationAtom);
    win::GlobalDeleteAtom(topicAtom);
    grailFormat_ = win::RegisterClipboardFormat("Grail");
    initiating_ = false;
}

void GrailClient::Password(const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    char command[kPasswordCommandSize];
    const int length = std::snprintf(command, sizeof command, kPasswordCommand, text);
    // A password that would end the command early, or not fit, is not sent:
    // it is refused here as Grail refuses a wrong one.
    if (!SafePassword(text) || length < 0 || static_cast<uint32_t>(length) >= sizeof command) {
        Refuse(kBadPasswordCode);
        ReportError(kBadPasswordCode);
        return;
    }
    Execute(command);
}

void GrailClient::Execute(const char* command) {
    const uint32_t size = static_cast<uint32_t>(std::strlen(command)) + 1;
    const win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_DDESHARE, size);
    char* bytes = static_cast<char*>(win::GlobalLock(block));
    if (bytes == nullptr) return;
    std::memcpy(bytes, command, size);
    win::GlobalUnlock(block);
    // Without a conversation nothing is handed over and no acknowledgement
    // will come for the block: it is freed here.
    if (win::SendDdeMessage(serverWindow_, win::WM_DDE_EXECUTE, HWindow(),
                            win::MAKELPARAM(0, block)) == 0) {
        win::GlobalFree(block);
        return;
    }
    execute_ = ExecuteState::Pending;
    // Grail's acknowledgement is waiting now; with this policy it is dealt
    // with before Execute returns.
    if (policy_.afterExecute == ErrorPolicy::AfterExecute::DispatchWaitingMessages) {
        DispatchWaitingMessages();
    }
}

base::Result<Record> GrailClient::Request(const char* item) {
    answer_ = nullptr;
    acknowledged_ = false;
    // A request that got no answer was never released: its atom goes now,
    // before this request's takes its place.
    if (itemAtom_ != 0) win::GlobalDeleteAtom(itemAtom_);
    itemAtom_ = win::GlobalAddAtom(item);
    win::PostDdeMessage(serverWindow_, win::WM_DDE_REQUEST, HWindow(),
                        win::MAKELPARAM(grailFormat_, itemAtom_));
    return WaitForAnswer();
}

base::Result<Record> GrailClient::NextPart() {
    answer_ = nullptr;
    // The last part was read already: nothing is asked for, nothing reported.
    if (!moreToCome_) return base::MakeError("Grail has no further part of this answer");
    if (!acknowledged_) {
        win::PostDdeMessage(serverWindow_, win::WM_DDE_ACK, HWindow(),
                            win::MAKELPARAM(win::kDdeAck, itemAtom_));
    }
    acknowledged_ = false;
    return WaitForAnswer();
}

void GrailClient::AcknowledgePart() {
    if (!moreToCome_ || acknowledged_ || answer_ == nullptr) return;
    win::PostDdeMessage(serverWindow_, win::WM_DDE_ACK, HWindow(),
                        win::MAKELPARAM(win::kDdeAck, itemAtom_));
    acknowledged_ = true;
}

void GrailClient::ReleaseAnswer() {
    win::GlobalUnlock(answerHandle_);
    win::GlobalFree(answerHandle_);
    // Nothing points into the freed block any more, and no later arrival
    // frees it again.
    answerHandle_ = 0;
    answer_ = nullptr;
    moreToCome_ = false;
    acknowledged_ = false;
    win::GlobalDeleteAtom(itemAtom_);
    itemAtom_ = 0;
}

base::Result<Record> GrailClient::WaitForAnswer() {
    const uint32_t start = Ticks();
    std::unique_ptr<TimeoutNotice> notice;
    uint32_t measuringStart = 0;
    // Wakes the rounds that have nothing to dispatch, so the clock is looked
    // at without the wait spinning.
    if (!wake_) {
        wake_ = std::make_unique<QTimer>();
        QObject::connect(wake_.get(), &QTimer::timeout, [this] {
            if (!waiting_) wake_->stop();
        });
    }
    if (!wake_->isActive()) wake_->start(kRoundMs);
    waiting_ = true;
    // Grail's messages are taken from the client's queue here, as they come,
    // rather than posted to the event loop and dispatched from there; other
    // events are handled by the wait for more events.
    win::HoldDdeMessagesForOwner(HWindow(), true);
    while (answer_ == nullptr && !refused_ && !abandoned_ && serverWindow_ != 0) {
        // What ends a wait between rounds is a message of Grail's in the
        // client's queue; without one the round goes straight to the wait
        // for more events.
        while (win::DispatchNextDdeMessage(HWindow())) {
        }
        if (answer_ != nullptr || refused_ || abandoned_ || serverWindow_ == 0) break;
        if (notice || static_cast<uint32_t>(Ticks() - start) <= timeout_) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            continue;
        }
        char estimate[kPasswordCommandSize];
        TimeoutEstimate(estimate, sizeof estimate, timeout_, lastMeasured);
        notice =
            noticeFactory ? noticeFactory(owner_, estimate) : ShowTimeoutDialog(owner_, estimate);
        measuringStart = Ticks();
    }
    win::HoldDdeMessagesForOwner(HWindow(), false);
    waiting_ = false;
    // Why the wait ended, before the report may forget a refusal.
    std::string reason;
    if (answer_ == nullptr && abandoned_) {
        reason = "Grail was given up on";
    } else if (answer_ == nullptr) {
        reason = refused_ ? "Grail refused it (return code " + std::to_string(returnCode_) + ")"
                          : "no conversation with Grail";
        ReportError(returnCode_);
    }
    if (notice) {
        lastMeasured = Ticks() - measuringStart;
        notice.reset();
    }
    // Read after the report, as the owner sees the client when the wait is
    // over.
    if (answer_ == nullptr) return base::MakeError(reason.empty() ? "no answer" : reason);
    return HeldPart();
}

void GrailClient::EndConversation() {
    // Without a conversation there is nobody to wait for.
    if (serverWindow_ == 0) return;
    win::PostDdeMessage(serverWindow_, win::WM_DDE_TERMINATE, HWindow(), 0);
    // Only Grail's WM_DDE_TERMINATE is taken from the queue meanwhile; a
    // Grail given up on is not waited for.
    if (!abandoned_) win::PeekDdeMessage(HWindow(), win::WM_DDE_TERMINATE, timeout_);
    serverWindow_ = 0;
}

void GrailClient::ReportError(uint8_t code) {
    if (policy_.onError) policy_.onError(code);
    if (policy_.refusals == ErrorPolicy::Refusals::ForgottenUnlessBadPassword &&
        code != kBadPasswordCode) {
        refused_ = false;
    }
}

void GrailClient::Refuse(uint8_t code) {
    returnCode_ = code;
    refused_ = true;
    answer_ = nullptr;
}

Record GrailClient::HeldPart() const {
    if (answer_ == nullptr) return {};
    const uint32_t size = win::GlobalSize(answerHandle_);
    return Record(answer_, size > win::kDdeDataHeader ? size - win::kDdeDataHeader : 0);
}

void GrailClient::DdeMessage(uint16_t message, win::DdeHwnd sender, uint32_t lParam) {
    switch (message) {
        case win::WM_DDE_ACK:
            EvDdeAck(sender, lParam);
            break;
        case win::WM_DDE_DATA:
            EvDdeData(sender, lParam);
            break;
        case win::WM_DDE_TERMINATE:
            EvDdeTerminate(sender);
            break;
        default:
            break;
    }
}

void GrailClient::EvDdeAck(win::DdeHwnd sender, uint32_t lParam) {
    if (initiating_) {
        // A server's answer to the initiate; the last one is kept.
        serverWindow_ = sender;
        win::GlobalDeleteAtom(win::LOWORD(lParam));
        win::GlobalDeleteAtom(win::HIWORD(lParam));
        return;
    }
    const uint16_t status = win::LOWORD(lParam);
    const bool acknowledged = (status & win::kDdeAck) != 0;
    returnCode_ = static_cast<uint8_t>(status & win::kDdeReturnCodeMask);
    if (!acknowledged) {
        refused_ = true;
        answer_ = nullptr;
        // A running wait reports the refusal itself. Outside a wait only the
        // answer to an execute is reported: a request's refusal that comes
        // after its wait has ended was reported by that wait already.
        if (!waiting_ && execute_ == ExecuteState::Pending) ReportError(returnCode_);
    }
    // Looked at again: the report may have dispatched messages.
    if (execute_ == ExecuteState::Pending) {
        win::GlobalFree(win::HIWORD(lParam));
        // An execute's acknowledgement is never an answer: a wait that runs
        // goes on for its request's.
        execute_ = acknowledged ? ExecuteState::Acknowledged : ExecuteState::Refused;
    }
}

void GrailClient::EvDdeData(win::DdeHwnd, uint32_t lParam) {
    if (moreToCome_) {
        win::GlobalUnlock(answerHandle_);
        win::GlobalFree(answerHandle_);
    }
    answerHandle_ = win::LOWORD(lParam);
    const char* block = static_cast<const char*>(win::GlobalLock(answerHandle_));
    if (block == nullptr || win::GlobalSize(answerHandle_) < win::kDdeDataHeader) {
        if (block != nullptr) win::GlobalUnlock(answerHandle_);
        answer_ = nullptr;
        moreToCome_ = false;
        if (policy_.onLockFailure) policy_.onLockFailure();
        return;
    }
    answer_ = block + win::kDdeDataHeader;
    moreToCome_ = (base::ReadLE16(block) & win::kDdeAckReq) != 0;
}

void GrailClient::EvDdeTerminate(win::DdeHwnd sender) {
    // Only the end of our own conversation counts.
    if (sender != serverWindow_) return;
    win::PostDdeMessage(serverWindow_, win::WM_DDE_TERMINATE, HWindow(), 0);
    serverWindow_ = 0;
}

}  // namespace grail
