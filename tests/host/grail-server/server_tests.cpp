// grail-server as its users meet it: started, asked over the DDE transport,
// stopped.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "boarddb/connection.h"
#include "boarddb/schema.h"
#include "grail/client.h"
#include "grail/items.h"
#include "grail/rows.h"
#include "platform/dde/address.h"
#include "platform/dde/dde.h"
#include "platform/dde/frame.h"
#include "counting_client.h"
#include "testing/grail_server.h"
#include "testing/run_program.h"
#include "testing/temp_dir.h"

namespace {

using win::dde::Frame;
using win::dde::FrameKind;

// A conversation spoken frame by frame over a plain blocking socket, for
// peers that do what no client of ours does: guess passwords, ask without
// reading. Nothing is read unless the test reads.
class RawConversation {
  public:
    explicit RawConversation(const std::filesystem::path& socketPath) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ADD_FAILURE() << "cannot connect to " << socketPath;
        }
    }
    ~RawConversation() { ::close(fd_); }

    bool Send(const Frame& frame) {
        const std::string bytes = win::dde::EncodeFrame(frame).value();
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    bool Initiate() {
        Frame initiate;
        initiate.kind = FrameKind::Initiate;
        initiate.application = "GRAIL";
        initiate.topic = "GRAIL";
        if (!Send(initiate)) return false;
        const std::optional<Frame> ack = Read(5000);
        return ack && ack->kind == FrameKind::Ack && (ack->status & win::kDdeAck) != 0;
    }
    bool Execute(const std::string& command) {
        Frame execute;
        execute.kind = FrameKind::Execute;
        execute.data = command;
        return Send(execute);
    }
    bool Request(const std::string& item) {
        Frame request;
        request.kind = FrameKind::Request;
        request.item = item;
        request.format = "Grail";
        return Send(request);
    }
    // The next frame; nothing when none came within `ms` or the server ended
    // the conversation (see Ended).
    std::optional<Frame> Read(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            base::Result<std::optional<Frame>> next = reader_.Next();
            if (!next) return std::nullopt;
            if (next->has_value()) return **next;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd wait{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            const ssize_t got = ::read(fd_, reader_.Space(65536), 65536);
            if (got <= 0) {
                ended_ = true;
                return std::nullopt;
            }
            reader_.Commit(static_cast<size_t>(got));
        }
    }
    bool Ended() const { return ended_; }

  private:
    int fd_ = -1;
    win::dde::FrameReader reader_;
    bool ended_ = false;
};

// The status of an Ack frame's refusal, 0 for a positive one, -1 for none.
int Refusal(const std::optional<Frame>& frame) {
    if (!frame || frame->kind != FrameKind::Ack) return -1;
    if ((frame->status & win::kDdeAck) != 0) return 0;
    return frame->status & win::kDdeReturnCodeMask;
}

// A line of /proc/PID/status in kB ("VmHWM", "VmRSS").
long StatusKb(qint64 pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// The words of a process's command line as other users of the machine read it.
std::vector<std::string> CommandLineOf(qint64 pid) {
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(cmdline)), {});
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\0', start);
        words.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return words;
}

class GrailServerTest : public kivtest::TempWindirTest {
  protected:
    void SetUp() override {
        kivtest::EnsureQtApplication();
        TempWindirTest::SetUp();
        ddeDir_.emplace("KIV_DDE_DIR", (root / "dde").string());
    }
    void TearDown() override {
        server.Stop();
        ddeDir_.reset();
        TempWindirTest::TearDown();
    }
    bool Start(std::vector<std::string> arguments = {},
               const std::string& seed = KIV_TEST_DATA "/grail/board.sql") {
        arguments.insert(arguments.begin(), {"--seed", seed});
        const bool started = server.Start(root / "grail.db", arguments);
        if (!started) ADD_FAILURE() << server.Error();
        return started;
    }
    std::filesystem::path SocketPath() const {
        return win::dde::LocalServicePath("GRAIL", "GRAIL");
    }

    kivtest::GrailServerProcess server;

  private:
    std::optional<kivtest::ScopedEnv> ddeDir_;
};

TEST_F(GrailServerTest, ItemsItDoesNotKnowAreRefused) {
    ASSERT_TRUE(Start());
    Client client;
    client.Open();
    ASSERT_TRUE(client.Connected());
    struct Case {
        const char* item;
        int code;
    };
    const Case cases[] = {
        {"USER 0,17,19 ID==1 OR 1=1", 3},
        {"USER 0 ID==1; DROP TABLE users", 3},
        {"USER 0,17,19) FROM users; --", 3},
        {"USER 0,name", 3},
        {"user 0,17,19 id==1", 0},
        {"USER  0", 3},
        {"USER 0,", 3},
        {"USER 7", 3},
        {"USER 0 CITY==1", 3},
        {"USER 0 ID==", 3},
        {"USER 0 ID==2147483648", 3},
        {"MESSAGE 15 SUBJECTID==1", 3},
        {"MESSAGE 0,15 ID==7", 3},
        {"FILE 0", 0},
        {"USER 0,17,19 ID==99", 4},
        {"MAIL 15 ID==-5", 4},
    };
    for (const Case& c : cases) {
        client.errors.clear();
        const bool answered = client.Request(c.item).ok();
        if (c.code == 0) {
            EXPECT_TRUE(answered) << c.item;
            client.ReleaseAnswer();
            EXPECT_TRUE(client.errors.empty()) << c.item;
        } else {
            EXPECT_FALSE(answered) << c.item;
            EXPECT_EQ(client.errors, (std::vector<int>{c.code})) << c.item;
        }
    }
    // Nothing of those items reached the database as SQL.
    client.errors.clear();
    EXPECT_EQ(client.CountRows(grail::kUserList, grail::UserRow::kSize), 7);
    EXPECT_TRUE(client.errors.empty());
}

TEST_F(GrailServerTest, PasswordGuardsEveryRequest) {
    ASSERT_TRUE(Start({"--password", "Open Sesame"}));
    // Nobody else on the machine reads it from the command line, nor its
    // length: the server started again with the password in a memory file.
    const std::vector<std::string> words = CommandLineOf(server.Pid());
    const auto option = std::find(words.begin(), words.end(), "--password-file");
    ASSERT_NE(option, words.end());
    ASSERT_NE(option + 1, words.end());
    EXPECT_EQ(option[1].rfind("/proc/self/fd/", 0), 0u) << option[1];
    for (const std::string& word : words) {
        EXPECT_EQ(word.find("Sesame"), std::string::npos) << word;
        EXPECT_NE(word.size(), std::strlen("Open Sesame")) << word;
        EXPECT_NE(word, "--password");
    }
    // A process that holds a password leaves no core dump and cannot be
    // traced by the user: its /proc files belong to root (seen by others).
    if (::geteuid() != 0) {
        struct stat info {};
        ASSERT_EQ(::stat(("/proc/" + std::to_string(server.Pid()) + "/environ").c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 0u);
    }

    Client noPassword;
    noPassword.Open();
    EXPECT_FALSE(noPassword.Request(grail::kUserList).ok());
    EXPECT_EQ(noPassword.errors, (std::vector<int>{17}));

    Client right;
    right.Open();
    right.Password("Open Sesame");
    EXPECT_TRUE(right.errors.empty());
    EXPECT_EQ(right.CountRows(grail::kUserList, grail::UserRow::kSize), 7);

    const std::string said = server.Output(50);
    const std::string errors = server.Errors();
    EXPECT_EQ((said + errors).find("Sesame"), std::string::npos);
    EXPECT_EQ(kivtest::CountLines(said, "execute: password"), 1);
    EXPECT_NE(errors.find("warning: a password on the command line can be seen"), std::string::npos)
        << errors;
}

// The password from a file, or from standard input, in the forms a sysop
// writes it; the server's command line never holds it.
TEST_F(GrailServerTest, PasswordComesFromAFileOrStandardInput) {
    const std::filesystem::path file = root / "grail.pass";
    struct Case {
        std::string fileText;  // empty: standard input
        std::string input;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"Open Sesame\n", "", {"--password-file", file.string()}},
        {"Open Sesame\r\nsecond line\n", "", {"--password-file=" + file.string()}},
        {"Open Sesame", "", {"--password-file", file.string()}},
        {"", "Open Sesame\n", {"--password-file", "-"}},
    };
    for (const Case& c : cases) {
        if (!c.fileText.empty()) {
            kivtest::WriteText(file, c.fileText);
            std::filesystem::permissions(file, std::filesystem::perms::owner_read);
        }
        server.SetInput(c.input);
        ASSERT_TRUE(Start(c.arguments)) << c.arguments.back();
        for (const std::string& word : CommandLineOf(server.Pid()))
            EXPECT_EQ(word.find("Sesame"), std::string::npos) << word;
        Client wrong;
        wrong.Open();
        wrong.Password("Open Sesame ");
        EXPECT_FALSE(wrong.Request(grail::kUserList).ok());
        Client right;
        right.Open();
        right.Password("Open Sesame");
        EXPECT_EQ(right.CountRows(grail::kUserList, grail::UserRow::kSize), 7)
            << c.arguments.back();
        server.Output(50);
        const std::string errors = server.Errors();
        EXPECT_EQ(errors.find("warning"), std::string::npos) << errors;
        EXPECT_NE(errors.find("wrong password from local user"), std::string::npos) << errors;
        server.Stop();
        std::filesystem::remove(file);
    }

    // A password file others may read is used, with a warning.
    kivtest::WriteText(file, "Open Sesame\n");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    ASSERT_TRUE(Start({"--password-file", file.string()}));
    EXPECT_NE(server.Errors().find("can be read by others (mode 0444)"), std::string::npos);
}

// Guessing the password is slow and soon over: each wrong one is answered
// later than the one before and logged with the peer, a conversation ends
// after the third, and a peer with ten lately is refused without a check,
// even the right password, over any conversation.
TEST_F(GrailServerTest, PasswordGuessesAreSlowedAndLimited) {
    ASSERT_TRUE(Start({"--password", "Open Sesame"}));
    const std::string wrong = "[password(open sesame)]";
    {
        RawConversation guesser(SocketPath());
        ASSERT_TRUE(guesser.Initiate());
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(guesser.Execute(wrong));
        ASSERT_TRUE(guesser.Request(grail::kUserList));
        std::vector<double> secondsOfRefusals;
        for (int i = 0; i < 3; ++i) {
            const std::optional<Frame> refusal = guesser.Read(10000);
            EXPECT_EQ(Refusal(refusal), 17) << i;
            secondsOfRefusals.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        }
        // 0.25 s, then 0.5 s more, then 0.75 s more.
        ASSERT_EQ(secondsOfRefusals.size(), 3u);
        EXPECT_GE(secondsOfRefusals[0], 0.2);
        EXPECT_GE(secondsOfRefusals[1] - secondsOfRefusals[0], 0.45);
        EXPECT_GE(secondsOfRefusals[2] - secondsOfRefusals[1], 0.7);
        // The request after them is never answered: the conversation is over.
        EXPECT_FALSE(guesser.Read(5000).has_value());
        EXPECT_TRUE(guesser.Ended());
    }
    // Seven more, from seven conversations at once: ten from this peer.
    {
        std::vector<std::unique_ptr<RawConversation>> guessers;
        for (int i = 0; i < 7; ++i) {
            guessers.push_back(std::make_unique<RawConversation>(SocketPath()));
            ASSERT_TRUE(guessers.back()->Initiate());
            ASSERT_TRUE(guessers.back()->Execute(wrong));
        }
        for (auto& guesser : guessers) EXPECT_EQ(Refusal(guesser->Read(10000)), 17);
    }
    // Now even the right one is refused, at once, and the conversation ends.
    Client right;
    right.Open();
    right.Password("Open Sesame");
    EXPECT_FALSE(right.Request(grail::kUserList).ok());
    ASSERT_FALSE(right.errors.empty());
    EXPECT_EQ(right.errors.front(), 17);

    const std::string errors = server.Errors();
    EXPECT_EQ(kivtest::CountLines(errors, "grail-server: wrong password from local user " +
                                              std::to_string(::geteuid())),
              10)
        << errors;
    EXPECT_EQ(kivtest::CountLines(errors,
                                  "grail-server: ending the conversation with local "
                                  "user " +
                                      std::to_string(::geteuid()) + " after 3 wrong passwords"),
              1)
        << errors;
    EXPECT_EQ(kivtest::CountLines(errors, "grail-server: a password from local user"), 1) << errors;
    EXPECT_EQ(errors.find("esame"), std::string::npos) << errors;
}

TEST_F(GrailServerTest, ServesClientsOneAfterAnother) {
    ASSERT_TRUE(Start({"--part-rows", "2"}));
    for (int round = 0; round < 3; ++round) {
        Client client;
        client.Open();
        ASSERT_TRUE(client.Connected()) << round;
        EXPECT_EQ(client.CountRows(grail::kUserList, grail::UserRow::kSize), 7);
        // A client that leaves a list half read and asks for something else.
        ASSERT_TRUE(client.Request(grail::kUserList).ok());
        ASSERT_TRUE(client.MoreToCome());
        client.ReleaseAnswer();
        EXPECT_EQ(client.CountRows(grail::kConferenceList, grail::ConferenceRow::kSize), 3);
        client.EndConversation();
    }
    EXPECT_TRUE(server.WaitForLines("terminate", 3));
}

TEST_F(GrailServerTest, StopsOnSignalAndTakesItsSocketAlong) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(std::filesystem::exists(SocketPath()));
    EXPECT_EQ(server.Terminate(), 0);
    EXPECT_FALSE(std::filesystem::exists(SocketPath()));

    // One left behind by a server that was killed is replaced.
    kivtest::GrailServerProcess killed;
    ASSERT_TRUE(killed.Start(root / "grail.db", {}));
    killed.Kill();
    EXPECT_TRUE(std::filesystem::exists(SocketPath()));
    ASSERT_TRUE(server.Start(root / "grail.db", {}));
    // A second server while one runs does not start.
    kivtest::GrailServerProcess second;
    EXPECT_FALSE(second.Start(root / "other.db", {}));
    Client client;
    client.Open();
    EXPECT_EQ(client.CountRows(grail::kConferenceList, grail::ConferenceRow::kSize), 3);
}

TEST_F(GrailServerTest, SeedGoesIntoANewDatabaseOnly) {
    ASSERT_TRUE(Start());
    server.Stop();
    ASSERT_TRUE(Start());
    EXPECT_NE(server.Errors().find("not applied"), std::string::npos);
    Client client;
    client.Open();
    EXPECT_EQ(client.CountRows(grail::kUserList, grail::UserRow::kSize), 7);
}

TEST_F(GrailServerTest, SampleBoardLoads) {
    ASSERT_TRUE(Start({}, KIV_SOURCE_DIR "/examples/grail/seed.sql"));
    Client client;
    client.Open();
    EXPECT_EQ(client.CountRows(grail::kConferenceList, grail::ConferenceRow::kSize), 5);
    std::vector<std::string> names;
    ASSERT_TRUE(grail::ReadRowList(
        client, grail::kUserList, grail::UserRow::kSize, [&](const grail::Record& row) {
            names.push_back(
                grail::CaseName(row.Text(grail::UserRow::kFirst, grail::kNamePartWidth)));
        }));
    EXPECT_EQ(names.size(), 9u);
    EXPECT_EQ(names[0], "\xD6sten");
    char item[grail::kItemSize];
    grail::FormatItem(item, sizeof item, grail::kFilesOfLibrary, 1);
    EXPECT_EQ(client.CountRows(item, grail::FileRow::kSize), 5);
    EXPECT_TRUE(client.errors.empty());
}

// However many rows --part-rows lets into a part, every part still fits in
// one frame of the transport: a library of 45000 files (19 MB of rows) comes
// whole, in several parts.
TEST_F(GrailServerTest, PartsStayInsideOneFrame) {
    const std::filesystem::path seed = root / "many.sql";
    kivtest::WriteText(seed, ManyFilesSeed(45000));
    ASSERT_TRUE(Start({"--part-rows", "1000000"}, seed.string()));
    Client client;
    client.Open();
    char item[grail::kItemSize];
    grail::FormatItem(item, sizeof item, grail::kFilesOfLibrary, 1);
    ASSERT_TRUE(client.Request(item).ok());
    EXPECT_TRUE(client.MoreToCome());
    client.ReleaseAnswer();
    EXPECT_EQ(client.CountRows(item, grail::FileRow::kSize), 45000);
    EXPECT_TRUE(client.errors.empty());
}

// A list being read keeps its moment of the board, and the board's writers
// (kivweb's sessions, kivstats) go on meanwhile: they neither wait for the
// reader nor make it wait.
TEST_F(GrailServerTest, WritersGoOnWhileAListIsRead) {
    const std::filesystem::path seed = root / "files.sql";
    kivtest::WriteText(seed, ManyFilesSeed(200));
    ASSERT_TRUE(Start({"--part-rows", "10"}, seed.string()));
    char item[grail::kItemSize];
    grail::FormatItem(item, sizeof item, grail::kFilesOfLibrary, 1);
    Client reader;
    reader.Open();
    ASSERT_TRUE(reader.Request(item).ok());
    ASSERT_TRUE(reader.MoreToCome());

    base::Result<std::unique_ptr<boarddb::Connection>> writer =
        boarddb::OpenBoard((root / "grail.db").string(), boarddb::Missing::Fail);
    ASSERT_TRUE(writer) << writer.error().message;
    const auto started = std::chrono::steady_clock::now();
    const base::Result<void> written =
        boarddb::InTransaction(**writer, boarddb::Connection::Intent::Write, [&] {
            return (*writer)->ExecuteScript(
                "INSERT INTO files (id, library_id, name) VALUES (201, 1, 'F201')");
        });
    EXPECT_TRUE(written) << written.error().message;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

    int rows = 10;
    for (;;) {
        base::Result<grail::Record> part = reader.NextPart();
        ASSERT_TRUE(part);
        rows += grail::RowPart(*part).Count();
        if (!reader.MoreToCome()) break;
    }
    reader.ReleaseAnswer();
    EXPECT_EQ(rows, 200);
    EXPECT_EQ(reader.CountRows(item, grail::FileRow::kSize), 201);
}

// One column asked 32 times over 20,000 files is a 164 MB answer; three
// peers that ask for it 200 times each and never read, and a client that
// reads it whole, leave the server within a few parts' memory, and every
// row comes right.
TEST_F(GrailServerTest, LargeAnswersAndPeersThatDoNotReadStayWithinAFewParts) {
    constexpr int kFiles = 20000;
    const std::filesystem::path seed = root / "files.sql";
    kivtest::WriteText(seed, ManyFilesSeed(kFiles));
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed blocks in quarantine, so that the peak would
    // count every part ever sent: this server runs without it.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    kivtest::ScopedEnv noQuarantine("ASAN_OPTIONS",
                                    std::string(sanitizer ? sanitizer : "") +
                                        ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
#endif
    ASSERT_TRUE(Start({}, seed.string()));
    std::string bomb = "FILE 19";
    for (int i = 1; i < 32; ++i) bomb += ",19";
    constexpr uint32_t kRecord = 32 * 256;
    {
        Client warm;
        warm.Open();
        EXPECT_EQ(warm.CountRows(grail::kConferenceList, grail::ConferenceRow::kSize), 0);
    }
    const long startKb = StatusKb(server.Pid(), "VmHWM");
    ASSERT_GT(startKb, 0);

    std::vector<std::unique_ptr<RawConversation>> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(std::make_unique<RawConversation>(SocketPath()));
        ASSERT_TRUE(silent.back()->Initiate());
        for (int r = 0; r < 200; ++r) ASSERT_TRUE(silent.back()->Request(bomb));
    }
    Client reader;
    reader.Open();
    int rows = 0, wrong = 0;
    ASSERT_TRUE(grail::ReadRowList(reader, bomb.c_str(), kRecord, [&](const grail::Record& row) {
        ++rows;
        const std::string name = "F" + std::to_string(rows);
        if (row.Text(0, 256) != name || row.Text(31 * 256, 256) != name) ++wrong;
    }));
    EXPECT_EQ(rows, kFiles);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(reader.CountRows(grail::kUserList, grail::UserRow::kSize), 0);
    const long grownKb = StatusKb(server.Pid(), "VmHWM") - startKb;
    EXPECT_LT(grownKb, 48 * 1024) << "a part is " << 50 * kRecord / 1024 << " kB";

    // A silent peer that starts to read gets its answers, in order.
    for (int i = 0; i < 3; ++i) {
        const std::optional<Frame> part = silent[0]->Read(5000);
        ASSERT_TRUE(part.has_value()) << i;
        EXPECT_EQ(part->kind, FrameKind::Data);
        EXPECT_EQ(part->item, bomb);
        EXPECT_EQ(part->data.size(), 4 + 50 * kRecord);
    }
    EXPECT_TRUE(reader.errors.empty());
}

TEST_F(GrailServerTest, BadCommandLinesAreRefused) {
    const std::filesystem::path program = KIV_BIN_DIR "/grail-server";
    const std::filesystem::path empty = root / "empty.pass", longLine = root / "long.pass";
    kivtest::WriteText(empty, "\nsecond line\n");
    kivtest::WriteText(longLine, std::string(256, 'p') + "\n");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{}, 2, "--db is required"},
        {{"--db", "x.db", "--part-rows", "0"}, 2, "bad --part-rows"},
        {{"--db", "x.db", "--delay-ms", "soon"}, 2, "bad --delay-ms"},
        {{"--db", "x.db", "--netdde", "nowhere"}, 2, "--netdde"},
        {{"--db", "x.db", "--max-connections", "0"}, 2, "bad --max-connections"},
        {{"--db", "x.db", "--initiate-timeout", "soon"}, 2, "bad --initiate-timeout"},
        {{"--db", "x.db", "--tls-cert", "c.pem"}, 2, "--tls-cert and --tls-key go together"},
        {{"--db", "x.db", "--insecure-netdde", "--print-fingerprint"}, 2, "takes no certificate"},
        {{"--db", "x.db", "--netdde", "127.0.0.1:0", "--open-board", "--tls-cert", "none.crt",
          "--tls-key", "none.key"},
         1,
         "cannot read none.crt"},
        {{"--db", "x.db", "--colour", "red"}, 2, "unknown argument"},
        {{"--db", "x.db", "--seed", "missing.sql"}, 1, "cannot read missing.sql"},
        {{"--db", (root / "no" / "such" / "dir.db").string()}, 1, "cannot open"},
        {{"--db=x.db", "--part-rows=12x"}, 2, "bad --part-rows 12x"},
        {{"--db", "x.db", "--delay-ms", "99999999999999999999"}, 2, "bad --delay-ms"},
        {{"--db", "x.db", "--verbose=yes"}, 2, "takes no value"},
        {{"--db"}, 2, "--db needs a value"},
        {{"--db", "x.db", "stray"}, 2, "unknown argument stray"},
        {{"--db", "x.db", "--netdde", "127.0.0.1:0"}, 2, "or --open-board if an open board"},
        {{"--db", "x.db", "--password-file", "p", "--password", "q"}, 2, "give it once"},
        {{"--db", "x.db", "--password=p", "--password", "q"}, 2, "give it once"},
        {{"--db", "x.db", "--password-file", (root / "none").string()},
         1,
         "cannot read the password file"},
        {{"--db", "x.db", "--password-file", empty.string()}, 1, "holds no password"},
        {{"--db", "x.db", "--password-file", longLine.string()}, 1, "longer than 255"},
        {{"--db", "x.db", "--password", "a)]"}, 2, "no client can send"},
    };
    for (const Case& c : cases) {
        const kivtest::ProgramResult result = kivtest::RunProgram(program, c.arguments);
        EXPECT_EQ(result.exitStatus, c.status) << c.says;
        EXPECT_NE(result.err.find("grail-server: "), std::string::npos) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        if (c.status == 2) {
            EXPECT_NE(result.err.find("usage: grail-server"), std::string::npos) << c.says;
        }
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
}

// --help and --version answer on stdout and start nothing, whatever else the
// command line holds.
TEST_F(GrailServerTest, HelpAndVersionAnswerAndStop) {
    const std::filesystem::path program = KIV_BIN_DIR "/grail-server";
    const kivtest::ProgramResult help =
        kivtest::RunProgram(program, {"--help", "--db", (root / "never.db").string()});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_TRUE(help.err.empty()) << help.err;
    for (const char* option :
         {"usage: grail-server", "--db DB", "--seed SQL", "--password TEXT", "--part-rows N",
          "--delay-ms N", "--netdde HOST:PORT", "--verbose", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    EXPECT_FALSE(std::filesystem::exists(root / "never.db"));

    const kivtest::ProgramResult version = kivtest::RunProgram(program, {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out.rfind("grail-server (Kiv Pro) ", 0), 0u) << version.out;
    EXPECT_EQ(version.out.back(), '\n');
}

}  // namespace
