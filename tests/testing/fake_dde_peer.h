// A DDE server for tests that says what the test scripts: it listens on the
// local socket of GRAIL/GRAIL in its own thread (the client's initiate and
// execute wait without dispatching) and hands every frame it receives to the
// script, which answers with raw bytes: frames, garbage, or nothing.
#pragma once

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <functional>
#include <future>
#include <string>

#include "platform/dde/address.h"
#include "platform/dde/frame.h"

namespace kivtest {

using PeerWrite = std::function<void(const std::string& bytes)>;
using PeerScript = std::function<void(const win::dde::Frame& frame, const PeerWrite& write)>;

// The frame a server answers an initiate with.
inline std::string InitiateAck(const win::dde::Frame& initiate) {
    win::dde::Frame ack;
    ack.kind = win::dde::FrameKind::Ack;
    ack.ackOf = win::dde::AckOf::Initiate;
    ack.status = 0x8000;
    ack.application = initiate.application;
    ack.topic = initiate.topic;
    return win::dde::EncodeFrame(ack).value();
}

// A Grail data part as bytes: `flags`, format "Grail", `data`.
inline std::string DataFrame(const std::string& item, uint16_t flags, const std::string& data) {
    win::dde::Frame frame;
    frame.kind = win::dde::FrameKind::Data;
    frame.item = item;
    frame.format = "Grail";
    frame.flags = flags;
    frame.data = data;
    return win::dde::EncodeFrame(frame).value();
}

class FakeDdePeer : public QThread {
  public:
    explicit FakeDdePeer(PeerScript script) : script_(std::move(script)) {
        // A directory that cannot be made shows as the client finding nobody.
        if (!win::dde::CheckDdeDirectory(true)) ADD_FAILURE() << "no DDE directory";
        path_ = QString::fromStdString(win::dde::LocalServicePath("GRAIL", "GRAIL").string());
        std::future<void> listening = ready_.get_future();
        start();
        listening.wait();
    }
    ~FakeDdePeer() override {
        quit();
        wait();
    }

  protected:
    void run() override {
        QLocalServer server;
        QLocalServer::removeServer(path_);
        server.listen(path_);
        QObject::connect(&server, &QLocalServer::newConnection, [&] {
            QLocalSocket* socket = server.nextPendingConnection();
            auto* reader = new win::dde::FrameReader;
            QObject::connect(socket, &QObject::destroyed, [reader] { delete reader; });
            QObject::connect(socket, &QLocalSocket::readyRead, [this, socket, reader] {
                const QByteArray bytes = socket->readAll();
                reader->Append(bytes.constData(), static_cast<size_t>(bytes.size()));
                for (auto next = reader->Next(); next.ok() && next->has_value();
                     next = reader->Next()) {
                    script_(**next, [socket](const std::string& out) {
                        socket->write(out.data(), static_cast<qint64>(out.size()));
                        socket->flush();
                    });
                }
            });
        });
        ready_.set_value();
        exec();
    }

  private:
    PeerScript script_;
    QString path_;
    std::promise<void> ready_;
};

}  // namespace kivtest
