#include "platform/dde/dde.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "base/endian.h"
#include "platform/dde/address.h"
#include "platform/dde/frame.h"
#include "platform/dde/link.h"

namespace win {
namespace {

using dde::AckOf;
using dde::Frame;
using dde::FrameKind;
using dde::FrameLink;

struct Queued {
    uint16_t message;
    DdeHwnd sender;
    uint32_t lParam;
};

struct LocalWindow {
    DdeWindow* window = nullptr;
    std::deque<Queued> queue;
    // Dispatch events posted for the queue and not handled yet: each takes
    // the oldest message, if one is left.
    size_t posted = 0;
    // While the window's owner takes its messages itself (DispatchNextDdeMessage),
    // none are posted.
    int held = 0;
};

// One conversation of a window of ours with a server elsewhere. Its handle
// stands for the server's window.
struct Conversation {
    DdeHwnd client = 0;
    std::unique_ptr<FrameLink> link;
    std::deque<HGLOBAL> executes;  // sent, not yet acknowledged, oldest first
    uint32_t executeAcks = 0;      // acknowledgements of executes received
    bool initiating = true;
    bool initiateAnswered = false;
    std::string application;
    std::string topic;
    bool terminateSent = false;
    bool terminateReceived = false;
    // The block a large answer's data is being read into, until it has come.
    HGLOBAL placing = 0;
};

class DispatchEvent : public QEvent {
  public:
    explicit DispatchEvent(DdeHwnd window) : QEvent(Type()), window(window) {}
    static QEvent::Type Type() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    DdeHwnd window;
};

class Dispatcher : public QObject {
  protected:
    void customEvent(QEvent* event) override;
};

class Registry {
  public:
    DdeHwnd NewHandle() {
        DdeHwnd handle = next_;
        while (handle == 0 || handle == HWND_BROADCAST || windows_.count(handle) ||
               conversations_.count(handle)) {
            handle = static_cast<DdeHwnd>(handle + 1);
        }
        next_ = static_cast<DdeHwnd>(handle + 1);
        return handle;
    }

    std::map<DdeHwnd, LocalWindow> windows_;
    std::map<DdeHwnd, std::unique_ptr<Conversation>> conversations_;

    Conversation* Find(DdeHwnd server) {
        auto it = conversations_.find(server);
        return it == conversations_.end() ? nullptr : it->second.get();
    }

    Dispatcher* GetDispatcher() {
        if (!dispatcher_) dispatcher_ = std::make_unique<Dispatcher>();
        return dispatcher_.get();
    }

  private:
    DdeHwnd next_ = 1;
    std::unique_ptr<Dispatcher> dispatcher_;
};

Registry& Reg() {
    static Registry registry;
    return registry;
}

void DropQueued(const Queued& queued) {
    // A data block nobody will receive would be lost; free it.
    if (queued.message == WM_DDE_DATA) GlobalFree(LOWORD(queued.lParam));
}

void PostDispatch(DdeHwnd handle, LocalWindow& window) {
    if (QCoreApplication::instance() == nullptr) return;
    QCoreApplication::postEvent(Reg().GetDispatcher(), new DispatchEvent(handle));
    ++window.posted;
}

void Enqueue(DdeHwnd window, uint16_t message, DdeHwnd sender, uint32_t lParam) {
    auto it = Reg().windows_.find(window);
    if (it == Reg().windows_.end()) {
        DropQueued({message, sender, lParam});
        return;
    }
    it->second.queue.push_back({message, sender, lParam});
    if (it->second.held == 0) PostDispatch(window, it->second);
}

void Dispatcher::customEvent(QEvent* event) {
    if (event->type() != DispatchEvent::Type()) return;
    const DdeHwnd handle = static_cast<DispatchEvent*>(event)->window;
    auto it = Reg().windows_.find(handle);
    if (it == Reg().windows_.end()) return;
    if (it->second.posted > 0) --it->second.posted;
    if (it->second.queue.empty()) return;
    const Queued queued = it->second.queue.front();
    it->second.queue.pop_front();
    it->second.window->DdeMessage(queued.message, queued.sender, queued.lParam);
}

// Ends a conversation here: its handle names nobody from now on.
void Close(DdeHwnd server) {
    auto it = Reg().conversations_.find(server);
    if (it == Reg().conversations_.end()) return;
    std::unique_ptr<Conversation> conversation = std::move(it->second);
    Reg().conversations_.erase(it);
    // An answer that did not come whole is nobody's.
    if (conversation->placing != 0) GlobalFree(conversation->placing);
    if (conversation->link) {
        conversation->link->Close();
        // The link may be in the middle of one of its own signals.
        conversation->link.release()->deleteLater();
    }
}

// The peer is gone or spoke out of turn: as if it had sent WM_DDE_TERMINATE.
void PeerEnded(DdeHwnd server) {
    Conversation* conversation = Reg().Find(server);
    if (conversation == nullptr) return;
    if (!conversation->initiating && !conversation->terminateReceived) {
        Enqueue(conversation->client, WM_DDE_TERMINATE, server, 0);
    }
    Close(server);
}

// A block for a Data frame's data of `size` bytes, its flag and format words
// written; the data is for the caller to write. 0 when it cannot be had.
HGLOBAL NewDataBlock(const Frame& head, size_t size, unsigned char*& data) {
    const uint64_t blockSize = uint64_t{kDdeDataHeader} + size;
    if (blockSize > kMaxGlobalBlock) return 0;
    const HGLOBAL block = GlobalAllocToFill(static_cast<uint32_t>(blockSize));
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    if (bytes == nullptr) return 0;
    base::WriteLE16(bytes, head.flags);
    base::WriteLE16(bytes + 2, FindClipboardFormat(head.format.c_str()));
    GlobalUnlock(block);
    data = bytes + kDdeDataHeader;
    return block;
}

HGLOBAL DataBlock(const Frame& frame) {
    unsigned char* data = nullptr;
    const HGLOBAL block = NewDataBlock(frame, frame.data.size(), data);
    if (block != 0 && !frame.data.empty()) {
        std::memcpy(data, frame.data.data(), frame.data.size());
    }
    return block;
}

// The data of a large answer goes straight from the socket into its block.
char* PlaceData(DdeHwnd server, const Frame& head, size_t size) {
    Conversation* conversation = Reg().Find(server);
    // A server that answers before the initiate was answered is refused as
    // the frame comes whole.
    if (conversation == nullptr || conversation->initiating) return nullptr;
    unsigned char* data = nullptr;
    const HGLOBAL block = NewDataBlock(head, size, data);
    if (block == 0) return nullptr;
    if (conversation->placing != 0) GlobalFree(conversation->placing);
    conversation->placing = block;
    return reinterpret_cast<char*>(data);
}

void DataPlacedFromServer(DdeHwnd server, const Frame& head) {
    Conversation* conversation = Reg().Find(server);
    if (conversation == nullptr || conversation->placing == 0) return;
    const HGLOBAL block = conversation->placing;
    conversation->placing = 0;
    // Item atoms of a conversation are the client's own, so the atom is
    // looked up, not added: a peer cannot grow the atom table.
    Enqueue(conversation->client, WM_DDE_DATA, server,
            MAKELPARAM(block, GlobalFindAtom(head.item.c_str())));
}

void FrameFromServer(DdeHwnd server, const Frame& frame) {
    Conversation* conversation = Reg().Find(server);
    if (conversation == nullptr) return;
    if (conversation->initiating) {
        if (frame.kind == FrameKind::Ack && frame.ackOf == AckOf::Initiate &&
            !conversation->initiateAnswered) {
            conversation->initiateAnswered = true;
            conversation->application = frame.application;
            conversation->topic = frame.topic;
        } else {
            PeerEnded(server);
        }
        return;
    }
    const DdeHwnd client = conversation->client;
    switch (frame.kind) {
        case FrameKind::Ack:
            if (frame.ackOf == AckOf::Item) {
                Enqueue(client, WM_DDE_ACK, server,
                        MAKELPARAM(frame.status, GlobalFindAtom(frame.item.c_str())));
            } else if (frame.ackOf == AckOf::Execute && !conversation->executes.empty()) {
                const HGLOBAL command = conversation->executes.front();
                conversation->executes.pop_front();
                ++conversation->executeAcks;
                Enqueue(client, WM_DDE_ACK, server, MAKELPARAM(frame.status, command));
            } else {
                PeerEnded(server);
            }
            return;
        case FrameKind::Data:
            // Item atoms of a conversation are the client's own, so the atom
            // is looked up, not added: a peer cannot grow the atom table.
            Enqueue(client, WM_DDE_DATA, server,
                    MAKELPARAM(DataBlock(frame), GlobalFindAtom(frame.item.c_str())));
            return;
        case FrameKind::Terminate:
            conversation->terminateReceived = true;
            Enqueue(client, WM_DDE_TERMINATE, server, 0);
            if (conversation->terminateSent) Close(server);
            return;
        default:
            // A server does not initiate, request or execute.
            PeerEnded(server);
            return;
    }
}

std::string AtomName(ATOM atom) {
    char name[dde::kMaxAtomName + 1];
    GlobalGetAtomName(atom, name, sizeof name);
    return name;
}

std::string lastRefusal;

base::Result<std::unique_ptr<FrameLink>> ConnectService(const std::string& application,
                                                        const std::string& topic, int ms) {
    lastRefusal.clear();
    if (std::optional<std::string> computer = dde::NetDdeComputer(application)) {
        base::Result<std::unique_ptr<FrameLink>> link =
            dde::ConnectNetwork(dde::NetDdeAddress(*computer), dde::NetDdePort(), ms);
        lastRefusal = dde::LastNetworkRefusal();
        return link;
    }
    // A directory that someone else could have prepared holds no server of ours.
    if (base::Result<void> checked = dde::CheckDdeDirectory(false); !checked) {
        return checked.error();
    }
    return dde::ConnectLocal(dde::LocalServicePath(application, topic).string(), ms);
}

int Remaining(const QElapsedTimer& clock, int limit) {
    const qint64 left = limit - clock.elapsed();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool Initiate(DdeHwnd sender, uint32_t lParam) {
    auto window = Reg().windows_.find(sender);
    if (window == Reg().windows_.end()) return false;
    const std::string application = AtomName(LOWORD(lParam));
    const std::string topic = AtomName(HIWORD(lParam));
    if (application.empty() || topic.empty()) return false;

    QElapsedTimer clock;
    clock.start();
    base::Result<std::unique_ptr<FrameLink>> connected =
        ConnectService(application, topic, DdeSendLimitMs());
    if (!connected) return false;
    std::unique_ptr<FrameLink> link = std::move(connected).value();

    const DdeHwnd server = Reg().NewHandle();
    auto conversation = std::make_unique<Conversation>();
    conversation->client = sender;
    FrameLink* raw = link.get();
    conversation->link = std::move(link);
    Reg().conversations_[server] = std::move(conversation);
    QObject::connect(raw, &FrameLink::FrameArrived, raw,
                     [server](const Frame& frame) { FrameFromServer(server, frame); });
    QObject::connect(raw, &FrameLink::DataPlaced, raw,
                     [server](const Frame& head) { DataPlacedFromServer(server, head); });
    QObject::connect(raw, &FrameLink::LinkEnded, raw, [server] { PeerEnded(server); });
    raw->SetDataPlace(
        [server](const Frame& head, size_t size) { return PlaceData(server, head, size); });

    Frame initiate;
    initiate.kind = FrameKind::Initiate;
    initiate.application = application;
    initiate.topic = topic;
    if (!raw->Send(initiate)) {
        Close(server);
        return false;
    }
    for (;;) {
        Conversation* current = Reg().Find(server);
        if (current == nullptr) return false;  // refused or gone
        if (current->initiateAnswered) break;
        const int left = Remaining(clock, DdeSendLimitMs());
        if (left == 0) {
            Close(server);
            return false;
        }
        current->link->WaitForBytes(left);
    }
    Conversation* answered = Reg().Find(server);
    answered->initiating = false;
    const ATOM application2 = GlobalAddAtom(answered->application.c_str());
    const ATOM topic2 = GlobalAddAtom(answered->topic.c_str());
    // The server's answer is sent, not posted: it is handled before the
    // initiate returns, as Windows does it.
    window->second.window->DdeMessage(WM_DDE_ACK, server, MAKELPARAM(application2, topic2));
    return true;
}

bool Execute(DdeHwnd server, DdeHwnd sender, uint32_t lParam) {
    Conversation* conversation = Reg().Find(server);
    if (conversation == nullptr || conversation->client != sender || conversation->initiating) {
        return false;
    }
    const HGLOBAL block = HIWORD(lParam);
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    if (bytes == nullptr) return false;
    // The command ends at its zero or at the end of the block, whichever
    // comes first.
    const uint32_t size = GlobalSize(block);
    const void* zero = std::memchr(bytes, '\0', size);
    Frame execute;
    execute.kind = FrameKind::Execute;
    execute.data.assign(bytes, zero ? static_cast<const char*>(zero) - bytes : size);
    GlobalUnlock(block);
    if (!conversation->link->Send(execute)) return false;
    // A peer that has gone ends the conversation while the send is under way
    // (PeerEnded frees it): then nothing was handed over and the block stays
    // the client's.
    conversation = Reg().Find(server);
    if (conversation == nullptr) return false;
    conversation->executes.push_back(block);
    const uint32_t wanted = conversation->executeAcks + 1;

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        Conversation* current = Reg().Find(server);
        if (current == nullptr || current->executeAcks >= wanted) return true;
        const int left = Remaining(clock, DdeSendLimitMs());
        if (left == 0) return true;
        current->link->WaitForBytes(left);
    }
}

}  // namespace

DdeWindow::DdeWindow() : handle_(Reg().NewHandle()) { Reg().windows_[handle_].window = this; }

DdeWindow::~DdeWindow() {
    std::vector<DdeHwnd> mine;
    for (const auto& [server, conversation] : Reg().conversations_) {
        if (conversation->client == handle_) mine.push_back(server);
    }
    for (DdeHwnd server : mine) Close(server);
    auto it = Reg().windows_.find(handle_);
    if (it != Reg().windows_.end()) {
        for (const Queued& queued : it->second.queue) DropQueued(queued);
        Reg().windows_.erase(it);
    }
}

std::string LastDdeRefusal() { return lastRefusal; }

int DdeSendLimitMs() {
    if (const char* text = std::getenv("KIV_DDE_SEND_LIMIT_MS"); text != nullptr && *text != '\0') {
        char* end = nullptr;
        const long ms = std::strtol(text, &end, 10);
        if (*end == '\0' && ms >= 0 && ms <= 600000) return static_cast<int>(ms);
    }
    return kDdeSendLimitMs;
}

uint32_t SendDdeMessage(DdeHwnd to, uint16_t message, DdeHwnd sender, uint32_t lParam) {
    if (message == WM_DDE_INITIATE && to == HWND_BROADCAST) return Initiate(sender, lParam) ? 1 : 0;
    if (message == WM_DDE_EXECUTE) return Execute(to, sender, lParam) ? 1 : 0;
    return 0;
}

bool PostDdeMessage(DdeHwnd to, uint16_t message, DdeHwnd sender, uint32_t lParam) {
    Conversation* conversation = Reg().Find(to);
    if (conversation == nullptr || conversation->client != sender || conversation->initiating) {
        return false;
    }
    Frame frame;
    switch (message) {
        case WM_DDE_REQUEST: {
            char format[dde::kMaxAtomName + 1];
            GetClipboardFormatName(LOWORD(lParam), format, sizeof format);
            frame.kind = FrameKind::Request;
            frame.format = format;
            frame.item = AtomName(HIWORD(lParam));
            break;
        }
        case WM_DDE_ACK:
            frame.kind = FrameKind::Ack;
            frame.ackOf = AckOf::Item;
            frame.status = LOWORD(lParam);
            frame.item = AtomName(HIWORD(lParam));
            break;
        case WM_DDE_TERMINATE: {
            frame.kind = FrameKind::Terminate;
            const bool sent = conversation->link->Send(frame);
            // The send may have found the peer gone and ended the conversation.
            conversation = Reg().Find(to);
            if (conversation == nullptr) return sent;
            conversation->terminateSent = true;
            if (conversation->terminateReceived || !sent) Close(to);
            return sent;
        }
        default:
            return false;
    }
    return conversation->link->Send(frame);
}

bool DdeMessageWaiting(DdeHwnd window) {
    auto it = Reg().windows_.find(window);
    return it != Reg().windows_.end() && !it->second.queue.empty();
}

void HoldDdeMessagesForOwner(DdeHwnd window, bool hold) {
    auto it = Reg().windows_.find(window);
    if (it == Reg().windows_.end()) return;
    LocalWindow& local = it->second;
    if (hold) {
        ++local.held;
        return;
    }
    if (local.held > 0 && --local.held > 0) return;
    // What the owner left goes to the event loop, one event a message.
    while (local.posted < local.queue.size()) PostDispatch(window, local);
}

bool DispatchNextDdeMessage(DdeHwnd window) {
    auto it = Reg().windows_.find(window);
    if (it == Reg().windows_.end() || it->second.queue.empty()) return false;
    const Queued queued = it->second.queue.front();
    it->second.queue.pop_front();
    it->second.window->DdeMessage(queued.message, queued.sender, queued.lParam);
    return true;
}

bool PeekDdeMessage(DdeHwnd window, uint16_t message, uint32_t waitMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        auto it = Reg().windows_.find(window);
        if (it == Reg().windows_.end()) return false;
        std::deque<Queued>& queue = it->second.queue;
        for (auto queued = queue.begin(); queued != queue.end(); ++queued) {
            if (queued->message == message) {
                queue.erase(queued);
                return true;
            }
        }
        const int left = Remaining(clock, static_cast<int>(std::min<uint32_t>(waitMs, 1u << 30)));
        if (left == 0) return false;
        FrameLink* link = nullptr;
        for (const auto& [server, conversation] : Reg().conversations_) {
            if (conversation->client == window && conversation->link) {
                link = conversation->link.get();
                break;
            }
        }
        // Nothing more can come for this window.
        if (link == nullptr) return false;
        link->WaitForBytes(left);
    }
}

}  // namespace win
