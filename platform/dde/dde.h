// DDE messages between windows, in the manner of Windows 3.1 DDE: a client
// window starts a conversation with WM_DDE_INITIATE and then posts and
// receives WM_DDE_REQUEST, WM_DDE_DATA, WM_DDE_ACK, WM_DDE_EXECUTE and
// WM_DDE_TERMINATE, with atoms and global memory blocks (global.h) in lParam.
//
// The server is another process. A conversation with application and topic
// goes to the local socket of that pair in the DDE directory (address.h); one
// with a network DDE share "\\HOST\ndde$" goes over TCP to HOST. Posting a
// message writes a frame (frame.h); the peer's frames become messages in the
// receiving window's queue and are dispatched to it from the Qt event loop,
// so "dispatch every waiting message" is QCoreApplication::processEvents.
// A peer that goes away, or sends what is not a well-formed frame, ends the
// conversation: its window receives WM_DDE_TERMINATE as if the peer had sent it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dde/global.h"

namespace win {

// A window handle of the DDE layer: a window of this process, or the window
// that stands for the server of one conversation. 0 means none.
using DdeHwnd = uint16_t;
inline constexpr DdeHwnd HWND_BROADCAST = 0xFFFF;

inline constexpr uint16_t WM_DDE_INITIATE = 0x03E0;
inline constexpr uint16_t WM_DDE_TERMINATE = 0x03E1;
inline constexpr uint16_t WM_DDE_ACK = 0x03E4;
inline constexpr uint16_t WM_DDE_DATA = 0x03E5;
inline constexpr uint16_t WM_DDE_REQUEST = 0x03E6;
inline constexpr uint16_t WM_DDE_EXECUTE = 0x03E8;

// Status word of WM_DDE_ACK: the acknowledged bit, the busy bit, and the
// application's return code in the low byte.
inline constexpr uint16_t kDdeAck = 0x8000;
inline constexpr uint16_t kDdeBusy = 0x4000;
inline constexpr uint16_t kDdeReturnCodeMask = 0x00FF;

// Flag word at the start of a WM_DDE_DATA block; the format word follows,
// then the data (offset 4).
inline constexpr uint16_t kDdeAckReq = 0x8000;
inline constexpr uint16_t kDdeRelease = 0x2000;
inline constexpr uint16_t kDdeResponse = 0x1000;
inline constexpr uint32_t kDdeDataHeader = 4;

constexpr uint32_t MAKELPARAM(uint16_t low, uint16_t high) {
    return static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
}
constexpr uint16_t LOWORD(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
constexpr uint16_t HIWORD(uint32_t value) { return static_cast<uint16_t>(value >> 16); }

// How long a synchronous send waits for the server: the initiate for its
// answer, an execute for its acknowledgement. KIV_DDE_SEND_LIMIT_MS sets
// another limit (tests use it to see what a slower server does).
inline constexpr int kDdeSendLimitMs = 5000;
int DdeSendLimitMs();

// A window that takes part in DDE conversations. It gets a handle when it is
// made; when it is destroyed its conversations end without further messages.
class DdeWindow {
  public:
    DdeWindow();
    virtual ~DdeWindow();
    DdeWindow(const DdeWindow&) = delete;
    DdeWindow& operator=(const DdeWindow&) = delete;

    DdeHwnd HWindow() const { return handle_; }

    // Receives the messages addressed to this window: from the event loop,
    // and during SendDdeMessage(WM_DDE_INITIATE) for the servers' answers.
    virtual void DdeMessage(uint16_t message, DdeHwnd sender, uint32_t lParam) = 0;

  private:
    DdeHwnd handle_;
};

// WM_DDE_INITIATE to HWND_BROADCAST, lParam = application and topic atoms:
// asks the server of that pair and, before returning, hands its WM_DDE_ACK to
// `sender`: the message's sender is the server's window, and its two atoms
// (added for the receiver) name the application and topic.
// WM_DDE_EXECUTE to a server, lParam high word = a block with the command:
// hands the command over and returns when the server has acknowledged it (the
// acknowledgement is then waiting in the sender's queue, with the same block
// in its high word) or after the send limit.
// Returns 1 when the message was handed to a server (for the initiate: when a
// server answered), 0 otherwise; other messages are not sent.
uint32_t SendDdeMessage(DdeHwnd to, uint16_t message, DdeHwnd sender, uint32_t lParam);

// Why the last WM_DDE_INITIATE of this process reached no network DDE server:
// the server it found must not be talked to (it showed another key than
// before, or speaks no TLS). Empty when the initiate was not refused for such
// a reason. The programs show it instead of saying that nobody answered.
std::string LastDdeRefusal();

// Posts WM_DDE_REQUEST (format, item atom), WM_DDE_ACK (status, item atom) or
// WM_DDE_TERMINATE to the server of a conversation of `sender`. False when
// there is no such conversation any more.
bool PostDdeMessage(DdeHwnd to, uint16_t message, DdeHwnd sender, uint32_t lParam);

// Looks for `message` in the queue of `window`, waiting up to `waitMs` for
// frames to arrive; the first one found is removed and true returned.
// Nothing is dispatched meanwhile.
bool PeekDdeMessage(DdeHwnd window, uint16_t message, uint32_t waitMs);

// Whether a message waits in the queue of `window`.
bool DdeMessageWaiting(DdeHwnd window);

// While held (calls nest), messages that come for `window` wait in its queue
// without being handed to the event loop: its owner, waiting for one of them,
// takes them itself with DispatchNextDdeMessage, in the order they came. Once
// no longer held, what is left is dispatched from the event loop as usual.
void HoldDdeMessagesForOwner(DdeHwnd window, bool hold);
// Dispatches the oldest message in the queue of `window` to it; false when
// none waits.
bool DispatchNextDdeMessage(DdeHwnd window);

}  // namespace win
