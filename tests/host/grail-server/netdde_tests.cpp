// Network DDE between the board's programs and grail-server as a sysop sets
// it up: over TLS, the server's key written down on first use and checked
// ever after, impostors on the port told nothing, and a server that stays
// reachable whatever its network peers do.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "grail/client.h"
#include "grail/items.h"
#include "grail/rows.h"
#include "platform/dde/address.h"
#include "platform/dde/frame.h"
#include "platform/dde/known_servers.h"
#include "testing/fake_dde_peer.h"
#include "counting_client.h"
#include "testing/grail_server.h"
#include "testing/run_program.h"
#include "testing/temp_dir.h"

namespace {

const std::filesystem::path kGrailServer = KIV_BIN_DIR "/grail-server";
const std::filesystem::path kCollector = KIV_BIN_DIR "/kivcoll";

// A listener of the test's own on the network DDE port, in its own thread
// (the client waits without dispatching): it records every byte it is sent
// (after TLS, when it speaks TLS) and answers an initiate as Grail would, so
// that a client that trusted it would go on to send its password.
class RecordingServer : public QThread {
  public:
    RecordingServer(uint16_t port, std::optional<std::pair<QSslCertificate, QSslKey>> tls)
        : port_(port), tls_(std::move(tls)) {
        std::future<void> listening = ready_.get_future();
        start();
        listening.wait();
    }
    ~RecordingServer() override {
        quit();
        wait();
    }
    std::string Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    int Connections() {
        std::lock_guard<std::mutex> lock(mutex_);
        return connections_;
    }

  protected:
    void run() override {
        Listening server(this);
        if (!server.listen(QHostAddress::LocalHost, port_)) ADD_FAILURE() << "cannot listen";
        ready_.set_value();
        exec();
    }

  private:
    class Listening : public QTcpServer {
      public:
        explicit Listening(RecordingServer* owner) : owner_(owner) {}

      protected:
        void incomingConnection(qintptr descriptor) override {
            QTcpSocket* socket = owner_->tls_ ? new QSslSocket(this) : new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
            {
                std::lock_guard<std::mutex> lock(owner_->mutex_);
                ++owner_->connections_;
            }
            auto* reader = new win::dde::FrameReader;
            connect(socket, &QObject::destroyed, [reader] { delete reader; });
            connect(socket, &QTcpSocket::readyRead, [this, socket, reader] {
                const QByteArray bytes = socket->readAll();
                {
                    std::lock_guard<std::mutex> lock(owner_->mutex_);
                    owner_->received_.append(bytes.constData(), bytes.size());
                }
                reader->Append(bytes.constData(), static_cast<size_t>(bytes.size()));
                for (;;) {
                    auto next = reader->Next();
                    // What is no frame ends the connection, as with Grail.
                    if (!next.ok()) {
                        socket->disconnectFromHost();
                        return;
                    }
                    if (!next->has_value()) return;
                    if ((*next)->kind != win::dde::FrameKind::Initiate) continue;
                    const std::string ack = kivtest::InitiateAck(**next);
                    socket->write(ack.data(), static_cast<qint64>(ack.size()));
                }
            });
            if (auto* ssl = qobject_cast<QSslSocket*>(socket)) {
                QSslConfiguration config = QSslConfiguration::defaultConfiguration();
                config.setLocalCertificate(owner_->tls_->first);
                config.setPrivateKey(owner_->tls_->second);
                config.setPeerVerifyMode(QSslSocket::VerifyNone);
                ssl->setSslConfiguration(config);
                ssl->startServerEncryption();
            }
        }

      private:
        RecordingServer* owner_;
    };

    uint16_t port_;
    std::optional<std::pair<QSslCertificate, QSslKey>> tls_;
    std::promise<void> ready_;
    std::mutex mutex_;
    std::string received_;
    int connections_ = 0;
};

// The seconds of processor time a process has used so far.
double CpuSeconds(qint64 pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

int OpenDescriptors(qint64 pid) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        ++count;
    }
    return count;
}

bool SetDescriptorLimit(qint64 pid, rlim_t soft) {
    rlimit old{};
    if (::prlimit(static_cast<pid_t>(pid), RLIMIT_NOFILE, nullptr, &old) != 0) return false;
    rlimit wanted{soft, old.rlim_max};
    return ::prlimit(static_cast<pid_t>(pid), RLIMIT_NOFILE, &wanted, nullptr) == 0;
}

// A TCP connection that never says a word, from `source` (any 127.x.y.z).
int Idler(uint16_t port, const char* source = "127.0.0.1") {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    return fd;
}

// Whether the server has closed a connection of Idler's.
bool ClosedByPeer(int fd) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0) return false;
    char byte;
    return ::recv(fd, &byte, 1, 0) <= 0;
}

int CountOpen(const std::vector<int>& fds) {
    int open = 0;
    for (int fd : fds) open += ClosedByPeer(fd) ? 0 : 1;
    return open;
}

// Lets the event loop run while waiting for `done`, up to `ms`.
template <typename Done>
bool WaitFor(Done done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

class NetDdeTest : public kivtest::TempWindirTest {
  protected:
    void SetUp() override {
        kivtest::EnsureQtApplication();
        TempWindirTest::SetUp();
        ddeDir_.emplace("KIV_DDE_DIR", (root / "dde").string());
        port = kivtest::FreePort();
        portEnv_.emplace("KIV_NETDDE_PORT", std::to_string(port));
        hosts_.emplace("KIV_NETDDE_HOSTS", "SERVER1=127.0.0.1");
        kivtest::WriteText(windir / "kiv.ini", "[KIV]\nNetDDE=SERVER1\nGrailPass=sesam\n");
    }
    void TearDown() override {
        server.Stop();
        for (int fd : idlers) ::close(fd);
        hosts_.reset();
        portEnv_.reset();
        ddeDir_.reset();
        TempWindirTest::TearDown();
    }
    // The test board, the password "sesam" and network DDE on `port`; the
    // arguments given come after and may name another seed.
    bool Start(const std::vector<std::string>& given, const std::string& stateDir = "state") {
        std::vector<std::string> arguments = {"--seed",     KIV_TEST_DATA "/grail/board.sql",
                                              "--password", "sesam",
                                              "--netdde",   "127.0.0.1:" + std::to_string(port)};
        if (std::find(given.begin(), given.end(), "--insecure-netdde") == given.end()) {
            arguments.insert(arguments.end(), {"--state-dir", (root / stateDir).string()});
        }
        arguments.insert(arguments.end(), given.begin(), given.end());
        const bool started = server.Start(root / "grail.db", arguments);
        if (!started) ADD_FAILURE() << server.Error();
        errors_.clear();
        return started;
    }
    // What the server has said on stderr since it started.
    std::string ServerErrors() {
        server.Output(100);
        errors_ += server.Errors();
        return errors_;
    }
    // Whether the server says `text` on stderr within `ms`.
    bool ServerSays(const std::string& text, int ms = 5000) {
        QElapsedTimer clock;
        clock.start();
        while (ServerErrors().find(text) == std::string::npos) {
            if (clock.elapsed() > ms) return false;
        }
        return true;
    }
    // kivcoll's batch collection of the conferences over network DDE.
    kivtest::ProgramResult Collect() {
        return kivtest::RunProgram(kCollector, {"--collect", "conferences", "--ids", "1",
                                                "--output", (root / "out.txt").string()});
    }
    std::string KnownServers() const {
        return kivtest::ReadText(windir / win::dde::kKnownServersFile);
    }
    std::string ServerName() const { return "127.0.0.1:" + std::to_string(port); }
    // The known-servers line of a state directory's key, as the sysop gets it.
    std::string FingerprintLine(const std::string& stateDir) {
        const kivtest::ProgramResult printed =
            kivtest::RunProgram(kGrailServer, {"--db", (root / "grail.db").string(), "--state-dir",
                                               (root / stateDir).string(), "--print-fingerprint",
                                               "--netdde", "127.0.0.1:" + std::to_string(port)});
        EXPECT_EQ(printed.exitStatus, 0) << printed.err;
        return printed.out;
    }
    std::pair<QSslCertificate, QSslKey> Identity(const std::string& stateDir) {
        FingerprintLine(stateDir);
        QFile certificate(QString::fromStdString((root / stateDir / "grail-server.crt").string()));
        QFile key(QString::fromStdString((root / stateDir / "grail-server.key").string()));
        EXPECT_TRUE(certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
        return {QSslCertificate(certificate.readAll()), QSslKey(key.readAll(), QSsl::Ec)};
    }

    uint16_t port = 0;
    kivtest::GrailServerProcess server;
    std::vector<int> idlers;

  private:
    std::optional<kivtest::ScopedEnv> ddeDir_, portEnv_, hosts_;
    std::string errors_;
};

TEST_F(NetDdeTest, TheServersKeyIsWrittenDownOnFirstUseAndCheckedEverAfter) {
    ASSERT_TRUE(Start({}));
    // The server prints its line for the clients' file at start-up.
    const std::string printed = server.Output(0).substr(0, server.Output(0).find('\n') + 1);
    ASSERT_EQ(printed.rfind(ServerName() + " sha256:", 0), 0u) << printed;
    EXPECT_EQ(printed, FingerprintLine("state"));

    kivtest::ProgramResult first = Collect();
    ASSERT_EQ(first.exitStatus, 0) << first.err;
    EXPECT_NE(first.err.find("met for the first time"), std::string::npos) << first.err;
    EXPECT_EQ(KnownServers(), printed);
    EXPECT_FALSE(kivtest::ReadText(root / "out.txt").empty());

    // Known now: nothing more is written or said.
    kivtest::ProgramResult again = Collect();
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(KnownServers(), printed);
    const std::string before = server.Output(0);

    // The same port, another key: refused before a word of DDE is said.
    ASSERT_TRUE(Start({}, "other-state"));
    const int initiatesBefore = kivtest::CountLines(server.Output(0), "initiate:");
    kivtest::ProgramResult changed = Collect();
    EXPECT_EQ(changed.exitStatus, 1);
    EXPECT_NE(changed.err.find("the server's key has changed: " + ServerName()), std::string::npos)
        << changed.err;
    EXPECT_NE(changed.err.find(win::dde::kKnownServersFile), std::string::npos) << changed.err;
    EXPECT_EQ(kivtest::CountLines(server.Output(), "initiate:"), initiatesBefore);
    EXPECT_EQ(KnownServers(), printed);

    // A sysop who puts the new key there beforehand proves the first use.
    kivtest::WriteText(windir / win::dde::kKnownServersFile,
                       "# given by the sysop\n" + FingerprintLine("other-state"));
    kivtest::ProgramResult seeded = Collect();
    EXPECT_EQ(seeded.exitStatus, 0) << seeded.err;
    EXPECT_EQ(seeded.err, "");
    EXPECT_EQ(KnownServers(), "# given by the sysop\n" + FingerprintLine("other-state"));
}

TEST_F(NetDdeTest, TheServersOwnKeyIsMadeOnceAndKeptPrivate) {
    const std::filesystem::path state = root / "new" / "state";
    const std::string first = FingerprintLine("new/state");
    EXPECT_EQ(std::filesystem::status(state / "grail-server.key").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::status(state).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // Made once: every later start shows the same key.
    EXPECT_EQ(FingerprintLine("new/state"), first);
    ASSERT_TRUE(Start({}, "new/state"));
    EXPECT_EQ(server.Output(0).substr(0, first.size()), first);
    server.Stop();

    // A key of the sysop's own is refused while every user may read it.
    std::filesystem::permissions(state / "grail-server.key", std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    const kivtest::ProgramResult open = kivtest::RunProgram(
        kGrailServer, {"--db", (root / "grail.db").string(), "--netdde", "127.0.0.1:0",
                       "--open-board", "--tls-cert", (state / "grail-server.crt").string(),
                       "--tls-key", (state / "grail-server.key").string()});
    EXPECT_EQ(open.exitStatus, 1);
    EXPECT_NE(open.err.find("is open to every user"), std::string::npos) << open.err;
}

TEST_F(NetDdeTest, ImpostorsOnThePortAreToldNothing) {
    // The client knows the real server's key; someone else has the port now.
    kivtest::WriteText(windir / win::dde::kKnownServersFile, FingerprintLine("state"));
    struct Case {
        const char* what;
        bool tls;
        bool known;
        const char* says;
    };
    const Case cases[] = {
        {"a plain TCP listener", false, true, "no TLS from "},
        {"a plain TCP listener met first", false, false, "no TLS from "},
        {"a TLS listener with another key", true, true, "the server's key has changed"},
    };
    const std::pair<QSslCertificate, QSslKey> otherKey = Identity("impostor");
    const std::string known = KnownServers();
    for (const Case& c : cases) {
        kivtest::WriteText(windir / win::dde::kKnownServersFile, c.known ? known : "");
        RecordingServer impostor(port, c.tls ? std::optional(otherKey) : std::nullopt);
        const kivtest::ProgramResult result = Collect();
        EXPECT_EQ(result.exitStatus, 1) << c.what;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << c.what << ": " << result.err;
        EXPECT_EQ(impostor.Connections(), 1) << c.what;
        const std::string received = impostor.Received();
        EXPECT_EQ(received.find("[password("), std::string::npos) << c.what;
        EXPECT_EQ(received.find("sesam"), std::string::npos) << c.what;
        // Over TLS not even the initiate came through.
        if (c.tls) {
            EXPECT_EQ(received, "") << c.what;
        }
        EXPECT_EQ(KnownServers(), c.known ? known : "") << c.what;
    }
}

TEST_F(NetDdeTest, PlainTcpOnlyWhenBothSidesAskForIt) {
    struct Case {
        const char* what;
        bool serverPlain;
        bool clientPlain;
        int status;
        const char* clientSays;
        const char* serverSays;
    };
    const Case cases[] = {
        {"TLS client, plain server", true, false, 1, "no TLS from", ""},
        {"plain client, TLS server", false, true, 1, "", "refused 127.0.0.1: no TLS"},
        {"both plain", true, true, 0, "", ""},
        {"both TLS", false, false, 0, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments;
        if (c.serverPlain) arguments.push_back("--insecure-netdde");
        ASSERT_TRUE(Start(arguments)) << c.what;
        std::optional<kivtest::ScopedEnv> insecure;
        if (c.clientPlain) insecure.emplace("KIV_NETDDE_INSECURE", "1");
        const int initiatesBefore = kivtest::CountLines(server.Output(0), "initiate:");
        const kivtest::ProgramResult result = Collect();
        EXPECT_EQ(result.exitStatus, c.status) << c.what << ": " << result.err;
        EXPECT_NE(result.err.find(c.clientSays), std::string::npos) << c.what << ": " << result.err;
        const std::string output = server.Output();
        EXPECT_EQ(kivtest::CountLines(output, "initiate:") - initiatesBefore, c.status == 0 ? 1 : 0)
            << c.what;
        const std::string errors = ServerErrors();
        EXPECT_NE(errors.find(c.serverSays), std::string::npos) << c.what << ": " << errors;
        if (c.serverPlain) {
            EXPECT_NE(errors.find("--insecure-netdde"), std::string::npos);
        }
        server.Stop();
    }
}

TEST_F(NetDdeTest, ConnectionsBeyondTheCapsAreRefusedAndIdlersClosed) {
    struct Source {
        const char* address;
        int connections;
        int kept;
    };
    struct Case {
        std::vector<std::string> arguments;
        std::vector<Source> sources;
    };
    const Case cases[] = {
        {{"--max-connections", "5"}, {{"127.0.0.1", 4, 4}, {"127.0.0.2", 4, 1}}},
        {{"--max-per-address", "3"}, {{"127.0.0.1", 5, 3}, {"127.0.0.2", 2, 2}}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--initiate-timeout", "3"});
        ASSERT_TRUE(Start(arguments));
        std::vector<std::vector<int>> bySource;
        for (const Source& source : c.sources) {
            bySource.emplace_back();
            for (int i = 0; i < source.connections; ++i) {
                bySource.back().push_back(Idler(port, source.address));
                // One at a time, so that which one is refused is known.
                QThread::msleep(30);
            }
            idlers.insert(idlers.end(), bySource.back().begin(), bySource.back().end());
        }
        // The refused are closed at once, the rest not before their deadline.
        auto asCapped = [&] {
            for (size_t i = 0; i < c.sources.size(); ++i) {
                if (CountOpen(bySource[i]) != c.sources[i].kept) return false;
            }
            return true;
        };
        WaitFor(asCapped, 2000);
        for (size_t i = 0; i < c.sources.size(); ++i) {
            EXPECT_EQ(CountOpen(bySource[i]), c.sources[i].kept) << c.sources[i].address;
        }
        EXPECT_TRUE(ServerSays("refused 127.0.0.")) << ServerErrors();
        // Meanwhile the local socket serves as ever, and so does the network
        // for a client that says what it wants in time.
        {
            Client local;
            kivtest::WriteText(windir / "kiv.ini", "[KIV]\nNetDDE=\n");
            local.Open();
            local.Password("sesam");
            EXPECT_EQ(local.CountRows(grail::kConferenceList, grail::ConferenceRow::kSize), 3);
        }
        // Those that never initiate are closed at their deadline.
        EXPECT_TRUE(WaitFor([&] { return CountOpen(idlers) == 0; }, 10000));
        EXPECT_TRUE(ServerSays("did not initiate in time")) << ServerErrors();
        for (int fd : idlers) ::close(fd);
        idlers.clear();
        server.Stop();
    }
}

TEST_F(NetDdeTest, APasswordMustFollowTheInitiateInTime) {
    ASSERT_TRUE(Start({"--auth-timeout", "1"}));
    Client silent, proven;
    silent.Open();
    proven.Open();
    ASSERT_TRUE(silent.Connected() && proven.Connected());
    proven.Password("sesam");
    QThread::msleep(2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(proven.CountRows(grail::kConferenceList, grail::ConferenceRow::kSize), 3);
    EXPECT_EQ(silent.CountRows(grail::kConferenceList, grail::ConferenceRow::kSize), -1);
    EXPECT_FALSE(silent.Connected());
    EXPECT_TRUE(ServerSays("did not authenticate in time")) << ServerErrors();
}

TEST_F(NetDdeTest, AFloodUnderALowDescriptorLimitLeavesTheServerServing) {
    // The caps are above what 64 descriptors allow.
    ASSERT_TRUE(Start({"--initiate-timeout", "1", "--max-per-address", "1000"}));
    ASSERT_TRUE(SetDescriptorLimit(server.Pid(), 64));
    const double cpuBefore = CpuSeconds(server.Pid());
    // In waves the listen queue can take, as a flood over a real network
    // would arrive.
    for (int wave = 0; wave < 12; ++wave) {
        for (int i = 0; i < 25; ++i) idlers.push_back(Idler(port));
        QThread::msleep(20);
    }
    // The flood holds what it got; the local socket still serves.
    QThread::msleep(300);
    EXPECT_LT(OpenDescriptors(server.Pid()), 64);
    EXPECT_TRUE(std::filesystem::exists(win::dde::LocalServicePath("GRAIL", "GRAIL")));
    {
        kivtest::WriteText(windir / "kiv.ini", "[KIV]\nNetDDE=\n");
        Client local;
        local.Open();
        local.Password("sesam");
        EXPECT_EQ(local.CountRows(grail::kConferenceList, grail::ConferenceRow::kSize), 3);
    }
    EXPECT_TRUE(WaitFor([&] { return CountOpen(idlers) == 0; }, 15000));
    // Refusing hundreds took little of the processor, and the log says so in
    // a few lines, not one a connection.
    EXPECT_LT(CpuSeconds(server.Pid()) - cpuBefore, 1.0);
    EXPECT_TRUE(ServerSays("more refused")) << ServerErrors();
    const std::string errors = ServerErrors();
    EXPECT_NE(errors.find("refused 127.0.0.1: too few descriptors left"), std::string::npos)
        << errors;
    EXPECT_LT(kivtest::CountLines(errors, "grail-server: refused"), 50) << errors;
    EXPECT_NE(errors.find("more refused"), std::string::npos) << errors;
    // And the network serves again once the flood has gone.
    for (int fd : idlers) ::close(fd);
    idlers.clear();
    kivtest::WriteText(windir / "kiv.ini", "[KIV]\nNetDDE=SERVER1\n");
    Client remote;
    remote.Open();
    remote.Password("sesam");
    EXPECT_EQ(remote.CountRows(grail::kConferenceList, grail::ConferenceRow::kSize), 3);
}

TEST_F(NetDdeTest, TheLocalSocketComesBackWhenLost) {
    kivtest::WriteText(windir / "kiv.ini", "[KIV]\nNetDDE=\n");
    const std::filesystem::path socket = win::dde::LocalServicePath("GRAIL", "GRAIL");
    enum class Loss { kFileRemoved, kOutOfDescriptors };
    for (const Loss loss : {Loss::kFileRemoved, Loss::kOutOfDescriptors}) {
        ASSERT_TRUE(Start({}));
        if (loss == Loss::kFileRemoved) {
            std::filesystem::remove(socket);
        } else {
            // Not one descriptor left above the standard three: every accept
            // fails, on TCP and on the local socket, whose file Qt then
            // removes.
            ASSERT_TRUE(SetDescriptorLimit(server.Pid(), 3));
            const double cpuBefore = CpuSeconds(server.Pid());
            for (int i = 0; i < 20; ++i) idlers.push_back(Idler(port));
            {
                Client refused;
                refused.Open();
            }
            QThread::msleep(1500);
            EXPECT_LT(CpuSeconds(server.Pid()) - cpuBefore, 0.5) << "accepting spins";
            EXPECT_FALSE(std::filesystem::exists(socket));
            EXPECT_TRUE(ServerSays("cannot accept a network connection")) << ServerErrors();
            ASSERT_TRUE(SetDescriptorLimit(server.Pid(), 1024));
        }
        EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(socket); }, 10000));
        Client local;
        local.Open();
        local.Password("sesam");
        EXPECT_EQ(local.CountRows(grail::kConferenceList, grail::ConferenceRow::kSize), 3)
            << static_cast<int>(loss);
        if (loss == Loss::kOutOfDescriptors) {
            // Accepting on TCP has resumed as well.
            kivtest::WriteText(windir / "kiv.ini", "[KIV]\nNetDDE=SERVER1\n");
            Client remote;
            remote.Open();
            remote.Password("sesam");
            EXPECT_EQ(remote.CountRows(grail::kConferenceList, grail::ConferenceRow::kSize), 3);
        }
        EXPECT_TRUE(ServerSays("listened on again"))
            << static_cast<int>(loss) << ": " << ServerErrors();
        server.Stop();
    }
}

TEST_F(NetDdeTest, APeerThatDoesNotReadHoldsAFewPartsOverTlsToo) {
    constexpr int kFiles = 20000;
    const std::filesystem::path seed = root / "files.sql";
    kivtest::WriteText(seed, ManyFilesSeed(kFiles));
    ASSERT_TRUE(Start({"--seed", seed.string()}));
    std::string bomb = "FILE 19";
    for (int i = 1; i < 32; ++i) bomb += ",19";
    {
        Client warm;
        warm.Open();
        warm.Password("sesam");
        EXPECT_EQ(warm.CountRows(grail::kConferenceList, grail::ConferenceRow::kSize), 0);
    }
    const auto peakKb = [&] {
        std::ifstream status("/proc/" + std::to_string(server.Pid()) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
        }
        return -1L;
    };
    const long startKb = peakKb();

    // A peer that proves the password, asks for a large answer again and
    // again and never reads one.
    QSslSocket silent;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    silent.setSslConfiguration(config);
    silent.connectToHostEncrypted("127.0.0.1", port);
    ASSERT_TRUE(silent.waitForEncrypted(5000)) << silent.errorString().toStdString();
    auto send = [&](const win::dde::Frame& frame) {
        const std::string bytes = win::dde::EncodeFrame(frame).value();
        silent.write(bytes.data(), static_cast<qint64>(bytes.size()));
    };
    win::dde::Frame initiate;
    initiate.kind = win::dde::FrameKind::Initiate;
    initiate.application = "\\\\SERVER1\\ndde$";
    initiate.topic = "GRAIL$";
    send(initiate);
    win::dde::Frame execute;
    execute.kind = win::dde::FrameKind::Execute;
    execute.data = "[password(sesam)]";
    send(execute);
    ASSERT_TRUE(silent.waitForBytesWritten(5000));
    ASSERT_TRUE(silent.waitForReadyRead(5000));
    // From here on it takes in no more than this.
    silent.setReadBufferSize(16384);
    win::dde::Frame request;
    request.kind = win::dde::FrameKind::Request;
    request.format = "Grail";
    request.item = bomb;
    for (int r = 0; r < 200; ++r) send(request);
    while (silent.bytesToWrite() > 0 && silent.waitForBytesWritten(2000)) {
    }
    QThread::msleep(1000);

    // Meanwhile another client gets its whole answer.
    Client reader;
    reader.Open();
    reader.Password("sesam");
    EXPECT_EQ(reader.CountRows(bomb.c_str(), 32 * 256), kFiles);
    // Under AddressSanitizer freed memory is held back on purpose, so the
    // peak says nothing about what the server keeps.
#if !defined(__SANITIZE_ADDRESS__)
    const long grownKb = peakKb() - startKb;
    EXPECT_LT(grownKb, 48 * 1024) << "200 first parts would be " << 200 * 50 * 8 << " kB";
#else
    (void)startKb;
#endif
    EXPECT_EQ(silent.state(), QAbstractSocket::ConnectedState);
}

}  // namespace
