#include "platform/dde/link.h"

#include <malloc.h>
#include <sys/socket.h>

#include <QHostAddress>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <filesystem>
#include <mutex>

#include "platform/dde/address.h"

namespace win::dde {

namespace {

// Answer parts travel as blocks of hundreds of kilobytes, and each passes
// through a few buffers on its way. With the C library's default the memory
// of such a buffer goes back to the system when it is freed (its thresholds
// follow the largest block freed), so that every part is written into fresh
// pages the system must clear first: more work than the copying itself. Freed
// memory up to a frame's size is kept for the next part instead.
void KeepFreedFrameMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMaxFrameSize + 65536));
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * (kMaxFrameSize + 65536)));
    });
}

}  // namespace

FrameLink::FrameLink(QIODevice* socket, QObject* parent) : QObject(parent), socket_(socket) {
    KeepFreedFrameMemory();
    socket->setParent(this);
    connect(socket, &QIODevice::readyRead, this, &FrameLink::ReadAvailable);
    connect(socket, &QIODevice::bytesWritten, this, &FrameLink::BytesSent);
    if (auto* local = qobject_cast<QLocalSocket*>(socket)) {
        connect(local, &QLocalSocket::disconnected, this, &FrameLink::End);
        connect(local, &QLocalSocket::errorOccurred, this, &FrameLink::End);
    } else if (auto* tcp = qobject_cast<QAbstractSocket*>(socket)) {
        connect(tcp, &QAbstractSocket::disconnected, this, &FrameLink::End);
        connect(tcp, &QAbstractSocket::errorOccurred, this, &FrameLink::End);
    }
}

FrameLink::~FrameLink() {
    ended_ = true;
    if (socket_) {
        socket_->disconnect(this);
        socket_->close();
    }
}

bool FrameLink::Send(const Frame& frame) {
    if (ended_ || !socket_) return false;
    const base::Result<std::string> bytes = EncodeFrame(frame);
    if (!bytes) return false;
    if (socket_->write(bytes->data(), static_cast<qint64>(bytes->size())) !=
        static_cast<qint64>(bytes->size())) {
        End();
        return false;
    }
    if (auto* local = qobject_cast<QLocalSocket*>(socket_.data())) {
        local->flush();
    } else if (auto* tcp = qobject_cast<QAbstractSocket*>(socket_.data())) {
        tcp->flush();
    }
    return true;
}

bool FrameLink::WaitForBytes(int ms) {
    if (ended_ || !socket_) return false;
    if (!socket_->waitForReadyRead(ms)) {
        // A wait that fails because the peer is gone ends the link now; one
        // that merely ran out of time does not.
        if (auto* local = qobject_cast<QLocalSocket*>(socket_.data())) {
            if (local->state() != QLocalSocket::ConnectedState) End();
        } else if (auto* tcp = qobject_cast<QAbstractSocket*>(socket_.data())) {
            if (tcp->state() != QAbstractSocket::ConnectedState) End();
        }
        return false;
    }
    // readyRead has been emitted inside the wait and the bytes handled.
    return true;
}

qint64 FrameLink::BytesUnsent() const { return socket_ ? socket_->bytesToWrite() : 0; }

std::string FrameLink::PeerName() const {
    if (auto* tcp = qobject_cast<QAbstractSocket*>(socket_.data())) {
        return tcp->peerAddress().toString().toStdString();
    }
    if (auto* local = qobject_cast<QLocalSocket*>(socket_.data())) {
        struct ucred peer {};
        socklen_t size = sizeof peer;
        if (::getsockopt(static_cast<int>(local->socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                         &peer, &size) == 0) {
            return "local user " + std::to_string(peer.uid);
        }
        return "local user";
    }
    return "unknown peer";
}

void FrameLink::Close() {
    if (ended_) return;
    ended_ = true;
    if (socket_) {
        socket_->disconnect(this);
        socket_->close();
    }
}

void FrameLink::ReadAvailable() {
    if (ended_ || !socket_) return;
    // Chunk by chunk, so that a frame announced too long ends the link as soon
    // as its length has come, before more of it is taken in.
    // The bytes go straight into the reader's buffer.
    constexpr qint64 kChunk = 65536;
    QPointer<FrameLink> alive(this);
    for (;;) {
        const qint64 got = socket_->read(reader_.Space(kChunk), kChunk);
        if (got <= 0) return;
        reader_.Commit(static_cast<size_t>(got));
        for (;;) {
            const base::Result<std::optional<Frame>> next = reader_.Next();
            if (!next) {
                End();
                return;
            }
            if (!next->has_value()) break;
            // The receiver may close this link while it handles the frame.
            emit FrameArrived(**next);
            if (!alive || ended_ || !socket_) return;
        }
    }
}

void FrameLink::End() {
    if (ended_) return;
    ended_ = true;
    if (socket_) {
        socket_->disconnect(this);
        socket_->close();
    }
    emit LinkEnded();
}

base::Result<std::unique_ptr<FrameLink>> ConnectLocal(const std::string& path, int ms) {
    auto* socket = new QLocalSocket;
    socket->connectToServer(QString::fromLocal8Bit(path.c_str()));
    if (!socket->waitForConnected(ms)) {
        base::Error error = base::MakeError("nobody answers at " + path + ": " +
                                            socket->errorString().toStdString());
        delete socket;
        return error;
    }
    return std::make_unique<FrameLink>(socket);
}

base::Result<std::unique_ptr<FrameLink>> ConnectNetwork(const std::string& host, uint16_t port,
                                                        int ms) {
    auto* socket = new QTcpSocket;
    socket->connectToHost(QString::fromLatin1(host.c_str()), port);
    if (!socket->waitForConnected(ms)) {
        base::Error error =
            base::MakeError("nobody answers at " + host + ":" + std::to_string(port) + ": " +
                            socket->errorString().toStdString());
        delete socket;
        return error;
    }
    return std::make_unique<FrameLink>(socket);
}

Listener::Listener(QObject* parent) : QObject(parent) {}

Listener::~Listener() {
    if (local_) local_->close();
}

base::Result<void> Listener::ListenLocal(const std::string& application, const std::string& topic) {
    if (base::Result<void> checked = CheckDdeDirectory(true); !checked) {
        return checked;
    }
    const std::filesystem::path path = LocalServicePath(application, topic);
    const QString name = QString::fromLocal8Bit(path.c_str());
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(1000)) {
            return base::MakeError("another server already serves " + application + " " + topic);
        }
        QLocalServer::removeServer(name);
    }
    local_ = new QLocalServer(this);
    local_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!local_->listen(name)) {
        std::string error = local_->errorString().toStdString();
        delete local_;
        local_ = nullptr;
        return base::MakeError("cannot listen on " + path.string() + ": " + error);
    }
    connect(local_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = local_->nextPendingConnection()) {
            emit Connected(new FrameLink(socket), false);
        }
    });
    return {};
}

base::Result<void> Listener::ListenNetwork(const QHostAddress& address, uint16_t port) {
    network_ = new QTcpServer(this);
    if (!network_->listen(address, port)) {
        std::string error = network_->errorString().toStdString();
        delete network_;
        network_ = nullptr;
        return base::MakeError("cannot listen on " + address.toString().toStdString() + ":" +
                               std::to_string(port) + ": " + error);
    }
    connect(network_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = network_->nextPendingConnection()) {
            emit Connected(new FrameLink(socket), true);
        }
    });
    return {};
}

uint16_t Listener::NetworkPort() const { return network_ ? network_->serverPort() : 0; }

}  // namespace win::dde
