// DDE, the Grail client: one conversation with Grail, requests for query
// items (items.h) and execute commands, and waits for the answers while the
// program's messages keep flowing, with the timeout dialog when Grail is slow.
//
// One source serves both programs. The collector's build (KIV_GRAIL_COLLECTOR)
// has the error hook DdeError, dispatches the waiting messages right after an
// execute, reports a data block it cannot lock, and lets the hook clear
// `refused`. The properties program's build (KIV_GRAIL_PROPERTIES) calls no
// hook, returns from an execute at once, and never clears `refused`; it adds
// KIVDDE.
#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/dde/dde.h"
#include "platform/ui/window.h"

#if defined(KIV_GRAIL_COLLECTOR) == defined(KIV_GRAIL_PROPERTIES)
#error "build the Grail client for exactly one program: KIV_GRAIL_COLLECTOR or KIV_GRAIL_PROPERTIES"
#endif

class QWidget;
class DDE;

// Grail's return code for a wrong password.
inline constexpr uint8_t kBadPasswordCode = 17;
// What `answer` points at once an execute has been acknowledged.
inline constexpr char kExecuteOk[] = "EXECUTE_OK";
// The longest execute command "[password(%s)]" gives: 299 characters.
inline constexpr uint32_t kPasswordCommandSize = 300;

// The Grail password of kiv.ini (section KIV, key GrailPass, default empty)
// as this program reads it: at most 254 characters in the collector, 255 in
// the properties program.
std::string GrailPassSetting();

// The time between showing the timeout dialog and the end of that wait, the
// last time it was shown; once per program, 0 at start.
extern uint32_t lastMeasured;

// The milliseconds the waits read: win::GetTickCount unless a test drives
// its own clock. Returns the source before; null puts GetTickCount back.
using TickSource = uint32_t (*)();
TickSource SetTickSource(TickSource source);

// What a wait shows while Grail is slow: the dialog `warning`, created with
// control 106 holding `estimate`, shown and painted; destroying the object
// destroys the dialog. Tests put in a notice without a window.
class TimeoutNotice {
  public:
    virtual ~TimeoutNotice() = default;
};
using TimeoutNoticeFactory =
    std::function<std::unique_ptr<TimeoutNotice>(DDE& client, const char* estimate)>;
// Returns the factory before; an empty one puts the dialog back.
TimeoutNoticeFactory SetTimeoutNoticeFactory(TimeoutNoticeFactory factory);

// The text of control 106: string 28, timeout + lastMeasured and " ms" when
// a measurement was made, else string 29.
void TimeoutEstimate(char* buffer, uint32_t size, uint32_t timeout, uint32_t measured);

// The client is a window: the program's messages for it come through the
// event loop, and the timeout dialog belongs to it. Creating it (Create) runs
// SetupWindow; destroying the object ends the conversation.
class DDE : public kivui::TWindow, public win::DdeWindow {
  public:
    explicit DDE(QWidget* parent = nullptr);
    ~DDE() override;

    // Afterwards serverWindow is 0 when no server answered.
    void Initiate();
    // Presents a password: "[password(%s)]". An empty text sends nothing.
    void Password(const char* text);
    // Hands an execute command to Grail; its acknowledgement comes later.
    void Execute(const char* command);
    // Asks for an item and waits: `answer` is then the first part, or null.
    void Request(const char* item);
    // While moreToCome: acknowledges the part held and waits for the next.
    void NextPart();
    // Frees the part held and the item's atom; once per answered Request.
    void ReleaseAnswer();
    void WaitForAnswer();
    // Ends the conversation; called when the client window is destroyed.
    void EndConversation();

#ifdef KIV_GRAIL_COLLECTOR
    // Called when Grail refused something or a wait ended without an answer.
    virtual void DdeError(uint8_t code);
#endif

    // Bytes of data in the answer part held (after the block's 4-byte
    // header); 0 without one. Every read of an answer stays inside them.
    uint32_t AnswerSize() const;

    uint32_t timeout = 0;
    win::DdeHwnd serverWindow = 0;
    uint16_t initiating = 0;
    uint16_t grailFormat = 0;
    win::ATOM itemAtom = 0;
    win::HGLOBAL answerHandle = 0;
    const char* answer = nullptr;
    uint16_t moreToCome = 0;
    uint16_t refused = 0;
    uint8_t returnCode = 0;
    uint16_t executePending = 0;

  protected:
    // After the framework's set-up: reads Timeout from kiv.ini (default 3000)
    // and opens the conversation.
    void SetupWindow() override;
    void DdeMessage(uint16_t message, win::DdeHwnd sender, uint32_t lParam) override;

  private:
    void EvDdeAck(win::DdeHwnd sender, uint32_t lParam);
    void EvDdeData(win::DdeHwnd sender, uint32_t lParam);
    void EvDdeTerminate(win::DdeHwnd sender);
    void Refuse(uint8_t code);
    void ReportError(uint8_t code);

    bool waiting_ = false;
};

#ifdef KIV_GRAIL_PROPERTIES
// The Excluded Users page's Grail client: a DDE window made as a child of the
// page without the visible style, so it never shows. It is created with the
// page's window (reading Timeout and initiating); Create makes it by itself
// for a page whose window exists already.
class KIVDDE {
  public:
    explicit KIVDDE(QWidget* parent);
    ~KIVDDE();
    KIVDDE(const KIVDDE&) = delete;
    KIVDDE& operator=(const KIVDDE&) = delete;

    bool Create();
    void ReleaseAnswer();
    void EndConversation();
    // The page reaches the other operations through the window.
    DDE& Window() { return *window_; }

  private:
    QPointer<DDE> window_;
};
#endif
