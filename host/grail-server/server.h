// Grail's side of DDE conversations: answers the initiate for "GRAIL" and
// "GRAIL" (and, over network DDE, for "\\HOST\ndde$" and "GRAIL$"), requests
// for items, acknowledgements of answer parts, the password execute and
// terminate.
#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/grail-server/database.h"
#include "platform/dde/frame.h"
#include "platform/dde/link.h"

namespace grail_server {

struct Options {
    std::string password;  // empty: every conversation may read
    uint32_t partRows = 50;
    int delayMs = 0;
    bool verbose = false;  // one line on stdout per message received
};

class Server : public QObject {
  public:
    Server(Database& database, Options options, QObject* parent = nullptr);
    ~Server() override;

    // Takes the links of a listener's conversations.
    void Serve(win::dde::Listener& listener);

  private:
    struct Conversation {
        int id = 0;
        win::dde::FrameLink* link = nullptr;
        std::string peer;  // for the log and the password limits
        bool network = false;
        bool initiated = false;
        bool authorized = false;
        int wrongPasswords = 0;
        // A wrong password's refusal is on its way: the frames after it wait.
        bool penaltyRunning = false;
        // The rest of a row list, sent part by part as the client
        // acknowledges the part before.
        std::string pendingItem;
        std::unique_ptr<RowListParts> pendingParts;
        // Frames waiting for --delay-ms before they are answered.
        std::deque<win::dde::Frame> waiting;
        size_t waitingBytes = 0;
        bool timerRunning = false;
        bool resumeQueued = false;
    };
    using Clock = std::chrono::steady_clock;

    void Accept(win::dde::FrameLink* link, bool network);
    void Arrived(int id, const win::dde::Frame& frame);
    void Handle(int id);
    // Answers the frames that waited while the conversation was held.
    void Resume(int id);
    bool Held(const Conversation& conversation) const;
    bool PeerLockedOut(const std::string& peer);
    void RefusePassword(Conversation& conversation);
    void Answer(Conversation& conversation, const win::dde::Frame& frame);
    void Initiate(Conversation& conversation, const win::dde::Frame& frame);
    void Request(Conversation& conversation, const std::string& item);
    void Execute(Conversation& conversation, const std::string& command);
    void SendPart(Conversation& conversation, std::string part, bool more);
    void SendNextPart(Conversation& conversation);
    void SendAck(Conversation& conversation, win::dde::AckOf of, uint8_t refusal,
                 const std::string& item);
    void Drop(int id);
    void Log(const std::string& line);

    Database& database_;
    Options options_;
    std::map<int, Conversation> conversations_;
    // The times of each peer's recent wrong passwords, oldest first.
    std::map<std::string, std::deque<Clock::time_point>> wrongPasswordsOf_;
    int nextId_ = 1;
};

// The command text of "[password(TEXT)]", or nothing for any other command.
bool ParsePassword(const std::string& command, std::string& password);

}  // namespace grail_server
