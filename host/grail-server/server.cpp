#include "host/grail-server/server.h"

#include <malloc.h>

#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "host/grail-server/vocabulary.h"
#include "platform/dde/address.h"
#include "platform/dde/dde.h"

namespace grail_server {
namespace {

using win::dde::AckOf;
using win::dde::Frame;
using win::dde::FrameKind;

// A client waits for each answer before it asks again: frames that pile up
// past these while a conversation is held are not from a client of ours.
constexpr size_t kMaxWaiting = 1000;
constexpr size_t kMaxWaitingBytes = 4 * 1024 * 1024;
// Answer bytes the peer has not read yet, above which its next frames wait
// until it reads: a client that asks without reading holds one answer's
// part, not one per question.
constexpr qint64 kMaxUnsent = 1024 * 1024;

// Wrong passwords: each refusal comes later than the one before, a
// conversation ends after a few, and a peer that has given many lately
// (over any number of conversations) is refused without a check until
// they age out.
constexpr int kWrongPasswordsPerConversation = 3;
constexpr int kWrongPasswordDelayMs = 250;  // times the conversation's wrong passwords
constexpr size_t kWrongPasswordsPerPeer = 10;
constexpr auto kWrongPasswordMemory = std::chrono::minutes(10);
constexpr size_t kPeersRemembered = 4096;

size_t FrameBytes(const Frame& frame) {
    return frame.item.size() + frame.data.size() + frame.application.size() + frame.topic.size() +
           frame.format.size() + 64;
}

void Report(const std::string& line) { std::fprintf(stderr, "grail-server: %s\n", line.c_str()); }

bool SameText(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return i == a.size() && b[i] == '\0';
}

// Compares without stopping at the first difference, so that the time taken
// says nothing about how much of a guess was right.
bool SamePassword(const std::string& given, const std::string& wanted) {
    unsigned char difference = given.size() == wanted.size() ? 0 : 1;
    for (size_t i = 0; i < given.size(); ++i) {
        difference |= static_cast<unsigned char>(given[i] ^ wanted[i % (wanted.size() + 1)]);
    }
    return difference == 0;
}

// Items and names as a log line: printable bytes as they are, others escaped.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 32 || c == 127) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace

bool ParsePassword(const std::string& command, std::string& password) {
    static const std::string kStart = "[password(";
    static const std::string kEnd = ")]";
    if (command.size() < kStart.size() + kEnd.size() ||
        !SameText(command.substr(0, kStart.size()), kStart.c_str()) ||
        command.compare(command.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
        return false;
    }
    password = command.substr(kStart.size(), command.size() - kStart.size() - kEnd.size());
    // One command per execute: a text that would close it and open another
    // is no password.
    return password.find_first_of("()[]") == std::string::npos;
}

Server::Server(Database& database, Options options, QObject* parent)
    : QObject(parent), database_(database), options_(std::move(options)) {}

Server::~Server() {
    for (auto& [id, conversation] : conversations_) {
        conversation.link->disconnect(this);
        delete conversation.link;
    }
}

void Server::Serve(win::dde::Listener& listener) {
    connect(&listener, &win::dde::Listener::Connected, this,
            [this](win::dde::FrameLink* link, bool network) { Accept(link, network); });
}

void Server::Accept(win::dde::FrameLink* link, bool network) {
    const int id = nextId_++;
    Conversation& conversation = conversations_[id];
    conversation.id = id;
    conversation.link = link;
    conversation.peer = link->PeerName();
    conversation.network = network;
    conversation.authorized = options_.password.empty();
    link->setParent(this);
    connect(link, &win::dde::FrameLink::FrameArrived, this,
            [this, id](const Frame& frame) { Arrived(id, frame); });
    connect(link, &win::dde::FrameLink::LinkEnded, this, [this, id] { Drop(id); });
    // A peer that read what piled up lets its waiting frames on; from the
    // event loop, never from inside the Send that reported the bytes.
    connect(link, &win::dde::FrameLink::BytesSent, this, [this, id] {
        auto it = conversations_.find(id);
        if (it == conversations_.end() || it->second.waiting.empty() || it->second.resumeQueued ||
            Held(it->second)) {
            return;
        }
        it->second.resumeQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                auto queued = conversations_.find(id);
                if (queued == conversations_.end()) return;
                queued->second.resumeQueued = false;
                Resume(id);
            },
            Qt::QueuedConnection);
    });
}

void Server::Log(const std::string& line) {
    if (!options_.verbose) return;
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void Server::Arrived(int id, const Frame& frame) {
    auto it = conversations_.find(id);
    if (it == conversations_.end()) return;
    Conversation& conversation = it->second;
    switch (frame.kind) {
        case FrameKind::Initiate:
            Initiate(conversation, frame);
            if (!conversation.initiated) Drop(id);
            return;
        case FrameKind::Terminate:
            // Not an answer to a query: the reply goes at once, and whatever
            // was still to be answered is dropped.
            Log("terminate");
            if (conversation.initiated) {
                Frame reply;
                reply.kind = FrameKind::Terminate;
                conversation.link->Send(reply);
            }
            Drop(id);
            return;
        case FrameKind::Request:
        case FrameKind::Ack:
        case FrameKind::Execute:
            if (!conversation.initiated) {
                Drop(id);
                return;
            }
            if (conversation.waiting.size() >= kMaxWaiting ||
                conversation.waitingBytes + FrameBytes(frame) > kMaxWaitingBytes) {
                Report("ending the conversation with " + conversation.peer +
                       ": it asks faster than it reads the answers");
                Drop(id);
                return;
            }
            // Without a delay, a frame that finds nothing ahead of it is
            // answered at once: the order stays that of arrival.
            if (options_.delayMs == 0 && conversation.waiting.empty() && !Held(conversation)) {
                Answer(conversation, frame);
                return;
            }
            conversation.waiting.push_back(frame);
            conversation.waitingBytes += FrameBytes(frame);
            Resume(id);
            return;
        case FrameKind::Data:
            // A client sends no data: the conversation is not ours.
            Drop(id);
            return;
    }
}

bool Server::Held(const Conversation& conversation) const {
    return conversation.timerRunning || conversation.penaltyRunning ||
           conversation.link->BytesUnsent() > kMaxUnsent;
}

void Server::Resume(int id) {
    for (;;) {
        auto it = conversations_.find(id);
        if (it == conversations_.end()) return;
        Conversation& conversation = it->second;
        if (conversation.waiting.empty() || Held(conversation)) return;
        if (options_.delayMs > 0) {
            conversation.timerRunning = true;
            QTimer::singleShot(options_.delayMs, this, [this, id] { Handle(id); });
            return;
        }
        const Frame frame = std::move(conversation.waiting.front());
        conversation.waiting.pop_front();
        conversation.waitingBytes -= FrameBytes(frame);
        // The answer may drop the conversation: it is looked up again.
        Answer(conversation, frame);
    }
}

void Server::Handle(int id) {
    auto it = conversations_.find(id);
    if (it == conversations_.end()) return;
    Conversation& conversation = it->second;
    conversation.timerRunning = false;
    // Still held (a wrong password's delay, a peer that does not read): the
    // end of the hold resumes it.
    if (conversation.waiting.empty() || Held(conversation)) return;
    const Frame frame = std::move(conversation.waiting.front());
    conversation.waiting.pop_front();
    conversation.waitingBytes -= FrameBytes(frame);
    Answer(conversation, frame);
    Resume(id);
}

void Server::Answer(Conversation& conversation, const Frame& frame) {
    switch (frame.kind) {
        case FrameKind::Request:
            Log("request: " + Printable(frame.item));
            Request(conversation, frame.item);
            return;
        case FrameKind::Ack: {
            const bool positive = (frame.status & win::kDdeAck) != 0;
            Log(std::string(positive ? "ack: " : "nack: ") + Printable(frame.item));
            if (frame.item != conversation.pendingItem || !conversation.pendingParts) return;
            if (positive) {
                SendNextPart(conversation);
            } else {
                conversation.pendingParts.reset();
            }
            return;
        }
        case FrameKind::Execute:
            Execute(conversation, frame.data);
            return;
        default:
            return;
    }
}

void Server::Initiate(Conversation& conversation, const Frame& frame) {
    Log("initiate: " + Printable(frame.application) + " " + Printable(frame.topic));
    bool ours = false;
    if (conversation.network) {
        ours = win::dde::NetDdeComputer(frame.application).has_value() &&
               SameText(frame.topic, "GRAIL$");
    } else {
        ours = SameText(frame.application, "GRAIL") && SameText(frame.topic, "GRAIL");
    }
    if (!ours || conversation.initiated) return;
    conversation.initiated = true;
    Frame ack;
    ack.kind = FrameKind::Ack;
    ack.ackOf = AckOf::Initiate;
    ack.status = win::kDdeAck;
    ack.application = frame.application;
    ack.topic = frame.topic;
    conversation.link->Send(ack);
}

void Server::SendAck(Conversation& conversation, AckOf of, uint8_t refusal,
                     const std::string& item) {
    Frame ack;
    ack.kind = FrameKind::Ack;
    ack.ackOf = of;
    ack.status = refusal == 0 ? win::kDdeAck : refusal;
    ack.item = item;
    conversation.link->Send(ack);
}

void Server::Request(Conversation& conversation, const std::string& item) {
    // A new request ends what was left of the one before.
    conversation.pendingParts.reset();
    conversation.pendingItem.clear();
    if (!conversation.authorized) {
        SendAck(conversation, AckOf::Item, kBadPassword, item);
        return;
    }
    ItemAnswer answer = database_.Answer(item, options_.partRows);
    if (answer.refusal != 0) {
        SendAck(conversation, AckOf::Item, answer.refusal, item);
        return;
    }
    conversation.pendingItem = item;
    const bool more = answer.rest != nullptr;
    conversation.pendingParts = std::move(answer.rest);
    SendPart(conversation, std::move(answer.part), more);
}

void Server::SendNextPart(Conversation& conversation) {
    std::string part;
    bool more = false;
    if (!conversation.pendingParts->Next(part, more)) {
        // The board could not be read on: the answer cannot be made whole,
        // and a part sent as the last would pass a cut list off as complete.
        Log("the rest of the answer could not be read: " + Printable(conversation.pendingItem));
        conversation.pendingParts.reset();
        conversation.link->Close();
        return;
    }
    if (!more) conversation.pendingParts.reset();
    SendPart(conversation, std::move(part), more);
}

void Server::SendPart(Conversation& conversation, std::string part, bool more) {
    Frame data;
    data.kind = FrameKind::Data;
    data.item = conversation.pendingItem;
    data.format = "Grail";
    data.data = std::move(part);
    data.flags = win::kDdeResponse;
    // Every part but the last asks to be acknowledged: the next one follows
    // the acknowledgement.
    if (more) data.flags |= win::kDdeAckReq;
    conversation.link->Send(data);
}

void Server::Execute(Conversation& conversation, const std::string& command) {
    std::string password;
    if (!ParsePassword(command, password)) {
        Log("execute: (not understood)");
        SendAck(conversation, AckOf::Execute, kUnknownItem, {});
        return;
    }
    // The password itself never reaches the log.
    Log("execute: password");
    if (options_.password.empty()) {
        conversation.authorized = true;
        SendAck(conversation, AckOf::Execute, 0, {});
        return;
    }
    if (PeerLockedOut(conversation.peer)) {
        Report("a password from " + conversation.peer + " refused unchecked: " +
               std::to_string(kWrongPasswordsPerPeer) + " wrong ones from there lately");
        conversation.authorized = false;
        SendAck(conversation, AckOf::Execute, kBadPassword, {});
        Drop(conversation.id);
        return;
    }
    conversation.authorized = SamePassword(password, options_.password);
    if (conversation.authorized) {
        SendAck(conversation, AckOf::Execute, 0, {});
        return;
    }
    RefusePassword(conversation);
}

bool Server::PeerLockedOut(const std::string& peer) {
    auto it = wrongPasswordsOf_.find(peer);
    if (it == wrongPasswordsOf_.end()) return false;
    const Clock::time_point forgotten = Clock::now() - kWrongPasswordMemory;
    std::deque<Clock::time_point>& times = it->second;
    while (!times.empty() && times.front() < forgotten) times.pop_front();
    if (times.empty()) {
        wrongPasswordsOf_.erase(it);
        return false;
    }
    return times.size() >= kWrongPasswordsPerPeer;
}

void Server::RefusePassword(Conversation& conversation) {
    const int wrong = ++conversation.wrongPasswords;
    std::deque<Clock::time_point>& times = wrongPasswordsOf_[conversation.peer];
    times.push_back(Clock::now());
    if (times.size() > kWrongPasswordsPerPeer) times.pop_front();
    // Many peers: those whose wrong passwords are old are forgotten first,
    // then any, so the memory of them stays bounded.
    if (wrongPasswordsOf_.size() > kPeersRemembered) {
        for (auto it = wrongPasswordsOf_.begin(); it != wrongPasswordsOf_.end();) {
            const std::string peer = it->first;
            ++it;
            PeerLockedOut(peer);
        }
        while (wrongPasswordsOf_.size() > kPeersRemembered)
            wrongPasswordsOf_.erase(wrongPasswordsOf_.begin());
    }
    Report("wrong password from " + conversation.peer + " (" + std::to_string(wrong) +
           " in this conversation)");
    // The refusal, and everything the client sent after the execute, waits.
    conversation.penaltyRunning = true;
    const int id = conversation.id;
    QTimer::singleShot(kWrongPasswordDelayMs * wrong, this, [this, id] {
        auto it = conversations_.find(id);
        if (it == conversations_.end()) return;
        Conversation& held = it->second;
        held.penaltyRunning = false;
        const bool last = held.wrongPasswords >= kWrongPasswordsPerConversation;
        SendAck(held, AckOf::Execute, kBadPassword, {});
        if (last) {
            Report("ending the conversation with " + held.peer + " after " +
                   std::to_string(held.wrongPasswords) + " wrong passwords");
            Drop(id);
            return;
        }
        Resume(id);
    });
}

void Server::Drop(int id) {
    auto it = conversations_.find(id);
    if (it == conversations_.end()) return;
    win::dde::FrameLink* link = it->second.link;
    conversations_.erase(it);
    link->disconnect(this);
    link->Close();
    link->deleteLater();
    // The memory of a long answer goes back to the system once no answer is
    // being sent, rather than staying with the process.
    if (std::none_of(conversations_.begin(), conversations_.end(),
                     [](const auto& entry) { return entry.second.pendingParts != nullptr; })) {
        malloc_trim(0);
    }
}

}  // namespace grail_server
