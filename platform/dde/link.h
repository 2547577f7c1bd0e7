// One end of a DDE conversation's connection, and the listening side of a
// DDE server: frames in and out over a local socket or a TCP connection.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>

#include "base/result.h"
#include "platform/dde/frame.h"

class QIODevice;
class QLocalServer;
class QTcpServer;
class QHostAddress;

namespace win::dde {

class FrameLink : public QObject {
    Q_OBJECT

  public:
    // Takes over a connected socket (QLocalSocket or QTcpSocket).
    explicit FrameLink(QIODevice* socket, QObject* parent = nullptr);
    ~FrameLink() override;

    // Writes a frame; false when the link has ended or the frame cannot be
    // encoded.
    bool Send(const Frame& frame);
    // Waits up to `ms` for bytes from the peer and handles what came; frames
    // are reported through FrameArrived as usual. False when nothing came.
    bool WaitForBytes(int ms);
    // Ends the link without a word to the peer.
    void Close();
    bool Ended() const { return ended_; }
    // Bytes handed to Send that have not gone to the peer yet: a peer that
    // does not read lets them pile up.
    qint64 BytesUnsent() const;
    // Who is at the other end, for logs and limits: the peer's address over
    // TCP, "local user UID" over a local socket.
    std::string PeerName() const;

    // Receivers of these signals that are done with the link delete it with
    // deleteLater, never at once: the socket may be in the middle of a signal.
  signals:
    void FrameArrived(const win::dde::Frame& frame);
    // The peer went away, or sent what is not a frame: either way the
    // conversation is over. Emitted once.
    void LinkEnded();
    // Some of the bytes written went to the peer (see BytesUnsent).
    void BytesSent();

  private:
    void ReadAvailable();
    void End();

    QPointer<QIODevice> socket_;
    FrameReader reader_;
    bool ended_ = false;
};

// Connects to a service; fails when nobody listens there within `ms`.
base::Result<std::unique_ptr<FrameLink>> ConnectLocal(const std::string& path, int ms);
base::Result<std::unique_ptr<FrameLink>> ConnectNetwork(const std::string& host, uint16_t port,
                                                        int ms);

// Accepts conversations on the local socket of an application and topic,
// and, when asked, on a TCP address for network DDE.
class Listener : public QObject {
    Q_OBJECT

  public:
    explicit Listener(QObject* parent = nullptr);
    ~Listener() override;

    // Creates the DDE directory as needed. A socket file left behind by a
    // server that is gone is replaced; one that still answers is not.
    // Returns an error text, empty on success.
    base::Result<void> ListenLocal(const std::string& application, const std::string& topic);
    base::Result<void> ListenNetwork(const QHostAddress& address, uint16_t port);
    // The TCP port listened on (useful when 0 was asked for).
    uint16_t NetworkPort() const;

  signals:
    // A new conversation's link; the receiver takes ownership.
    void Connected(win::dde::FrameLink* link, bool network);

  private:
    QLocalServer* local_ = nullptr;
    QTcpServer* network_ = nullptr;
};

}  // namespace win::dde
