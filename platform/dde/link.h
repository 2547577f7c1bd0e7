// One end of a DDE conversation's connection, and the listening side of a
// DDE server: frames in and out over a local socket or, for network DDE, a
// TLS connection (plain TCP only when both sides are told to use it).
#pragma once

#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "platform/dde/frame.h"

class QLocalServer;
class QTcpServer;
class QTimer;
class QHostAddress;

namespace win::dde {

class ByteStream;

class FrameLink : public QObject {
    Q_OBJECT

  public:
    // Takes over a connection's byte stream (byte_stream.h).
    explicit FrameLink(std::unique_ptr<ByteStream> stream, QObject* parent = nullptr);
    ~FrameLink() override;

    // Writes a frame; false when the link has ended or the frame cannot be
    // encoded.
    bool Send(const Frame& frame);
    // Waits up to `ms` for bytes from the peer and handles what came; frames
    // are reported through FrameArrived as usual. False when nothing came.
    bool WaitForBytes(int ms);
    // Ends the link without a word to the peer.
    void Close();
    // Where the data of a large Data frame goes: given the frame's fields but
    // the data, and the data's size, a place for that many bytes, or null for
    // the frame to come through FrameArrived as usual. The link reads the data
    // straight into the place, and reports the frame through DataPlaced once
    // it has all come; the place stays the giver's, whatever happens.
    using DataPlace = std::function<char*(const Frame& head, size_t size)>;
    void SetDataPlace(DataPlace place) { dataPlace_ = std::move(place); }
    bool Ended() const { return ended_; }
    // Bytes handed to Send that have not gone to the peer yet: a peer that
    // does not read lets them pile up.
    qint64 BytesUnsent() const;
    // Who is at the other end, for logs and limits: the peer's address over
    // TCP, "local user UID" over a local socket.
    std::string PeerName() const;

    // The link ends (as if the peer had gone) unless an initiate arrives
    // within `initiateMs`; then, when `authenticateMs` is not 0, unless
    // Authenticated is called within that time after the initiate.
    void SetDeadlines(int initiateMs, int authenticateMs);
    // The peer has proven the password: no deadline any more.
    void Authenticated();

    // Receivers of these signals that are done with the link delete it with
    // deleteLater, never at once: the stream may be in the middle of a signal.
  signals:
    void FrameArrived(const win::dde::Frame& frame);
    // A Data frame whose data has all gone to the place DataPlace gave for it;
    // `head` holds its other fields.
    void DataPlaced(const win::dde::Frame& head);
    // The peer went away, or sent what is not a frame: either way the
    // conversation is over. Emitted once.
    void LinkEnded();
    // A deadline of SetDeadlines passed ("initiate" or "authenticate"); the
    // link ends right after.
    void DeadlinePassed(const char* what);
    // Some of the bytes written went to the peer (see BytesUnsent).
    void BytesSent();

  private:
    void ReadAvailable();
    bool StartPlacing();
    void End();
    void Expire();

    // A child of the link, gone with it.
    ByteStream* stream_;
    FrameReader reader_;
    DataPlace dataPlace_;
    // The Data frame whose data is being read into its place.
    std::optional<Frame> placing_;
    char* placeAt_ = nullptr;
    size_t placeLeft_ = 0;
    bool ended_ = false;
    QTimer* deadline_ = nullptr;
    int authenticateMs_ = 0;
    bool initiated_ = false;
};

// Whether this process speaks plain TCP for network DDE: KIV_NETDDE_INSECURE=1.
// Plain TCP lets anybody on the way read the Grail password; it is for a
// server started with --insecure-netdde only.
bool NetDdeInsecure();

// Connects to a service; fails when nobody listens there within `ms`.
base::Result<std::unique_ptr<FrameLink>> ConnectLocal(const std::string& path, int ms);
// Over TLS (1.2 at least) unless NetDdeInsecure(): the server's key is checked
// against the known servers (known_servers.h), written down on first use, and
// a server that shows another key than before, or does not speak TLS, is
// refused before a byte of DDE is sent. Such a refusal is also written on
// stderr, since the programs only say that Grail did not answer.
base::Result<std::unique_ptr<FrameLink>> ConnectNetwork(const std::string& host, uint16_t port,
                                                        int ms);
// The refusal of the last ConnectNetwork (a changed key, no TLS), or empty
// when it was not refused for such a reason.
const std::string& LastNetworkRefusal();

// What a network listener lets in. A peer that shows up beyond a cap is
// closed at once; one that does not initiate (or authenticate) in time is
// closed when its deadline passes.
struct Admission {
    int maxConnections = 256;
    int maxPerAddress = 32;
    int initiateMs = 10000;
    int authenticateMs = 0;  // 0: no password is asked for
};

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
    // The local socket is kept: when it is closed or its file goes away it
    // is made again.
    base::Result<void> ListenLocal(const std::string& application, const std::string& topic);

    // Network DDE speaks TLS with this certificate and key, or, after
    // UsePlainNetwork, plain TCP; ListenNetwork fails without either.
    void UseTls(const QSslCertificate& certificate, const QSslKey& key);
    void UsePlainNetwork();
    void SetAdmission(const Admission& admission) { admission_ = admission; }
    base::Result<void> ListenNetwork(const QHostAddress& address, uint16_t port);
    // The TCP port listened on (useful when 0 was asked for).
    uint16_t NetworkPort() const;

  signals:
    // A new conversation's link; the receiver takes ownership.
    void Connected(win::dde::FrameLink* link, bool network);

  private:
    friend class NetworkServer;
    friend class LocalServer;
    void Incoming(qintptr descriptor);
    void IncomingLocal(int descriptor);
    void AcceptFailed();
    void WatchLocal();
    bool StartLocal();
    void Refuse(const std::string& why);
    void FlushRefusals();

    QLocalServer* local_ = nullptr;
    QString localName_;
    unsigned long long localInode_ = 0;
    QTimer* localWatch_ = nullptr;
    QTcpServer* network_ = nullptr;
    bool tls_ = false;
    bool plain_ = false;
    QSslCertificate certificate_;
    QSslKey key_;
    Admission admission_;
    int connections_ = 0;
    std::map<std::string, int> perAddress_;
    int spareDescriptor_ = -1;
    // Refusals are logged a few a second; the rest are counted.
    long long logWindowStart_ = 0;
    int loggedInWindow_ = 0;
    int unlogged_ = 0;
};

}  // namespace win::dde
