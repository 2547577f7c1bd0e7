// What a link's frames travel over: the bytes of one connection, read and
// written without blocking. A local socket or plain TCP is a descriptor of
// ours (SocketStream); TLS goes through Qt's socket (TlsStream).
#pragma once

#include <QObject>
#include <cstddef>
#include <memory>
#include <string>

class QSslSocket;

namespace win::dde {

class ByteStream : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // Up to `most` of the bytes that have come: 0 when none are here now, -1
    // once the connection has ended (Ended is emitted then). A read that
    // returns less than `most` has taken all that was there: Readable comes
    // again when more does.
    virtual long long Read(char* into, size_t most) = 0;
    // Writes `head` and then `data` behind whatever waits to be written; what
    // the connection does not take now waits here and goes as the peer reads.
    // False when the connection has ended.
    virtual bool Write(const std::string& head, const std::string& data) = 0;
    // Whether Readable comes again for bytes that are here and were left
    // unread (a socket watched for bytes), not only for bytes that come later.
    virtual bool ReadableWhileBytesWait() const = 0;
    // Bytes handed to Write that have not gone to the peer yet.
    virtual long long Unsent() const = 0;
    // Waits up to `ms` for bytes to read, writing what waits meanwhile, and
    // emits Readable when some came. False when nothing came; a peer found
    // gone ends the stream.
    virtual bool WaitReadable(int ms) = 0;
    // Ends the connection without a word to the peer; no signal follows.
    virtual void Close() = 0;
    // Who is at the other end: the peer's address over TCP, "local user UID"
    // over a local socket.
    virtual std::string PeerName() const = 0;

  signals:
    void Readable();
    // Some of the bytes that waited went to the peer.
    void Sent();
    // The peer went away or the connection failed. Emitted once.
    void Ended();
};

// A connected stream socket's descriptor, taken over (closed with the stream).
std::unique_ptr<ByteStream> MakeSocketStream(int descriptor);
// A TLS socket, connected or being encrypted, taken over.
std::unique_ptr<ByteStream> MakeTlsStream(QSslSocket* socket);

}  // namespace win::dde
