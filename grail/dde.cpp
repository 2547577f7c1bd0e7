#include "grail/dde.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "grail/items.h"
#include "config/settings.h"
#include "grail/warning.h"
#include "platform/clock.h"
#include "platform/profile.h"

uint32_t lastMeasured = 0;

namespace {

constexpr char kIniFile[] = "kiv.ini";
constexpr char kSection[] = "KIV";
constexpr uint32_t kNetDdeTextSize = 255;   // NetDDE: at most 254 characters
constexpr uint32_t kAtomTextSize = 300;
#ifdef KIV_GRAIL_COLLECTOR
constexpr uint32_t kGrailPassTextSize = 255;  // GrailPass: at most 254 characters
#else
constexpr uint32_t kGrailPassTextSize = 256;  // GrailPass: at most 255 characters
#endif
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

std::string GrailPassSetting() {
    char text[kGrailPassTextSize];
    win::GetPrivateProfileString(kSection, "GrailPass", "", text, sizeof text, kIniFile);
    return text;
}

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

DDE::DDE(QWidget* parent) : kivui::TWindow(parent) {}

DDE::~DDE() { EndConversation(); }

void DDE::SetupWindow() {
    kivui::TWindow::SetupWindow();
    // The one reader of the key: a number too large for 32 bits becomes the
    // largest wait, as the properties program and the settings service read it.
    timeout = settings::ReadDdeTimeout();
    Initiate();
}

void DDE::Initiate() {
    initiating = 1;
    char netdde[kNetDdeTextSize];
    win::GetPrivateProfileString(kSection, "NetDDE", "", netdde, sizeof netdde, kIniFile);
    char application[kAtomTextSize];
    const char* topic = "GRAIL";
    if (netdde[0] != '\0') {
        // A network DDE share on the named computer.
        std::snprintf(application, sizeof application, "\\\\%s\\ndde$", netdde);
        topic = "GRAIL$";
    } else {
        std::snprintf(application, sizeof application, "%s", "GRAIL");
    }
    const win::ATOM applicationAtom = win::GlobalAddAtom(application);
    const win::ATOM topicAtom = win::GlobalAddAtom(topic);
    win::SendDdeMessage(win::HWND_BROADCAST, win::WM_DDE_INITIATE, HWindow(),
                        win::MAKELPARAM(applicationAtom, topicAtom));
    win::GlobalDeleteAtom(applicationAtom);
    win::GlobalDeleteAtom(topicAtom);
    grailFormat = win::RegisterClipboardFormat("Grail");
    initiating = 0;
}

void DDE::Password(const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    char command[kPasswordCommandSize];
    const int length = std::snprintf(command, sizeof command, grail::kPasswordCommand, text);
    // A password that would end the command early, or not fit, is not sent:
    // it is refused here as Grail refuses a wrong one.
    if (!SafePassword(text) || length < 0 || static_cast<uint32_t>(length) >= sizeof command) {
        Refuse(kBadPasswordCode);
        ReportError(kBadPasswordCode);
        return;
    }
    Execute(command);
}

void DDE::Execute(const char* command) {
    const uint32_t size = static_cast<uint32_t>(std::strlen(command)) + 1;
    const win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_DDESHARE, size);
    char* bytes = static_cast<char*>(win::GlobalLock(block));
    if (bytes == nullptr) return;
    std::memcpy(bytes, command, size);
    win::GlobalUnlock(block);
    // Without a conversation nothing is handed over and no acknowledgement
    // will come for the block: it is freed here.
    if (win::SendDdeMessage(serverWindow, win::WM_DDE_EXECUTE, HWindow(),
                            win::MAKELPARAM(0, block)) == 0) {
        win::GlobalFree(block);
        return;
    }
    executePending = 1;
#ifdef KIV_GRAIL_COLLECTOR
    // Grail's acknowledgement is waiting now; it is dealt with before Execute
    // returns.
    DispatchWaitingMessages();
#endif
}

void DDE::Request(const char* item) {
    answer = nullptr;
    // A request that got no answer was never released: its atom goes now,
    // before this request's takes its place.
    if (itemAtom != 0) win::GlobalDeleteAtom(itemAtom);
    itemAtom = win::GlobalAddAtom(item);
    win::PostDdeMessage(serverWindow, win::WM_DDE_REQUEST, HWindow(),
                        win::MAKELPARAM(grailFormat, itemAtom));
    WaitForAnswer();
}

void DDE::NextPart() {
    answer = nullptr;
    if (moreToCome) {
        win::PostDdeMessage(serverWindow, win::WM_DDE_ACK, HWindow(),
                            win::MAKELPARAM(win::kDdeAck, itemAtom));
        WaitForAnswer();
    }
}

void DDE::ReleaseAnswer() {
    win::GlobalUnlock(answerHandle);
    win::GlobalFree(answerHandle);
    // Nothing points into the freed block any more, and no later arrival
    // frees it again.
    answerHandle = 0;
    answer = nullptr;
    moreToCome = 0;
    win::GlobalDeleteAtom(itemAtom);
    itemAtom = 0;
}

void DDE::WaitForAnswer() {
    const uint32_t start = Ticks();
    std::unique_ptr<TimeoutNotice> notice;
    uint32_t measuringStart = 0;
    // Wakes the rounds that have nothing to dispatch, so the clock is looked
    // at without the wait spinning.
    QTimer wake;
    wake.start(kRoundMs);
    waiting_ = true;
    while (answer == nullptr && !refused && serverWindow != 0) {
        DispatchWaitingMessages();
        if (answer != nullptr || refused || serverWindow == 0) break;
        if (notice || static_cast<uint32_t>(Ticks() - start) <= timeout) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            continue;
        }
        char estimate[kPasswordCommandSize];
        TimeoutEstimate(estimate, sizeof estimate, timeout, lastMeasured);
        notice = noticeFactory ? noticeFactory(*this, estimate) : ShowWarning(*this, estimate);
        measuringStart = Ticks();
    }
    waiting_ = false;
    if (answer == nullptr) ReportError(returnCode);
    if (notice) {
        lastMeasured = Ticks() - measuringStart;
        notice.reset();
    }
}

void DDE::EndConversation() {
    // Without a conversation there is nobody to wait for.
    if (serverWindow == 0) return;
    win::PostDdeMessage(serverWindow, win::WM_DDE_TERMINATE, HWindow(), 0);
    // Only Grail's WM_DDE_TERMINATE is taken from the queue meanwhile.
    win::PeekDdeMessage(HWindow(), win::WM_DDE_TERMINATE, timeout);
    serverWindow = 0;
}

#ifdef KIV_GRAIL_COLLECTOR
void DDE::DdeError(uint8_t) {}
#endif

void DDE::ReportError(uint8_t code) {
#ifdef KIV_GRAIL_COLLECTOR
    DdeError(code);
#else
    (void)code;
#endif
}

void DDE::Refuse(uint8_t code) {
    returnCode = code;
    refused = 1;
    answer = nullptr;
}

uint32_t DDE::AnswerSize() const {
    if (answer == nullptr || answer == kExecuteOk) return 0;
    const uint32_t size = win::GlobalSize(answerHandle);
    return size > win::kDdeDataHeader ? size - win::kDdeDataHeader : 0;
}

void DDE::DdeMessage(uint16_t message, win::DdeHwnd sender, uint32_t lParam) {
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

void DDE::EvDdeAck(win::DdeHwnd sender, uint32_t lParam) {
    if (initiating) {
        // A server's answer to the initiate; the last one is kept.
        serverWindow = sender;
        win::GlobalDeleteAtom(win::LOWORD(lParam));
        win::GlobalDeleteAtom(win::HIWORD(lParam));
        return;
    }
    const uint16_t status = win::LOWORD(lParam);
    returnCode = static_cast<uint8_t>(status & win::kDdeReturnCodeMask);
    if ((status & win::kDdeAck) == 0) {
        refused = 1;
        answer = nullptr;
        // A running wait reports the refusal itself. Outside a wait only the
        // answer to an execute is reported: a request's refusal that comes
        // after its wait has ended was reported by that wait already.
        if (!waiting_ && executePending) ReportError(returnCode);
    }
    if (executePending) {
        win::GlobalFree(win::HIWORD(lParam));
        executePending = 0;
        // Inside a wait the answer awaited is a request's; an execute's late
        // acknowledgement must not stand in for it.
        if (!refused && !waiting_) answer = kExecuteOk;
    }
}

void DDE::EvDdeData(win::DdeHwnd, uint32_t lParam) {
    if (moreToCome) {
        win::GlobalUnlock(answerHandle);
        win::GlobalFree(answerHandle);
    }
    answerHandle = win::LOWORD(lParam);
    const char* block = static_cast<const char*>(win::GlobalLock(answerHandle));
    if (block == nullptr || win::GlobalSize(answerHandle) < win::kDdeDataHeader) {
        if (block != nullptr) win::GlobalUnlock(answerHandle);
        answer = nullptr;
        moreToCome = 0;
#ifdef KIV_GRAIL_COLLECTOR
        ShowLockFailure(*this);
#endif
        return;
    }
    answer = block + win::kDdeDataHeader;
    const uint16_t flags = static_cast<uint16_t>(static_cast<unsigned char>(block[0]) |
                                                 static_cast<unsigned char>(block[1]) << 8);
    moreToCome = (flags & win::kDdeAckReq) ? 1 : 0;
}

void DDE::EvDdeTerminate(win::DdeHwnd sender) {
    // Only the end of our own conversation counts.
    if (sender != serverWindow) return;
    win::PostDdeMessage(serverWindow, win::WM_DDE_TERMINATE, HWindow(), 0);
    serverWindow = 0;
}

#ifdef KIV_GRAIL_PROPERTIES
KIVDDE::KIVDDE(QWidget* parent) : window_(new DDE(parent)) { window_->SetHidden(true); }

// The parent may have taken the window with it already.
KIVDDE::~KIVDDE() { delete window_.data(); }

bool KIVDDE::Create() { return window_->Create(); }

void KIVDDE::ReleaseAnswer() { window_->ReleaseAnswer(); }

void KIVDDE::EndConversation() { window_->EndConversation(); }
#endif
