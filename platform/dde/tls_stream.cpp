// Network DDE over TLS: the bytes go through Qt's TLS socket, which decrypts
// what comes into a buffer of its own and encrypts what is written.
#include <QHostAddress>
#include <QSslSocket>
#include <string>

#include "platform/dde/address.h"
#include "platform/dde/byte_stream.h"

namespace win::dde {

namespace {

class TlsStream final : public ByteStream {
  public:
    explicit TlsStream(QSslSocket* socket) : socket_(socket) {
        socket->setParent(this);
        connect(socket, &QIODevice::readyRead, this, &ByteStream::Readable);
        // The bytes written are first encrypted into a buffer of their own;
        // they have gone to the peer only when that one has gone.
        connect(socket, &QIODevice::bytesWritten, this, &ByteStream::Sent);
        connect(socket, &QSslSocket::encryptedBytesWritten, this, &ByteStream::Sent);
        connect(socket, &QAbstractSocket::disconnected, this, &TlsStream::Fail);
        connect(socket, &QAbstractSocket::errorOccurred, this, &TlsStream::Fail);
    }
    ~TlsStream() override { Close(); }

    long long Read(char* into, size_t most) override {
        if (ended_) return -1;
        const qint64 got = socket_->read(into, static_cast<qint64>(most));
        return got > 0 ? got : 0;
    }

    bool Write(const std::string& head, const std::string& data) override {
        if (ended_) return false;
        auto write = [this](const std::string& bytes) {
            return bytes.empty() || socket_->write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                                        static_cast<qint64>(bytes.size());
        };
        if (!write(head) || !write(data)) return false;
        socket_->flush();
        return true;
    }

    // Qt tells of bytes as they are decrypted into its buffer, once.
    bool ReadableWhileBytesWait() const override { return false; }

    long long Unsent() const override {
        return ended_ ? 0 : socket_->bytesToWrite() + socket_->encryptedBytesToWrite();
    }

    bool WaitReadable(int ms) override {
        if (ended_) return false;
        if (socket_->waitForReadyRead(ms)) return true;  // Readable came inside the wait
        // A wait that fails because the peer is gone ends the stream now; one
        // that merely ran out of time does not.
        if (socket_->state() != QAbstractSocket::ConnectedState) Fail();
        return false;
    }

    void Close() override {
        if (ended_) return;
        ended_ = true;
        socket_->disconnect(this);
        socket_->close();
    }

    std::string PeerName() const override {
        return PeerAddressText(socket_->peerAddress());
    }

  private:
    void Fail() {
        if (ended_) return;
        Close();
        emit Ended();
    }

    QSslSocket* socket_;
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<ByteStream> MakeTlsStream(QSslSocket* socket) {
    return std::make_unique<TlsStream>(socket);
}

}  // namespace win::dde
