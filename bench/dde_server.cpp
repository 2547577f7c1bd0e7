// kivbench-dde-server: a DDE server for the transport benchmark. It speaks the
// transport as grail-server does, but answers from answers made in advance, so
// that what the benchmark measures is the transport and the client, not a
// database.
//
//   kivbench-dde-server [--rows N] [--part-rows N] [--row-size N] [--netdde-port N]
//
// It listens for "GRAIL" "GRAIL" in KIV_DDE_DIR, with --netdde-port also for
// network DDE over plain TCP on 127.0.0.1, and prints "ready". A request
// for an item with a condition on "ID" is answered with one record of
// --row-size bytes; any other item with a row list of --rows rows in parts of
// --part-rows, each part a 32-bit count and its rows, every part but the last
// asking to be acknowledged.
#include <QCoreApplication>
#include <QHostAddress>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/dde/dde.h"
#include "platform/dde/frame.h"
#include "platform/dde/link.h"

namespace {

const char kProgram[] = "kivbench-dde-server";

using win::dde::AckOf;
using win::dde::Frame;
using win::dde::FrameKind;
using win::dde::FrameLink;

// The parts of the row list, each kept once: all but the last hold the same
// bytes, and a part the server sends again is in the processor's cache, as
// the one part grail-server builds at a time is (and the floors' reply is).
struct Answers {
    std::string record;
    std::vector<std::string> distinctParts;
    std::vector<size_t> parts;  // the row list's parts as indexes into distinctParts
};

Answers MakeAnswers(long rows, long partRows, long rowSize) {
    Answers answers;
    answers.record.assign(static_cast<size_t>(rowSize), '\0');
    for (long i = 0; i < rowSize; ++i)
        answers.record[static_cast<size_t>(i)] = static_cast<char>('A' + i % 26);
    for (long first = 0; first < rows; first += partRows) {
        const long count = std::min(partRows, rows - first);
        std::string part(4, '\0');
        for (int b = 0; b < 4; ++b)
            part[static_cast<size_t>(b)] = static_cast<char>((count >> (8 * b)) & 0xFF);
        for (long i = 0; i < count; ++i) part += answers.record;
        if (answers.distinctParts.empty() || answers.distinctParts.back() != part) {
            answers.distinctParts.push_back(std::move(part));
        }
        answers.parts.push_back(answers.distinctParts.size() - 1);
    }
    return answers;
}

class BenchServer : public QObject {
  public:
    explicit BenchServer(Answers answers) : answers_(std::move(answers)) {
        connect(&listener_, &win::dde::Listener::Connected, this,
                [this](FrameLink* link, bool) { Accept(link); });
    }

    base::Result<void> Listen(long netddePort) {
        if (base::Result<void> local = listener_.ListenLocal("GRAIL", "GRAIL"); !local) {
            return local;
        }
        if (netddePort == 0) return {};
        listener_.UsePlainNetwork();
        return listener_.ListenNetwork(QHostAddress::LocalHost, static_cast<uint16_t>(netddePort));
    }

  private:
    struct Conversation {
        std::string item;
        size_t nextPart = 0;
    };

    void Accept(FrameLink* link) {
        link->setParent(this);
        conversations_[link] = {};
        connect(link, &FrameLink::FrameArrived, this,
                [this, link](const Frame& frame) { Arrived(link, frame); });
        connect(link, &FrameLink::LinkEnded, this, [this, link] { Drop(link); });
    }

    void Drop(FrameLink* link) {
        conversations_.erase(link);
        link->disconnect(this);
        link->deleteLater();
    }

    void Arrived(FrameLink* link, const Frame& frame) {
        Conversation& conversation = conversations_[link];
        switch (frame.kind) {
            case FrameKind::Initiate: {
                Frame ack;
                ack.kind = FrameKind::Ack;
                ack.ackOf = AckOf::Initiate;
                ack.status = win::kDdeAck;
                ack.application = frame.application;
                ack.topic = frame.topic;
                link->Send(ack);
                return;
            }
            case FrameKind::Request:
                conversation.item = frame.item;
                conversation.nextPart = 0;
                if (frame.item.find(" ID==") != std::string::npos) {
                    SendData(link, frame.item, answers_.record, false);
                } else {
                    SendPart(link, conversation);
                }
                return;
            case FrameKind::Ack:
                if ((frame.status & win::kDdeAck) != 0 && frame.item == conversation.item) {
                    SendPart(link, conversation);
                }
                return;
            case FrameKind::Execute: {
                Frame ack;
                ack.kind = FrameKind::Ack;
                ack.ackOf = AckOf::Execute;
                ack.status = win::kDdeAck;
                link->Send(ack);
                return;
            }
            case FrameKind::Terminate: {
                Frame reply;
                reply.kind = FrameKind::Terminate;
                link->Send(reply);
                link->Close();
                Drop(link);
                return;
            }
            case FrameKind::Data:
                return;
        }
    }

    void SendPart(FrameLink* link, Conversation& conversation) {
        if (conversation.nextPart >= answers_.parts.size()) return;
        const size_t part = conversation.nextPart++;
        SendData(link, conversation.item, answers_.distinctParts[answers_.parts[part]],
                 conversation.nextPart < answers_.parts.size());
    }

    // The answer is lent to the frame and taken back, so that the server
    // copies it only where the transport must.
    void SendData(FrameLink* link, const std::string& item, std::string& data, bool more) {
        Frame frame;
        frame.kind = FrameKind::Data;
        frame.item = item;
        frame.format = "Grail";
        frame.flags = static_cast<uint16_t>(win::kDdeResponse | (more ? win::kDdeAckReq : 0));
        frame.data = std::move(data);
        link->Send(frame);
        data = std::move(frame.data);
    }

    Answers answers_;
    win::dde::Listener listener_;
    std::map<FrameLink*, Conversation> conversations_;
};

long Number(const char* text, const char* option) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 1) {
        std::fprintf(stderr, "%s: bad %s %s\n", kProgram, option, text);
        std::exit(2);
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    long rows = 100000, partRows = 500, rowSize = 418, netddePort = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s: %s needs a value\n", kProgram, option.c_str());
            return 2;
        }
        const char* value = argv[++i];
        if (option == "--rows") {
            rows = Number(value, "--rows");
        } else if (option == "--part-rows") {
            partRows = Number(value, "--part-rows");
        } else if (option == "--row-size") {
            rowSize = Number(value, "--row-size");
        } else if (option == "--netdde-port") {
            netddePort = Number(value, "--netdde-port");
        } else {
            std::fprintf(stderr, "%s: unknown option %s\n", kProgram, option.c_str());
            return 2;
        }
    }
    QCoreApplication app(argc, argv);
    BenchServer server(MakeAnswers(rows, partRows, rowSize));
    if (base::Result<void> listening = server.Listen(netddePort); !listening) {
        std::fprintf(stderr, "%s: %s\n", kProgram, listening.error().message.c_str());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
