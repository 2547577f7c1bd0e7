#include "platform/dde/link.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/dde/address.h"
#include "platform/dde/byte_stream.h"
#include "platform/dde/known_servers.h"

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

// Descriptors kept free for the local socket's clients, the database and
// the server's own files: a network peer that would take one of the last of
// them is refused.
constexpr long kReservedDescriptors = 16;
// How long accepting pauses when the process is out of descriptors.
constexpr int kAcceptPauseMs = 250;
// How often the local socket is looked at.
constexpr int kLocalWatchMs = 1000;
// Refusals logged per second at most; the rest are counted.
constexpr int kLoggedPerSecond = 5;

const char* ProgramName() { return program_invocation_short_name; }

// The TLS settings both sides share: TLS 1.2 at least, and no check of the
// certificate against authorities, because the key itself is checked against
// the known servers.
QSslConfiguration TlsConfiguration() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

std::string lastRefusal;

base::Error Refusal(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", ProgramName(), text.c_str());
    lastRefusal = text;
    return base::MakeError(text);
}

}  // namespace

class NetworkServer : public QTcpServer {
  public:
    explicit NetworkServer(Listener* listener) : QTcpServer(listener), listener_(listener) {}

  protected:
    void incomingConnection(qintptr descriptor) override { listener_->Incoming(descriptor); }

  private:
    Listener* listener_;
};

// Hands the descriptor of each local connection to the listener as it is
// accepted, without a socket of Qt's around it.
class LocalServer : public QLocalServer {
  public:
    explicit LocalServer(Listener* listener) : QLocalServer(listener), listener_(listener) {}

  protected:
    void incomingConnection(quintptr descriptor) override {
        listener_->IncomingLocal(static_cast<int>(descriptor));
    }

  private:
    Listener* listener_;
};

const std::string& LastNetworkRefusal() { return lastRefusal; }

bool NetDdeInsecure() {
    const char* value = std::getenv("KIV_NETDDE_INSECURE");
    return value != nullptr && std::string(value) == "1";
}

FrameLink::FrameLink(std::unique_ptr<ByteStream> stream, QObject* parent)
    : QObject(parent), stream_(stream.release()) {
    KeepFreedFrameMemory();
    stream_->setParent(this);
    connect(stream_, &ByteStream::Readable, this, &FrameLink::ReadAvailable);
    connect(stream_, &ByteStream::Sent, this, &FrameLink::BytesSent);
    connect(stream_, &ByteStream::Ended, this, &FrameLink::End);
}

FrameLink::~FrameLink() {
    ended_ = true;
    stream_->disconnect(this);
    stream_->Close();
}

bool FrameLink::Send(const Frame& frame) {
    if (ended_) return false;
    const base::Result<std::string> head = EncodeFrameHead(frame);
    if (!head) return false;
    static const std::string kNoData;
    const std::string& data = DataFollowsHead(frame) ? frame.data : kNoData;
    if (!stream_->Write(*head, data)) {
        End();
        return false;
    }
    return true;
}

bool FrameLink::WaitForBytes(int ms) {
    if (ended_) return false;
    // Readable is emitted inside the wait and the bytes handled.
    return stream_->WaitReadable(ms);
}

qint64 FrameLink::BytesUnsent() const { return ended_ ? 0 : stream_->Unsent(); }

std::string FrameLink::PeerName() const { return stream_->PeerName(); }

void FrameLink::Close() {
    if (ended_) return;
    ended_ = true;
    stream_->disconnect(this);
    stream_->Close();
}

void FrameLink::SetDeadlines(int initiateMs, int authenticateMs) {
    authenticateMs_ = authenticateMs;
    if (!deadline_) {
        deadline_ = new QTimer(this);
        deadline_->setSingleShot(true);
        connect(deadline_, &QTimer::timeout, this, &FrameLink::Expire);
    }
    deadline_->start(initiateMs);
}

void FrameLink::Authenticated() {
    authenticateMs_ = 0;
    if (deadline_) deadline_->stop();
}

void FrameLink::Expire() {
    if (ended_) return;
    emit DeadlinePassed(initiated_ ? "authenticate" : "initiate");
    End();
}

void FrameLink::ReadAvailable() {
    if (ended_) return;
    // Chunk by chunk, so that a frame announced too long ends the link as soon
    // as its length has come, before more of it is taken in. The bytes go
    // straight into the reader's buffer, and the data of a large Data frame
    // straight into the place given for it; where large answers are placed,
    // little more than a head is read first, so that their data is copied from
    // the reader's buffer as little as may be. A read that brings less than it
    // asked for has taken all there was: the stream says when more comes.
    const size_t chunk = dataPlace_ ? 4096 : 65536;
    QPointer<FrameLink> alive(this);
    for (;;) {
        if (placing_) {
            const size_t wanted = std::min<size_t>(placeLeft_, 1u << 30);
            const long long got = stream_->Read(placeAt_, wanted);
            if (got <= 0 || !alive || ended_) return;
            placeAt_ += got;
            placeLeft_ -= static_cast<size_t>(got);
            if (placeLeft_ > 0) {
                if (static_cast<size_t>(got) < wanted) return;
                continue;
            }
            const Frame head = std::move(*placing_);
            placing_.reset();
            emit DataPlaced(head);
            if (!alive || ended_) return;
            // Whatever follows a large frame is most likely an answer to what
            // the receiver does with it: a stream that tells of waiting bytes
            // says when it comes.
            if (stream_->ReadableWhileBytesWait()) return;
            continue;
        }
        const long long got = stream_->Read(reader_.Space(chunk), chunk);
        if (got <= 0 || !alive || ended_) return;
        reader_.Commit(static_cast<size_t>(got));
        for (;;) {
            if (dataPlace_ && StartPlacing()) break;
            const base::Result<std::optional<Frame>> next = reader_.Next();
            if (!next) {
                End();
                return;
            }
            if (!next->has_value()) break;
            if (!initiated_ && (*next)->kind == FrameKind::Initiate) {
                // The first deadline is met; the second, if any, starts now.
                initiated_ = true;
                if (deadline_ && deadline_->isActive()) {
                    if (authenticateMs_ > 0) {
                        deadline_->start(authenticateMs_);
                    } else {
                        deadline_->stop();
                    }
                }
            }
            // The receiver may close this link while it handles the frame.
            emit FrameArrived(**next);
            if (!alive || ended_) return;
        }
        if (static_cast<size_t>(got) < chunk) return;
    }
}

bool FrameLink::StartPlacing() {
    // Smaller data is copied from the reader's buffer as it stands.
    constexpr size_t kPlacedFrom = 65536;
    std::optional<FrameReader::DataHead> head = reader_.PendingDataHead(kPlacedFrom);
    if (!head) return false;
    char* place = dataPlace_(head->frame, head->dataSize);
    if (place == nullptr) return false;
    std::memcpy(place, head->dataHere, head->dataHereSize);
    reader_.Drop(head->headSize + head->dataHereSize);
    placing_ = std::move(head->frame);
    placeAt_ = place + head->dataHereSize;
    placeLeft_ = head->dataSize - head->dataHereSize;
    return true;
}

void FrameLink::End() {
    if (ended_) return;
    Close();
    emit LinkEnded();
}

base::Result<std::unique_ptr<FrameLink>> ConnectLocal(const std::string& path, int ms) {
    auto refused = [&path](const std::string& why) {
        return base::MakeError("nobody answers at " + path + ": " + why);
    };
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return refused("the path is too long");
    std::memcpy(address.sun_path, path.data(), path.size());
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return refused(std::strerror(errno));
    // A server whose queue of connections is full is waited for up to `ms`.
    const int limitMs = std::max(ms, 1);
    const timeval limit{limitMs / 1000, (limitMs % 1000) * 1000};
    ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(descriptor);
        return refused(error == EAGAIN || error == EINPROGRESS ? "no answer in time"
                                                               : std::strerror(error));
    }
    const timeval none{};
    ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
    return std::make_unique<FrameLink>(MakeSocketStream(descriptor));
}

base::Result<std::unique_ptr<FrameLink>> ConnectNetwork(const std::string& host, uint16_t port,
                                                        int ms) {
    const std::string server = ServerName(host, port);
    lastRefusal.clear();
    QElapsedTimer clock;
    clock.start();
    auto left = [&] { return static_cast<int>(std::max<qint64>(0, ms - clock.elapsed())); };
    if (NetDdeInsecure()) {
        QTcpSocket socket;
        socket.connectToHost(QString::fromLatin1(host.c_str()), port);
        if (!socket.waitForConnected(ms)) {
            return base::MakeError("nobody answers at " + server + ": " +
                                   socket.errorString().toStdString());
        }
        // Qt finds the host and connects; the connection's descriptor is then
        // read and written as the link's own, and Qt's socket goes (closing
        // its descriptor only).
        const int descriptor =
            ::fcntl(static_cast<int>(socket.socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0) {
            return base::MakeError("nobody answers at " + server + ": " + std::strerror(errno));
        }
        socket.abort();
        return std::make_unique<FrameLink>(MakeSocketStream(descriptor));
    }
    if (!QSslSocket::supportsSsl()) {
        return Refusal("network DDE needs TLS, and Qt's TLS support is not available");
    }
    auto socket = std::make_unique<QSslSocket>();
    socket->setSslConfiguration(TlsConfiguration());
    socket->connectToHost(QString::fromLatin1(host.c_str()), port);
    if (!socket->waitForConnected(left())) {
        return base::MakeError("nobody answers at " + server + ": " +
                               socket->errorString().toStdString());
    }
    socket->startClientEncryption();
    if (!socket->waitForEncrypted(left())) {
        // A server that speaks plain TCP answers the greeting with nothing, or
        // ends the connection: either way nothing of ours has been sent.
        const std::string why = socket->errorString().toStdString();
        socket->abort();
        return Refusal("no TLS from " + server + " (" + why +
                       "); a server started with --insecure-netdde is reached only with "
                       "KIV_NETDDE_INSECURE=1");
    }
    base::Result<KeyCheck> checked =
        CheckServerKey(server, KeyFingerprint(socket->peerCertificate()));
    if (!checked) {
        socket->abort();
        return Refusal(checked.error().message);
    }
    if (*checked == KeyCheck::kPinned) {
        std::fprintf(stderr, "%s: %s met for the first time; its key %s is written to %s\n",
                     ProgramName(), server.c_str(),
                     KeyFingerprint(socket->peerCertificate()).c_str(), KnownServersPath().c_str());
    }
    return std::make_unique<FrameLink>(MakeTlsStream(socket.release()));
}

Listener::Listener(QObject* parent) : QObject(parent) {
    // One descriptor held in reserve: when the process has run out, it is
    // given up for a moment to take the waiting connection off the queue and
    // close it, so the queue does not keep waking the server.
    spareDescriptor_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

Listener::~Listener() {
    if (local_) local_->close();
    if (spareDescriptor_ >= 0) ::close(spareDescriptor_);
}

base::Result<void> Listener::ListenLocal(const std::string& application, const std::string& topic) {
    if (base::Result<void> checked = CheckDdeDirectory(true); !checked) {
        return checked;
    }
    const std::filesystem::path path = LocalServicePath(application, topic);
    localName_ = QString::fromLocal8Bit(path.c_str());
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
        QLocalSocket probe;
        probe.connectToServer(localName_);
        if (probe.waitForConnected(1000)) {
            return base::MakeError("another server already serves " + application + " " + topic);
        }
    }
    local_ = new LocalServer(this);
    local_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!StartLocal()) {
        std::string error = local_->errorString().toStdString();
        delete local_;
        local_ = nullptr;
        return base::MakeError("cannot listen on " + path.string() + ": " + error);
    }
    localWatch_ = new QTimer(this);
    connect(localWatch_, &QTimer::timeout, this, &Listener::WatchLocal);
    localWatch_->start(kLocalWatchMs);
    return {};
}

bool Listener::StartLocal() {
    QLocalServer::removeServer(localName_);
    if (!local_->listen(localName_)) return false;
    struct stat info {};
    localInode_ = ::lstat(localName_.toLocal8Bit().constData(), &info) == 0 ? info.st_ino : 0;
    return true;
}

void Listener::WatchLocal() {
    // Qt closes a local server whose accept fails (the process out of
    // descriptors) and removes its file; somebody may remove the file too.
    // Either way the clients of this computer could no longer reach us.
    struct stat info {};
    const bool fileThere = ::lstat(localName_.toLocal8Bit().constData(), &info) == 0 &&
                           S_ISSOCK(info.st_mode) && info.st_ino == localInode_;
    if (local_->isListening() && fileThere) return;
    if (!fileThere && S_ISSOCK(info.st_mode)) {
        // Another server has made the file since: it serves this computer's
        // clients now, and this one leaves it alone.
        QLocalSocket probe;
        probe.connectToServer(localName_);
        if (probe.waitForConnected(200)) {
            std::fprintf(stderr, "%s: another server has taken over %s\n", ProgramName(),
                         localName_.toLocal8Bit().constData());
            localWatch_->stop();
            return;
        }
    }
    local_->close();
    if (CheckDdeDirectory(true) && StartLocal()) {
        std::fprintf(stderr, "%s: the local socket %s was lost and is listened on again\n",
                     ProgramName(), localName_.toLocal8Bit().constData());
    }
}

void Listener::UseTls(const QSslCertificate& certificate, const QSslKey& key) {
    certificate_ = certificate;
    key_ = key;
    tls_ = true;
}

void Listener::UsePlainNetwork() { plain_ = true; }

base::Result<void> Listener::ListenNetwork(const QHostAddress& address, uint16_t port) {
    if (!tls_ && !plain_) return base::MakeError("network DDE needs a TLS certificate and key");
    if (tls_ && !QSslSocket::supportsSsl()) {
        return base::MakeError("network DDE needs TLS, and Qt's TLS support is not available");
    }
    network_ = new NetworkServer(this);
    if (!network_->listen(address, port)) {
        std::string error = network_->errorString().toStdString();
        delete network_;
        network_ = nullptr;
        return base::MakeError("cannot listen on " + address.toString().toStdString() + ":" +
                               std::to_string(port) + ": " + error);
    }
    connect(network_, &QTcpServer::acceptError, this, [this] { AcceptFailed(); });
    return {};
}

void Listener::Refuse(const std::string& why) {
    const long long now = QDateTime::currentMSecsSinceEpoch();
    if (now - logWindowStart_ >= 1000 && unlogged_ == 0) {
        logWindowStart_ = now;
        loggedInWindow_ = 0;
    }
    if (loggedInWindow_ < kLoggedPerSecond) {
        ++loggedInWindow_;
        std::fprintf(stderr, "%s: %s\n", ProgramName(), why.c_str());
    } else if (unlogged_++ == 0) {
        // The count is told at the end of the second even if nothing follows.
        QTimer::singleShot(static_cast<int>(std::max<long long>(1, logWindowStart_ + 1000 - now)),
                           this, [this] { FlushRefusals(); });
    }
}

void Listener::FlushRefusals() {
    if (unlogged_ > 0) {
        std::fprintf(stderr, "%s: %d more refused in the second before\n", ProgramName(),
                     unlogged_);
    }
    logWindowStart_ = QDateTime::currentMSecsSinceEpoch();
    loggedInWindow_ = 0;
    unlogged_ = 0;
}

void Listener::AcceptFailed() {
    // Qt has stopped accepting. Out of descriptors, the connection stays in
    // the queue and would wake us at once again: with the spare descriptor
    // given up it is taken off and closed.
    if (spareDescriptor_ >= 0) {
        ::close(spareDescriptor_);
        const int taken = ::accept4(static_cast<int>(network_->socketDescriptor()), nullptr,
                                    nullptr, SOCK_CLOEXEC);
        if (taken >= 0) ::close(taken);
        spareDescriptor_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    Refuse("cannot accept a network connection: " + network_->errorString().toStdString() +
           "; accepting again in " + std::to_string(kAcceptPauseMs) + " ms");
    QTimer::singleShot(kAcceptPauseMs, this, [this] {
        if (network_) network_->resumeAccepting();
    });
}

void Listener::IncomingLocal(int descriptor) {
    emit Connected(new FrameLink(MakeSocketStream(descriptor)), false);
}

void Listener::Incoming(qintptr descriptor) {
    const int fd = static_cast<int>(descriptor);
    sockaddr_storage peer{};
    socklen_t peerSize = sizeof peer;
    QHostAddress address;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0) {
        address.setAddress(reinterpret_cast<sockaddr*>(&peer));
    }
    const std::string peerText = PeerAddressText(address);
    // Descriptors are handed out lowest first, so a high one means that few
    // are left.
    rlimit limit{};
    const bool nearLimit = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
                           limit.rlim_cur != RLIM_INFINITY &&
                           static_cast<rlim_t>(fd) + kReservedDescriptors >= limit.rlim_cur;
    std::string refusal;
    if (nearLimit) {
        refusal = "too few descriptors left";
    } else if (connections_ >= admission_.maxConnections) {
        refusal = std::to_string(connections_) + " network connections already";
    } else if (perAddress_[peerText] >= admission_.maxPerAddress) {
        refusal = std::to_string(perAddress_[peerText]) + " connections from that address already";
    }
    if (!refusal.empty()) {
        if (perAddress_[peerText] == 0) perAddress_.erase(peerText);
        ::close(fd);
        Refuse("refused " + peerText + ": " + refusal);
        return;
    }

    FrameLink* link = nullptr;
    if (tls_) {
        auto* ssl = new QSslSocket;
        if (!ssl->setSocketDescriptor(descriptor)) {
            delete ssl;
            ::close(fd);
            return;
        }
        QSslConfiguration config = TlsConfiguration();
        config.setLocalCertificate(certificate_);
        config.setPrivateKey(key_);
        ssl->setSslConfiguration(config);
        connect(ssl, &QAbstractSocket::errorOccurred, this,
                [this, ssl, peerText](QAbstractSocket::SocketError error) {
                    if (error == QAbstractSocket::SslHandshakeFailedError) {
                        Refuse("refused " + peerText + ": no TLS (" +
                               ssl->errorString().toStdString() + ")");
                    }
                });
        ssl->startServerEncryption();
        link = new FrameLink(MakeTlsStream(ssl));
    } else {
        link = new FrameLink(MakeSocketStream(fd));
    }
    ++connections_;
    ++perAddress_[peerText];
    connect(link, &QObject::destroyed, this, [this, peerText] {
        --connections_;
        if (--perAddress_[peerText] <= 0) perAddress_.erase(peerText);
    });
    link->SetDeadlines(admission_.initiateMs, admission_.authenticateMs);
    connect(link, &FrameLink::DeadlinePassed, this, [this, peerText](const char* what) {
        Refuse("closed " + peerText + ": did not " + what + " in time");
    });
    emit Connected(link, true);
}

uint16_t Listener::NetworkPort() const { return network_ ? network_->serverPort() : 0; }

}  // namespace win::dde
