// A local socket or plain TCP connection read and written on its descriptor:
// bytes go from the socket straight to where the link wants them, with no
// buffer of Qt's between, and a frame's head and data leave in one write.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/dde/address.h"
#include "platform/dde/byte_stream.h"

namespace win::dde {

namespace {

// Bytes already written are dropped from the front of the waiting bytes once
// they are this many and more than half of them.
constexpr size_t kCompactFrom = 1u << 20;

class SocketStream final : public ByteStream {
  public:
    explicit SocketStream(int descriptor) : descriptor_(descriptor) {
        const int flags = ::fcntl(descriptor_, F_GETFL);
        if (flags >= 0 && (flags & O_NONBLOCK) == 0) {
            ::fcntl(descriptor_, F_SETFL, flags | O_NONBLOCK);
        }
        readNotifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
        connect(readNotifier_, &QSocketNotifier::activated, this, [this] { emit Readable(); });
        writeNotifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Write, this);
        writeNotifier_->setEnabled(false);
        connect(writeNotifier_, &QSocketNotifier::activated, this, [this] { WriteWaiting(); });
    }
    ~SocketStream() override { Close(); }

    long long Read(char* into, size_t most) override {
        if (descriptor_ < 0) return -1;
        if (most == 0) return 0;
        for (;;) {
            const ssize_t got = ::recv(descriptor_, into, most, MSG_DONTWAIT);
            if (got > 0) return got;
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
            // The peer has closed its end, or the connection failed.
            Fail();
            return -1;
        }
    }

    bool Write(const std::string& head, const std::string& data) override {
        if (descriptor_ < 0) return false;
        size_t written = 0;
        if (Unsent() == 0) {
            // With nothing waiting before it, the frame goes at once, head and
            // data in one write.
            if (!SendNow(head.data(), head.size(), data.data(), data.size(), written)) {
                Fail();
                return false;
            }
            if (written == head.size() + data.size()) return true;
        }
        if (written < head.size()) {
            queue_.append(head, written);
            queue_.append(data);
        } else {
            queue_.append(data, written - head.size());
        }
        if (!SendWaiting()) {
            Fail();
            return false;
        }
        return true;
    }

    bool ReadableWhileBytesWait() const override { return true; }

    long long Unsent() const override {
        return static_cast<long long>(queue_.size() - queueStart_);
    }

    bool WaitReadable(int ms) override {
        QElapsedTimer clock;
        clock.start();
        while (descriptor_ >= 0) {
            const int left = static_cast<int>(std::max<qint64>(0, ms - clock.elapsed()));
            pollfd watched{descriptor_, static_cast<short>(POLLIN | (Unsent() > 0 ? POLLOUT : 0)),
                           0};
            const int ready = ::poll(&watched, 1, left);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
            if ((watched.revents & POLLOUT) != 0) WriteWaiting();
            if ((watched.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) {
                // What came is read (an end found) by the stream's reader.
                emit Readable();
                return true;
            }
        }
        return false;
    }

    void Close() override {
        if (descriptor_ < 0) return;
        // What still waits gets one last chance to leave.
        if (Unsent() > 0) SendWaiting();
        // The notifiers stop before their descriptor goes; they may be in the
        // middle of their own signal, so they are not deleted here.
        readNotifier_->setEnabled(false);
        writeNotifier_->setEnabled(false);
        ::close(descriptor_);
        descriptor_ = -1;
        queue_.clear();
        queueStart_ = 0;
    }

    std::string PeerName() const override {
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        if (descriptor_ < 0 ||
            ::getpeername(descriptor_, reinterpret_cast<sockaddr*>(&peer), &size) != 0) {
            return "unknown peer";
        }
        if (peer.ss_family == AF_UNIX) {
            struct ucred credentials {};
            socklen_t credentialsSize = sizeof credentials;
            if (::getsockopt(descriptor_, SOL_SOCKET, SO_PEERCRED, &credentials,
                             &credentialsSize) == 0) {
                return "local user " + std::to_string(credentials.uid);
            }
            return "local user";
        }
        return PeerAddressText(QHostAddress(reinterpret_cast<const sockaddr*>(&peer)));
    }

  private:
    // Writes as much of the two pieces as the socket takes now. False on an
    // error of the connection.
    bool SendNow(const char* first, size_t firstSize, const char* second, size_t secondSize,
                 size_t& written) {
        const size_t total = firstSize + secondSize;
        while (written < total) {
            iovec parts[2];
            int count = 0;
            if (written < firstSize) {
                parts[count++] = {const_cast<char*>(first) + written, firstSize - written};
                if (secondSize > 0) parts[count++] = {const_cast<char*>(second), secondSize};
            } else {
                const size_t at = written - firstSize;
                parts[count++] = {const_cast<char*>(second) + at, secondSize - at};
            }
            msghdr message{};
            message.msg_iov = parts;
            message.msg_iovlen = static_cast<size_t>(count);
            const ssize_t sent = ::sendmsg(descriptor_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                written += static_cast<size_t>(sent);
                continue;
            }
            if (sent < 0 && errno == EINTR) continue;
            return sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
        return true;
    }

    // Writes what waits as far as the socket takes it, and watches for room
    // while some is left. False on an error of the connection.
    bool SendWaiting() {
        size_t written = 0;
        const bool ok =
            SendNow(queue_.data() + queueStart_, queue_.size() - queueStart_, nullptr, 0, written);
        queueStart_ += written;
        if (queueStart_ == queue_.size()) {
            queue_.clear();
            queueStart_ = 0;
        } else if (queueStart_ >= kCompactFrom && queueStart_ * 2 > queue_.size()) {
            queue_.erase(0, queueStart_);
            queueStart_ = 0;
        }
        if (ok) writeNotifier_->setEnabled(Unsent() > 0);
        return ok;
    }

    // There is room in the socket again.
    void WriteWaiting() {
        if (descriptor_ < 0) return;
        const long long before = Unsent();
        if (!SendWaiting()) {
            Fail();
            return;
        }
        if (Unsent() < before) emit Sent();
    }

    void Fail() {
        if (descriptor_ < 0) return;
        queue_.clear();
        queueStart_ = 0;
        Close();
        emit Ended();
    }

    int descriptor_;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    // Bytes handed to Write that the socket has not taken yet, from queueStart_.
    std::string queue_;
    size_t queueStart_ = 0;
};

}  // namespace

std::unique_ptr<ByteStream> MakeSocketStream(int descriptor) {
    return std::make_unique<SocketStream>(descriptor);
}

}  // namespace win::dde
