// What the Grail benchmarks share: a client with the collector's rules whose
// hook only counts, the raw socket exchange that stands for the floor of a
// transport, and the sizes of the frames the transport sends.
#pragma once

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "grail/client.h"
#include "platform/dde/frame.h"

namespace kivbench {

class BenchClient : public grail::GrailClient {
  public:
    // The base is built before errors gets its 0, so Policy may only bind the reference here, not
    // read it. The hook keeps pointing at this object's counter, so the object must outlive its
    // use.
    BenchClient() : GrailClient(nullptr, Policy(errors)) {}
    int errors = 0;

  private:
    static grail::ErrorPolicy Policy(int& errors) {
        grail::ErrorPolicy policy;
        policy.onError = [&errors](uint8_t) { ++errors; };
        policy.afterExecute = grail::ErrorPolicy::AfterExecute::DispatchWaitingMessages;
        policy.refusals = grail::ErrorPolicy::Refusals::ForgottenUnlessBadPassword;
        return policy;
    }
};

// Loops because a write may take only part of the bytes. False can come after some bytes have
// already gone out; a count of 0 succeeds without touching fd.
inline bool WriteAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// End of stream before count bytes is a failure too, and that is what ends the child's loop in
// RawPeer.
inline bool ReadAll(int fd, char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::read(fd, bytes, count);
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// A child that, for every `question` bytes it reads, writes `reply` bytes.
class RawPeer {
  public:
    RawPeer(size_t question, size_t reply)
        : reply_(reply), in_(reply, '\0'), out_(question, 'q') {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
        pid_ = ::fork();
        // The child drops the parent's end first: if it kept a copy, its own read would never see
        // the end of the stream.
        if (pid_ == 0) {
            ::close(ends[0]);
            std::string in(question, '\0');
            std::string out(reply, 'r');
            while (ReadAll(ends[1], in.data(), in.size()) &&
                   WriteAll(ends[1], out.data(), out.size())) {
            }
            ::_exit(0);
        }
        ::close(ends[1]);
        fd_ = ends[0];
    }
    // The close must come before the wait: it ends the child's read loop, and waiting first would
    // block forever.
    ~RawPeer() {
        if (fd_ >= 0) ::close(fd_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    // A copy would close the same descriptor and wait for the same child a second time.
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool Exchange() {
        return WriteAll(fd_, out_.data(), out_.size()) && ReadAll(fd_, in_.data(), in_.size());
    }
    // Reads the reply in blocks as a transfer does.
    bool Transfer(std::string& block) {
        if (!WriteAll(fd_, out_.data(), out_.size())) return false;
        size_t left = reply_;
        while (left > 0) {
            // Each read overwrites block from its start, and left keeps it from asking past this
            // reply. With a reply of 100000 and a block of 65536, a full first read leaves 34464
            // to ask for. An empty block makes read return 0, so the transfer fails.
            const ssize_t n = ::read(fd_, block.data(), std::min(left, block.size()));
            if (n <= 0) return false;
            left -= static_cast<size_t>(n);
        }
        return true;
    }
    bool Ok() const { return fd_ >= 0; }
    pid_t Pid() const { return pid_; }

  private:
    size_t reply_;
    std::string in_;
    std::string out_;
    int fd_ = -1;
    pid_t pid_ = -1;
};

// Encodes a real frame and measures it, so the size follows the encoder.
inline size_t RequestFrameSize(const char* item) {
    win::dde::Frame frame;
    frame.kind = win::dde::FrameKind::Request;
    frame.item = item;
    frame.format = "Grail";
    return win::dde::EncodeFrame(frame).value().size();
}

inline size_t DataFrameSize(const char* item, size_t dataSize) {
    win::dde::Frame frame;
    frame.kind = win::dde::FrameKind::Data;
    frame.item = item;
    frame.format = "Grail";
    frame.data.assign(dataSize, '\0');
    return win::dde::EncodeFrame(frame).value().size();
}

inline size_t AckFrameSize(const char* item) {
    win::dde::Frame frame;
    frame.kind = win::dde::FrameKind::Ack;
    frame.item = item;
    return win::dde::EncodeFrame(frame).value().size();
}

}  // namespace kivbench
