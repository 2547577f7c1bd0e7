/*
 * Exercises the DDE layer from the bytes on the wire up to messages arriving at a window. The
 * frame tests feed encoded or hand-made bytes to a FrameReader; others call the atom, block,
 * address and key-file functions directly. The conversation tests run a FakeDdePeer whose callback
 * answers frames, while a RecordingWindow posts messages and collects the replies. Replies to
 * posted messages arrive through the Qt event loop, so those tests have to pump it. Atoms and
 * global blocks named in an lParam are handles, read through the Global calls and released by
 * hand.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dde/address.h"
#include "platform/dde/dde.h"
#include "platform/dde/frame.h"
#include "platform/dde/global.h"
#include "platform/dde/known_servers.h"
#include "testing/fake_dde_peer.h"
#include "testing/grail_server.h"
#include "testing/temp_dir.h"

namespace {

using win::dde::AckOf;
using win::dde::EncodeFrame;
using win::dde::Frame;
using win::dde::FrameKind;
using win::dde::FrameReader;

// Little-endian, low byte first, whatever the byte order of the host: 300 becomes 2C 01 00 00. The
// cast to char keeps the low eight bits of each shifted value.
std::string U32(uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
    return out;
}

std::string U16(uint16_t value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// A frame made by hand: the length prefix and the body.
std::string RawFrame(const std::string& body) {
    return U32(static_cast<uint32_t>(body.size())) + body;
}

// Asks the reader once, which leaves three outcomes for the caller to tell apart: an error for a
// broken stream, success without a value when more bytes are needed, and success with a frame.
base::Result<std::optional<Frame>> ReadOne(const std::string& bytes) {
    FrameReader reader;
    reader.Append(bytes.data(), bytes.size());
    return reader.Next();
}

// Every whole frame the reader holds now.
void TakeFrames(FrameReader& reader, std::vector<Frame>& got) {
    for (auto next = reader.Next(); next.ok() && next->has_value(); next = reader.Next()) {
        got.push_back(**next);
    }
}

TEST(Frames, EveryKindComesBackAsSent) {
    std::vector<Frame> frames(7);
    frames[0].kind = FrameKind::Initiate;
    frames[0].application = "\\\\SERVER1\\ndde$";
    frames[0].topic = "GRAIL$";
    frames[1].kind = FrameKind::Ack;
    frames[1].ackOf = AckOf::Initiate;
    frames[1].status = 0x8000;
    frames[1].application = "GRAIL";
    frames[1].topic = "GRAIL";
    frames[2].kind = FrameKind::Ack;
    frames[2].ackOf = AckOf::Item;
    frames[2].status = 0x0011;
    frames[2].item = "USER 0,17,19";
    frames[3].kind = FrameKind::Request;
    frames[3].format = "Grail";
    frames[3].item = "CONFERENCE 0,1";
    frames[4].kind = FrameKind::Data;
    frames[4].item = "CONFERENCE 0,1";
    frames[4].format = "Grail";
    frames[4].flags = 0x9000;
    // The explicit length keeps the zero bytes: built from the pointer alone, the string would end
    // after its first byte. Nine is 02, three zeros, the four letters and D6.
    frames[4].data = std::string("\x02\0\0\0rows\xD6", 9);
    frames[5].kind = FrameKind::Execute;
    frames[5].data = "[password(x)]";
    frames[6].kind = FrameKind::Ack;
    frames[6].ackOf = AckOf::Execute;
    frames[6].status = 0x8000;

    // All at once, then byte by byte: the same frames in the same order.
    std::string stream;
    for (const Frame& frame : frames) stream += *EncodeFrame(frame);
    // The first round hands over all seven frames in one Append, so one call has to leave several
    // frames ready. The second asks for a frame after every single byte, so the reader must keep
    // its place inside prefixes, lengths and text.
    for (size_t chunk : {stream.size(), size_t{1}}) {
        FrameReader reader;
        std::vector<Frame> got;
        for (size_t pos = 0; pos < stream.size(); pos += chunk) {
            reader.Append(stream.data() + pos, std::min(chunk, stream.size() - pos));
            TakeFrames(reader, got);
        }
        ASSERT_EQ(got.size(), frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(got[i].kind, frames[i].kind) << i;
            EXPECT_EQ(got[i].ackOf, frames[i].ackOf) << i;
            EXPECT_EQ(got[i].status, frames[i].status) << i;
            EXPECT_EQ(got[i].application, frames[i].application) << i;
            EXPECT_EQ(got[i].topic, frames[i].topic) << i;
            EXPECT_EQ(got[i].item, frames[i].item) << i;
            EXPECT_EQ(got[i].format, frames[i].format) << i;
            EXPECT_EQ(got[i].flags, frames[i].flags) << i;
            EXPECT_EQ(got[i].data, frames[i].data) << i;
        }
    }
}

TEST(Frames, LargeDataFramesComeBackWholeWhateverTheReads) {
    // Answer parts of hundreds of kilobytes, read straight into the reader in
    // pieces of any size, as a link reads them.
    std::vector<Frame> frames(3);
    // Sizes are 200000, 270001 and 340002 bytes, so the frames end at uneven places. The byte
    // pattern is shifted by the frame's index, which makes data taken from a neighbour visible.
    // All but the last carry flags 0xB000.
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i].kind = FrameKind::Data;
        frames[i].item = "FILE 0,2 LIBID==" + std::to_string(i);
        frames[i].format = "Grail";
        frames[i].flags = i + 1 < frames.size() ? 0xB000 : 0x1000;
        frames[i].data.resize(200000 + 70001 * i);
        for (size_t k = 0; k < frames[i].data.size(); ++k) {
            frames[i].data[k] = static_cast<char>(k * 7 + i);
        }
    }
    std::string stream;
    for (const Frame& frame : frames) stream += *EncodeFrame(frame);
    // Each frame spans several pieces at the two smaller sizes. At 300000 the first piece holds
    // the whole first frame and the beginning of the second, so the remainder has to survive the
    // removal of the frame before it.
    for (size_t chunk : {size_t{65536}, size_t{4099}, size_t{300000}}) {
        SCOPED_TRACE(chunk);
        FrameReader reader;
        std::vector<Frame> got;
        for (size_t pos = 0; pos < stream.size(); pos += chunk) {
            const size_t count = std::min(chunk, stream.size() - pos);
            // Space lends room for count bytes inside the reader, and Commit then declares them
            // filled. The two go in pairs with the copy between them, before Next is asked again.
            std::memcpy(reader.Space(count), stream.data() + pos, count);
            reader.Commit(count);
            TakeFrames(reader, got);
        }
        ASSERT_EQ(got.size(), frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(got[i].item, frames[i].item);
            EXPECT_EQ(got[i].flags, frames[i].flags);
            EXPECT_TRUE(got[i].data == frames[i].data) << i;
        }
    }
}

TEST(Frames, MalformedFramesBreakTheReader) {
    const std::string item = U16(4) + "ITEM";
    struct Case {
        const char* what;
        std::string bytes;
    };
    // In the format name case the block announces 6 bytes: two of flags, two of name length and
    // the letters Gr, while the name length says 5. The oversized case sends a prefix of 16777217
    // and a single byte, so it has to be refused before the body arrives.
    const Case cases[] = {
        {"empty frame", RawFrame("")},
        {"unknown kind", RawFrame("\x09")},
        {"over 16 MiB, judged by the prefix", U32(16u * 1024u * 1024u + 1) + "\x06"},
        {"bytes after the last field", RawFrame("\x06x")},
        {"atom longer than the frame", RawFrame("\x03" + U16(5) + "Grail" + U16(200) + "ITEM")},
        {"atom over 255 characters", RawFrame("\x03" + U16(300) + std::string(300, 'a') + item)},
        {"block shorter than its header", RawFrame("\x04" + item + U32(3) + "\x00\x80\x05")},
        {"block shorter than its format name",
         RawFrame("\x04" + item + U32(6) + U16(0) + U16(5) + "Gr")},
        {"block longer than the frame", RawFrame("\x04" + item + U32(100000) + U16(0) + U16(0))},
        {"execute longer than the frame", RawFrame("\x05" + U32(50) + "[x]")},
        {"ack of nothing known", RawFrame(std::string("\x02\x07", 2) + U16(0))},
    };
    for (const Case& c : cases) {
        FrameReader reader;
        reader.Append(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(reader.Next().ok()) << c.what;
        // Whatever follows is not read any more.
        const std::string terminate = RawFrame("\x06");
        // An error is final for this reader: after a bad frame the next boundary can't be known,
        // so even a correct Terminate must not come out.
        reader.Append(terminate.data(), terminate.size());
        EXPECT_FALSE(reader.Next().ok()) << c.what;
    }
    // The largest frame that is allowed is only waited for, not refused.
    const auto largest = ReadOne(U32(16u * 1024u * 1024u) + "\x04");
    ASSERT_TRUE(largest.ok());
    EXPECT_FALSE(largest->has_value());
    // A block of exactly its header holds no data.
    const auto empty = ReadOne(RawFrame("\x04" + item + U32(4) + U16(0x8000) + U16(0)));
    ASSERT_TRUE(empty.ok() && empty->has_value());
    EXPECT_EQ((*empty)->flags, 0x8000);
    EXPECT_TRUE((*empty)->data.empty());
}

TEST(Frames, FieldsTooLongAreNotEncoded) {
    // The initialiser follows the declaration order of Frame: kind, ackOf, status, application,
    // topic, item, format, flags, data. The 256 letters are therefore the item, one more than an
    // atom may have.
    Frame request{FrameKind::Request,    AckOf::Item, 0, "", "",
                  std::string(256, 'x'), "Grail",     0, ""};
    EXPECT_FALSE(EncodeFrame(request).ok()) << "an atom over 255 characters";
    request.item.resize(255);
    EXPECT_TRUE(EncodeFrame(request).ok());
    Frame execute;
    execute.kind = FrameKind::Execute;
    // The data alone already fills the limit, and the body adds a kind byte and a four-byte
    // length, so the frame ends up five bytes too large.
    execute.data.assign(win::dde::kMaxFrameSize, 'x');
    EXPECT_FALSE(EncodeFrame(execute).ok()) << "a frame over 16 MiB";
}

TEST(GlobalServices, AtomsAndBlocks) {
    const win::ATOM atom = win::GlobalAddAtom("Grail Item");
    ASSERT_NE(atom, 0);
    EXPECT_GE(atom, 0xC000);
    // Adding a known name returns the same atom and raises its count, here to two. The first
    // delete below brings it to one, the second to zero and the name is gone; a third fails, which
    // GlobalDeleteAtom reports by returning the atom itself.
    EXPECT_EQ(win::GlobalAddAtom("GRAIL ITEM"), atom) << "names match without regard to case";
    EXPECT_EQ(win::GlobalFindAtom("grail item"), atom);
    char name[32];
    EXPECT_EQ(win::GlobalGetAtomName(atom, name, 6), 5u);
    EXPECT_STREQ(name, "Grail");
    EXPECT_EQ(win::GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(win::GlobalFindAtom("Grail Item"), atom) << "still referenced once";
    EXPECT_EQ(win::GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(win::GlobalFindAtom("Grail Item"), 0);
    EXPECT_EQ(win::GlobalDeleteAtom(atom), atom);
    EXPECT_EQ(win::GlobalAddAtom(std::string(256, 'x').c_str()), 0);

    const win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_DDESHARE, 10);
    ASSERT_NE(block, 0);
    EXPECT_EQ(win::GlobalSize(block), 10u);
    auto* bytes = static_cast<char*>(win::GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[9], 0) << "zero-filled";
    // False is the good result here: the lock count has dropped to zero. GlobalFree likewise
    // returns 0 on success and the handle on failure, which the second free of the same block
    // shows.
    EXPECT_FALSE(win::GlobalUnlock(block));
    EXPECT_EQ(win::GlobalFree(block), 0);
    EXPECT_EQ(win::GlobalLock(block), nullptr);
    EXPECT_EQ(win::GlobalFree(block), block);
    // The handle just freed is not handed out again at once.
    const win::HGLOBAL next = win::GlobalAlloc(win::GMEM_MOVEABLE, 1);
    EXPECT_NE(next, block);
    win::GlobalFree(next);
    EXPECT_EQ(win::GlobalAlloc(win::GMEM_MOVEABLE, win::kMaxGlobalBlock + 1), 0);

    const uint16_t format = win::RegisterClipboardFormat("Grail");
    EXPECT_GE(format, 0xC000);
    EXPECT_EQ(win::RegisterClipboardFormat("grail"), format);
    EXPECT_EQ(win::FindClipboardFormat("GRAIL"), format);
    EXPECT_EQ(win::FindClipboardFormat("Never registered"), 0);
}

TEST(Addresses, NetworkSharesAndHostNames) {
    // The computer is what stands between the two leading backslashes and the share ndde$. The
    // share matches in either case, and the name comes back in the case it was given. An empty
    // name or one with a backslash in it gives no value.
    EXPECT_EQ(win::dde::NetDdeComputer("\\\\SERVER1\\ndde$"), "SERVER1");
    EXPECT_EQ(win::dde::NetDdeComputer("\\\\server1\\NDDE$"), "server1");
    EXPECT_FALSE(win::dde::NetDdeComputer("GRAIL").has_value());
    EXPECT_FALSE(win::dde::NetDdeComputer("\\\\\\ndde$").has_value());
    EXPECT_FALSE(win::dde::NetDdeComputer("\\\\A\\B\\ndde$").has_value());
    kivtest::ScopedEnv hosts("KIV_NETDDE_HOSTS", "other=10.0.0.1,Server1=127.0.0.1");
    // The host table matches names without regard to case; a name it does not list is returned
    // unchanged, to serve as the address itself.
    EXPECT_EQ(win::dde::NetDdeAddress("SERVER1"), "127.0.0.1");
    EXPECT_EQ(win::dde::NetDdeAddress("elsewhere"), "elsewhere");
    kivtest::ScopedEnv port("KIV_NETDDE_PORT", "not a port");
    EXPECT_EQ(win::dde::NetDdePort(), win::dde::kDefaultNetDdePort);
}

// A window of the DDE layer that writes down what reaches it.
class RecordingWindow : public win::DdeWindow {
  public:
    struct Message {
        uint16_t message;
        win::DdeHwnd sender;
        uint32_t lParam;
    };
    void DdeMessage(uint16_t message, win::DdeHwnd sender, uint32_t lParam) override {
        // The lParam is only written down. Atoms and blocks it names are neither read nor released
        // here, so a test that wants them freed has to do it.
        messages.push_back({message, sender, lParam});
    }
    // Runs the event loop until a message of that kind came.
    bool WaitFor(uint16_t message, int ms = 3000) {
        // Messages recorded earlier count too, and they are checked before events run. A test that
        // waits for a new message of a kind already seen must clear the list first. Each round of
        // events is limited to about 10 ms, so the deadline is noticed soon.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            for (const Message& m : messages) {
                if (m.message == message) return true;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return false;
    }
    win::DdeHwnd Initiate() {
        const win::ATOM application = win::GlobalAddAtom("GRAIL");
        const win::ATOM topic = win::GlobalAddAtom("GRAIL");
        // SendDdeMessage returns after the answers have been delivered, so no event loop is needed
        // before looking for the ack. Its sender is the window to post to afterwards; 0 means
        // nobody answered.
        win::SendDdeMessage(win::HWND_BROADCAST, win::WM_DDE_INITIATE, HWindow(),
                            win::MAKELPARAM(application, topic));
        win::GlobalDeleteAtom(application);
        win::GlobalDeleteAtom(topic);
        for (const Message& m : messages) {
            if (m.message == win::WM_DDE_ACK) return m.sender;
        }
        return 0;
    }
    std::vector<Message> messages;
};

class TransportTest : public kivtest::TempWindirTest {
  protected:
    // The base class has to run first because it provides root. Pointing KIV_DDE_DIR below it
    // gives each test its own socket directory, away from servers that may be running on the
    // machine.
    void SetUp() override {
        kivtest::EnsureQtApplication();
        TempWindirTest::SetUp();
        ddeDir_.emplace("KIV_DDE_DIR", (root / "dde").string());
    }
    void TearDown() override {
        ddeDir_.reset();
        TempWindirTest::TearDown();
    }

  private:
    std::optional<kivtest::ScopedEnv> ddeDir_;
};

TEST_F(TransportTest, KnownServersFileIsReadAsSshReadsItsOwn) {
    // A server is named by host in lower case and port. An address with colons is put in brackets,
    // so that the port after the last colon stays distinguishable.
    EXPECT_EQ(win::dde::ServerName("GrailPC", 8642), "grailpc:8642");
    EXPECT_EQ(win::dde::ServerName("::1", 8642), "[::1]:8642");
    const std::filesystem::path file = windir / win::dde::kKnownServersFile;
    struct Case {
        const char* file;
        const char* server;
        const char* key;
        bool refused;
        const char* fileAfter;  // nullptr: as it was
    };
    // An unknown server is accepted and its key appended, creating the file if needed; a known key
    // leaves the file untouched; a different key is refused, and the file stays as it was, so a
    // change can't overwrite what was learned.
    const Case cases[] = {
        {nullptr, "grailpc:8642", "sha256:K1", false, "grailpc:8642 sha256:K1\n"},
        {"# the board's servers\n\n  other:1 sha256:K2\nGRAILPC:8642\tsha256:K1  \n",
         "grailpc:8642", "sha256:K1", false, nullptr},
        // Another port of the same computer is another server.
        {"grailpc:8643 sha256:K2\n", "grailpc:8642", "sha256:K1", false,
         "grailpc:8643 sha256:K2\ngrailpc:8642 sha256:K1\n"},
        {"other:1 sha256:K2\ngrailpc:8642 sha256:K2\n", "grailpc:8642", "sha256:K1", true, nullptr},
        // A first line for the server counts; a later one is no way round it.
        {"other:1 sha256:K3\ngrailpc:8642 sha256:K2\ngrailpc:8642 sha256:K1\n", "grailpc:8642",
         "sha256:K1", true, nullptr},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(file);
        if (c.file != nullptr) kivtest::WriteText(file, c.file);
        const base::Result<win::dde::KeyCheck> checked = win::dde::CheckServerKey(c.server, c.key);
        EXPECT_EQ(!checked.ok(), c.refused) << c.file;
        if (!checked.ok()) {
            EXPECT_EQ(checked.error().message.rfind("the server's key has changed: grailpc:8642 "
                                                    "shows sha256:K1, but " +
                                                        file.string() + " line 2 holds sha256:K2",
                                                    0),
                      0u)
                << checked.error().message;
        }
        const std::string after = c.fileAfter ? c.fileAfter : c.file ? c.file : "";
        EXPECT_EQ(kivtest::ReadText(file), after) << (c.file ? c.file : "(no file)");
    }
}

TEST_F(TransportTest, ConversationCarriesAtomsAndBlocks) {
    kivtest::FakeDdePeer peer([](const Frame& frame, const kivtest::PeerWrite& write) {
        if (frame.kind == FrameKind::Initiate) write(kivtest::InitiateAck(frame));
        if (frame.kind == FrameKind::Request && frame.format == "Grail") {
            write(kivtest::DataFrame(frame.item, 0x8000, "abc"));
        }
    });
    RecordingWindow window;
    const win::DdeHwnd server = window.Initiate();
    ASSERT_NE(server, 0);
    // The initiate's answer was handed over before the initiate returned,
    // with atoms of its own for the receiver to delete.
    ASSERT_EQ(window.messages.size(), 1u);
    char name[32];
    win::GlobalGetAtomName(win::LOWORD(window.messages[0].lParam), name, sizeof name);
    EXPECT_STREQ(name, "GRAIL");
    win::GlobalDeleteAtom(win::LOWORD(window.messages[0].lParam));
    win::GlobalDeleteAtom(win::HIWORD(window.messages[0].lParam));

    const uint16_t format = win::RegisterClipboardFormat("Grail");
    const win::ATOM item = win::GlobalAddAtom("USER 0,17,19");
    ASSERT_TRUE(win::PostDdeMessage(server, win::WM_DDE_REQUEST, window.HWindow(),
                                    win::MAKELPARAM(format, item)));
    ASSERT_TRUE(window.WaitFor(win::WM_DDE_DATA));
    const RecordingWindow::Message data = window.messages.back();
    EXPECT_EQ(data.sender, server);
    // The data frame carries the item as text and the layer makes an atom of it again; since equal
    // names share an atom, it is the number the request used.
    EXPECT_EQ(win::HIWORD(data.lParam), item);
    const win::HGLOBAL block = win::LOWORD(data.lParam);
    // Two bytes of flags, two of format number and the three letters make 7. Flags and format are
    // read low byte first: 00 80 is 0x8000.
    ASSERT_EQ(win::GlobalSize(block), 7u);
    const auto* bytes = static_cast<const unsigned char*>(win::GlobalLock(block));
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 0x8000);
    EXPECT_EQ(bytes[2] | bytes[3] << 8, format);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 4, 3), "abc");
    win::GlobalUnlock(block);
    win::GlobalFree(block);
    win::GlobalDeleteAtom(item);
    // Another window may not speak in this conversation.
    RecordingWindow stranger;
    // The server handle belongs to the window that opened the conversation, so a post naming
    // another sender is rejected even though the conversation is still open.
    EXPECT_FALSE(win::PostDdeMessage(server, win::WM_DDE_ACK, stranger.HWindow(), 0));
}

// Large blocks are read from the socket as they come, whatever the pieces
// they come in; one that breaks off with its peer is nobody's answer.
TEST_F(TransportTest, LargeBlocksComeWholeOrNotAtAll) {
    std::string data(300000, '\0');
    // The pattern repeats every 251 bytes, a prime, so it does not line up with buffer sizes that
    // are powers of two, and a piece stored at the wrong offset would show.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 % 251);
    const std::string large = kivtest::DataFrame("LIST", 0x8000, data);
    const std::string small = kivtest::DataFrame("LIST", 0, "end");
    struct Case {
        const char* what;
        size_t piece;  // bytes written at a time, with a pause between
        size_t sent;   // bytes of the large frame sent before the peer goes
    };
    // With the item LIST and the format Grail the head is 24 bytes, prefix included, so pieces of
    // 5 split it and the 40 bytes sent there end 16 bytes into the data. A whole frame of 300024
    // bytes goes out in five writes of up to 70000; the last case stops after 70000, 70000 and
    // 60000.
    const Case cases[] = {
        {"in one write", large.size(), large.size()},
        {"in pieces smaller than the head", 5, 40},
        {"in pieces of 70,000 bytes", 70000, large.size()},
        {"broken off in its data", 70000, 200000},
    };
    const uint16_t format = win::RegisterClipboardFormat("Grail");
    for (const Case& c : cases) {
        auto peer = std::make_unique<kivtest::FakeDdePeer>(
            [&](const Frame& frame, const kivtest::PeerWrite& write) {
                if (frame.kind == FrameKind::Initiate) write(kivtest::InitiateAck(frame));
                if (frame.kind != FrameKind::Request) return;
                for (size_t at = 0; at < c.sent; at += c.piece) {
                    write(large.substr(at, std::min(c.piece, c.sent - at)));
                    QThread::msleep(2);
                }
                if (c.sent == large.size()) write(small);
            });
        RecordingWindow window;
        const win::DdeHwnd server = window.Initiate();
        ASSERT_NE(server, 0) << c.what;
        const win::ATOM item = win::GlobalAddAtom("LIST");
        window.messages.clear();
        ASSERT_TRUE(win::PostDdeMessage(server, win::WM_DDE_REQUEST, window.HWindow(),
                                        win::MAKELPARAM(format, item)));
        if (c.sent < large.size()) {
            // The peer goes once its bytes are written.
            QElapsedTimer clock;
            clock.start();
            // The peer is kept for the first 500 ms, in which its bytes can arrive, and then
            // destroyed. The short waits of 50 ms let the loop come round to do that before the
            // three seconds are over.
            while (clock.elapsed() < 3000 && !window.WaitFor(win::WM_DDE_TERMINATE, 50)) {
                if (peer && clock.elapsed() > 500) peer.reset();
            }
            ASSERT_FALSE(window.messages.empty()) << c.what;
            EXPECT_EQ(window.messages.back().message, win::WM_DDE_TERMINATE) << c.what;
            for (const RecordingWindow::Message& m : window.messages) {
                EXPECT_NE(m.message, win::WM_DDE_DATA) << c.what;
            }
        } else {
            QElapsedTimer clock;
            clock.start();
            while (window.messages.size() < 2 && clock.elapsed() < 5000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            ASSERT_EQ(window.messages.size(), 2u) << c.what;
            const std::string expected[] = {data, "end"};
            const uint16_t flags[] = {0x8000, 0};
            for (int i = 0; i < 2; ++i) {
                const RecordingWindow::Message& m = window.messages[static_cast<size_t>(i)];
                ASSERT_EQ(m.message, win::WM_DDE_DATA) << c.what;
                EXPECT_EQ(win::HIWORD(m.lParam), item) << c.what;
                const win::HGLOBAL block = win::LOWORD(m.lParam);
                ASSERT_EQ(win::GlobalSize(block), 4 + expected[i].size()) << c.what;
                const auto* bytes = static_cast<const unsigned char*>(win::GlobalLock(block));
                EXPECT_EQ(bytes[0] | bytes[1] << 8, flags[i]) << c.what;
                EXPECT_EQ(bytes[2] | bytes[3] << 8, format) << c.what;
                EXPECT_TRUE(std::string(reinterpret_cast<const char*>(bytes) + 4,
                                        expected[i].size()) == expected[i])
                    << c.what;
                win::GlobalUnlock(block);
                win::GlobalFree(block);
            }
        }
        win::GlobalDeleteAtom(item);
    }
}

TEST_F(TransportTest, WhateverIsNotAFrameEndsTheConversation) {
    struct Case {
        const char* what;
        std::string answer;  // sent in reply to the request
    };
    // Garbage is read as a length first: DE AD BE EF is 0xEFBEADDE, far over the limit. The last
    // case is a valid frame, but one that a client, which asks and does not serve, has no use for.
    const Case cases[] = {
        {"garbage", std::string("\xDE\xAD\xBE\xEF garbage garbage", 21)},
        {"a frame of junk", RawFrame("\x63 junk that is no frame")},
        {"a frame announced over 16 MiB", U32(0x7FFFFFFF) + "\x04"},
        {"a block shorter than its header", RawFrame("\x04" + U16(1) + "X" + U32(2) + "\x00\x80")},
        {"a request from the server",
         *EncodeFrame(Frame{FrameKind::Request, AckOf::Item, 0, "", "", "X", "Grail", 0, ""})},
    };
    for (const Case& c : cases) {
        kivtest::FakeDdePeer peer([&](const Frame& frame, const kivtest::PeerWrite& write) {
            if (frame.kind == FrameKind::Initiate) write(kivtest::InitiateAck(frame));
            if (frame.kind == FrameKind::Request) write(c.answer);
        });
        RecordingWindow window;
        const win::DdeHwnd server = window.Initiate();
        ASSERT_NE(server, 0) << c.what;
        const win::ATOM item = win::GlobalAddAtom("X");
        win::PostDdeMessage(server, win::WM_DDE_REQUEST, window.HWindow(),
                            win::MAKELPARAM(1, item));
        EXPECT_TRUE(window.WaitFor(win::WM_DDE_TERMINATE)) << c.what;
        // The peer sends no Terminate in any of the cases. The layer makes this one itself, in the
        // name of the server, so the window learns of the end in the usual way.
        EXPECT_EQ(window.messages.back().sender, server) << c.what;
        for (const RecordingWindow::Message& m : window.messages) {
            EXPECT_NE(m.message, win::WM_DDE_DATA) << c.what;
        }
        EXPECT_FALSE(win::PostDdeMessage(server, win::WM_DDE_REQUEST, window.HWindow(),
                                         win::MAKELPARAM(1, item)))
            << c.what << ": the conversation is over";
        win::GlobalDeleteAtom(item);
    }
}

TEST_F(TransportTest, NoServerNoAnswer) {
    RecordingWindow window;
    EXPECT_EQ(window.Initiate(), 0);
    EXPECT_TRUE(window.messages.empty());
    // A server that does not serve the pair does not answer either.
    kivtest::FakeDdePeer peer([](const Frame&, const kivtest::PeerWrite&) {});
    // This peer takes the initiate and stays silent, so the wait ends by the time limit; 200 ms
    // keeps the test short.
    kivtest::ScopedEnv quick("KIV_DDE_SEND_LIMIT_MS", "200");
    EXPECT_EQ(window.Initiate(), 0);
}

TEST_F(TransportTest, TerminateIsFoundWithoutDispatching) {
    kivtest::FakeDdePeer peer([](const Frame& frame, const kivtest::PeerWrite& write) {
        if (frame.kind == FrameKind::Initiate) write(kivtest::InitiateAck(frame));
        if (frame.kind == FrameKind::Terminate) {
            write(kivtest::DataFrame("late", 0, "x"));
            write(*win::dde::EncodeFrame(Frame{}));  // a Terminate
        }
    });
    RecordingWindow window;
    const win::DdeHwnd server = window.Initiate();
    ASSERT_NE(server, 0);
    window.messages.clear();
    ASSERT_TRUE(win::PostDdeMessage(server, win::WM_DDE_TERMINATE, window.HWindow(), 0));
    // Takes the terminate out of the queue from behind the data frame that came before it. The
    // wait handles the socket without calling DdeMessage, which is why the recorded list stays
    // empty.
    EXPECT_TRUE(win::PeekDdeMessage(window.HWindow(), win::WM_DDE_TERMINATE, 3000));
    EXPECT_TRUE(window.messages.empty()) << "nothing was dispatched meanwhile";
    // The data that came first is still in the queue; the terminate is not.
    QCoreApplication::processEvents();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].message, win::WM_DDE_DATA);
    win::GlobalFree(win::LOWORD(window.messages[0].lParam));
    // With no conversation left, nothing is waited for.
    QElapsedTimer clock;
    clock.start();
    // The terminate exchange has ended the conversation, so the call gives up at once. A full wait
    // of 3000 ms would break the bound of 1000 below.
    EXPECT_FALSE(win::PeekDdeMessage(window.HWindow(), win::WM_DDE_TERMINATE, 3000));
    EXPECT_LT(clock.elapsed(), 1000);
}

// A window whose owner takes its messages itself gets none from the event loop
// meanwhile; what the owner leaves reaches it from there afterwards, in order.
TEST_F(TransportTest, HeldMessagesAreTheOwnersUntilReleased) {
    kivtest::FakeDdePeer peer([](const Frame& frame, const kivtest::PeerWrite& write) {
        if (frame.kind == FrameKind::Initiate) write(kivtest::InitiateAck(frame));
        if (frame.kind == FrameKind::Request) {
            for (const char* data : {"one", "two", "three"}) {
                write(kivtest::DataFrame("LIST", 0, data));
            }
        }
    });
    RecordingWindow window;
    const win::DdeHwnd server = window.Initiate();
    ASSERT_NE(server, 0);
    window.messages.clear();
    const win::ATOM item = win::GlobalAddAtom("LIST");
    win::HoldDdeMessagesForOwner(window.HWindow(), true);
    win::HoldDdeMessagesForOwner(window.HWindow(), true);  // holds nest
    ASSERT_TRUE(win::PostDdeMessage(server, win::WM_DDE_REQUEST, window.HWindow(),
                                    win::MAKELPARAM(1, item)));
    QElapsedTimer clock;
    clock.start();
    auto wait = [&](const std::function<bool()>& done) {
        while (!done() && clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    };
    // The three answers are written at once: they have come a moment after
    // the first.
    wait([&] { return win::DdeMessageWaiting(window.HWindow()); });
    clock.restart();
    // Runs the event loop for 200 ms on purpose: a message that leaked past the hold would be
    // dispatched in this time.
    wait([&] { return clock.elapsed() > 200; });
    EXPECT_TRUE(window.messages.empty()) << "nothing dispatched from the event loop";
    // The owner's own way to take messages works in spite of the hold and delivers exactly one,
    // the oldest.
    ASSERT_TRUE(win::DispatchNextDdeMessage(window.HWindow()));
    ASSERT_EQ(window.messages.size(), 1u);
    win::HoldDdeMessagesForOwner(window.HWindow(), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.messages.size(), 1u) << "still held once";
    win::HoldDdeMessagesForOwner(window.HWindow(), false);
    clock.restart();
    wait([&] { return window.messages.size() >= 3; });
    QCoreApplication::processEvents();
    ASSERT_EQ(window.messages.size(), 3u);
    const char* expected[] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i) {
        const win::HGLOBAL block = win::LOWORD(window.messages[static_cast<size_t>(i)].lParam);
        const auto* bytes = static_cast<const char*>(win::GlobalLock(block));
        EXPECT_EQ(std::string(bytes + 4, win::GlobalSize(block) - 4), expected[i]);
        win::GlobalUnlock(block);
        win::GlobalFree(block);
    }
    EXPECT_FALSE(win::DispatchNextDdeMessage(window.HWindow()));
    win::GlobalDeleteAtom(item);
}

TEST_F(TransportTest, SocketDirectoryIsKeptPrivate) {
    const std::filesystem::path dir = root / "dde";
    EXPECT_FALSE(win::dde::CheckDdeDirectory(false).ok()) << "missing";
    // With false the call is a plain check, as a client makes it; with true, as a server, it
    // creates the directory or corrects its mode.
    EXPECT_TRUE(win::dde::CheckDdeDirectory(true).ok());
    struct stat info {};
    ASSERT_EQ(::stat(dir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Opened to others: a client does not trust it; a server closes it again.
    ::chmod(dir.c_str(), 0777);
    const base::Result<void> open = win::dde::CheckDdeDirectory(false);
    ASSERT_FALSE(open.ok());
    EXPECT_EQ(open.error().message, dir.string() + " is open to other users");
    RecordingWindow window;
    EXPECT_EQ(window.Initiate(), 0);
    EXPECT_TRUE(win::dde::CheckDdeDirectory(true).ok());
    ASSERT_EQ(::stat(dir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
