// grail-server: Grail, the board's database server, for the DDE clients of
// the suite, on the board database: an SQLite file (made when missing) or a
// PostgreSQL database (postgresql://... or a libpq connection string).
//
//   grail-server --db DB [--seed SQL] [--password TEXT] [--part-rows N]
//                [--delay-ms N] [--netdde HOST:PORT] [--verbose]
//                [--tls-cert FILE --tls-key FILE] [--state-dir DIR]
//                [--print-fingerprint] [--insecure-netdde]
//                [--max-connections N] [--max-per-address N]
//                [--initiate-timeout SECONDS] [--auth-timeout SECONDS]
//
// Network DDE speaks TLS with the certificate and key named, or with a key
// and certificate made once in the state directory (by default the
// database file's directory). The key's line for the clients' known servers
// is printed at start-up, and alone with --print-fingerprint.

#include <unistd.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "boarddb/connection.h"
#include "host/grail-server/database.h"
#include "host/grail-server/server.h"
#include "host/grail-server/tls_identity.h"
#include "platform/dde/address.h"
#include "platform/dde/known_servers.h"
#include "platform/dde/link.h"

namespace {

const char kProgram[] = "grail-server";

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(signalPipe[1], &byte, 1);
}

int Usage(const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
    std::fprintf(stderr,
                 "usage: %s --db DB [--seed SQL] [--password TEXT] [--part-rows N] "
                 "[--delay-ms N] [--netdde HOST:PORT] [--verbose] "
                 "[--tls-cert FILE --tls-key FILE] [--state-dir DIR] [--print-fingerprint] "
                 "[--insecure-netdde] [--max-connections N] [--max-per-address N] "
                 "[--initiate-timeout SECONDS] [--auth-timeout SECONDS]\n",
                 kProgram);
    return 2;
}

int Fail(const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
    return 1;
}

bool ParseCount(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && value >= low && value <= high;
}

// Where the clients' known-servers line says the server is: the address it
// listens on, or this computer's name when it listens on every address.
std::string FingerprintLine(const QHostAddress& address, uint16_t port,
                            const grail_server::TlsIdentity& identity) {
    const bool anyAddress = address.isNull() || address == QHostAddress::Any ||
                            address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6;
    const std::string host =
        anyAddress ? QHostInfo::localHostName().toStdString() : address.toString().toStdString();
    return win::dde::KnownServerLine(win::dde::ServerName(host, port),
                                     win::dde::KeyFingerprint(identity.certificate));
}

}  // namespace

int main(int argc, char** argv) {
    std::string dbPath, seedPath, netdde, tlsCert, tlsKey, stateDir;
    bool printFingerprint = false, insecure = false;
    long initiateSeconds = 10, authSeconds = 30;
    grail_server::Options options;
    win::dde::Admission admission;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (arg == "--print-fingerprint" || arg == "--insecure-netdde") {
            (arg == "--insecure-netdde" ? insecure : printFingerprint) = true;
            continue;
        }
        char* text = value();
        if (text == nullptr) return Usage(arg + " needs a value");
        long number = 0;
        if (arg == "--db") {
            dbPath = text;
        } else if (arg == "--seed") {
            seedPath = text;
        } else if (arg == "--password") {
            options.password = text;
            // Other users can read a program's arguments; the copy is kept
            // and the argument blanked.
            std::memset(text, 'x', std::strlen(text));
        } else if (arg == "--part-rows") {
            if (!ParseCount(text, 1, 1000000, number))
                return Usage("bad --part-rows " + std::string(text));
            options.partRows = static_cast<uint32_t>(number);
        } else if (arg == "--delay-ms") {
            if (!ParseCount(text, 0, 3600000, number))
                return Usage("bad --delay-ms " + std::string(text));
            options.delayMs = static_cast<int>(number);
        } else if (arg == "--netdde") {
            netdde = text;
        } else if (arg == "--tls-cert") {
            tlsCert = text;
        } else if (arg == "--tls-key") {
            tlsKey = text;
        } else if (arg == "--state-dir") {
            stateDir = text;
        } else if (arg == "--max-connections" || arg == "--max-per-address") {
            if (!ParseCount(text, 1, 1000000, number))
                return Usage("bad " + arg + " " + std::string(text));
            (arg == "--max-connections" ? admission.maxConnections : admission.maxPerAddress) =
                static_cast<int>(number);
        } else if (arg == "--initiate-timeout" || arg == "--auth-timeout") {
            if (!ParseCount(text, 1, 86400, number))
                return Usage("bad " + arg + " " + std::string(text));
            (arg == "--initiate-timeout" ? initiateSeconds : authSeconds) = number;
        } else {
            return Usage("unknown argument " + arg);
        }
    }
    if (dbPath.empty()) return Usage("--db is required");
    if (tlsCert.empty() != tlsKey.empty()) return Usage("--tls-cert and --tls-key go together");
    if (insecure && (!tlsCert.empty() || printFingerprint)) {
        return Usage("--insecure-netdde speaks no TLS: it takes no certificate");
    }
    if (stateDir.empty()) {
        stateDir = boarddb::IsPostgresTarget(dbPath)
                       ? "."
                       : std::filesystem::absolute(dbPath).parent_path().string();
    }

    QHostAddress netAddress;
    long netPort = 0;
    if (!netdde.empty()) {
        const size_t colon = netdde.rfind(':');
        if (colon == std::string::npos ||
            !netAddress.setAddress(QString::fromStdString(netdde.substr(0, colon))) ||
            !ParseCount(netdde.c_str() + colon + 1, 0, 65535, netPort)) {
            return Usage("--netdde wants ADDRESS:PORT, not " + netdde);
        }
    }

    QCoreApplication app(argc, argv);

    // The identity of network DDE, made before the database is opened so
    // that --print-fingerprint needs no database.
    grail_server::TlsIdentity identity;
    if (!insecure && (!netdde.empty() || printFingerprint)) {
        base::Result<grail_server::TlsIdentity> loaded =
            tlsCert.empty()
                ? grail_server::StateTlsIdentity(stateDir, QHostInfo::localHostName().toStdString())
                : grail_server::LoadTlsIdentity(tlsCert, tlsKey);
        if (!loaded) return Fail(loaded.error().message);
        identity = *loaded;
    }
    if (printFingerprint) {
        const uint16_t port =
            netdde.empty() ? win::dde::kDefaultNetDdePort : static_cast<uint16_t>(netPort);
        std::printf("%s\n", FingerprintLine(netAddress, port, identity).c_str());
        return 0;
    }

    grail_server::Database database;
    if (std::string error = database.Open(dbPath); !error.empty()) return Fail(error);
    if (!seedPath.empty()) {
        bool applied = false;
        if (std::string error = database.Seed(seedPath, applied); !error.empty())
            return Fail(error);
        if (!applied) {
            std::fprintf(stderr, "%s: %s already holds data; %s not applied\n", kProgram,
                         dbPath.c_str(), seedPath.c_str());
        }
    }

    if (::pipe(signalPipe) != 0) return Fail("cannot make a pipe");
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app,
                     [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    win::dde::Listener listener;
    if (base::Result<void> listening = listener.ListenLocal("GRAIL", "GRAIL"); !listening)
        return Fail(listening.error().message);
    if (!netdde.empty()) {
        if (insecure) {
            std::fprintf(stderr,
                         "%s: network DDE in plain TCP (--insecure-netdde): the Grail password "
                         "and every answer can be read on the way\n",
                         kProgram);
            listener.UsePlainNetwork();
        } else {
            listener.UseTls(identity.certificate, identity.key);
        }
        admission.initiateMs = static_cast<int>(initiateSeconds * 1000);
        admission.authenticateMs =
            options.password.empty() ? 0 : static_cast<int>(authSeconds * 1000);
        listener.SetAdmission(admission);
        if (base::Result<void> listening =
                listener.ListenNetwork(netAddress, static_cast<uint16_t>(netPort));
            !listening) {
            return Fail(listening.error().message);
        }
        // The line the clients' known servers file holds for this server, so
        // that the sysop can give it to them before their first use.
        if (!insecure) {
            std::printf("%s\n",
                        FingerprintLine(netAddress, listener.NetworkPort(), identity).c_str());
        }
    }
    grail_server::Server server(database, options);
    server.Serve(listener);

    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    app.exec();
    return 0;
}
