// grail-server: Grail, the board's database server, for the DDE clients of
// the suite, on the board database: an SQLite file (made when missing) or a
// PostgreSQL database (postgresql://... or a libpq connection string).
//
//   grail-server --db DB [--seed SQL] [--password TEXT] [--part-rows N]
//                [--delay-ms N] [--netdde HOST:PORT] [--verbose]

#include <unistd.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/grail-server/database.h"
#include "host/grail-server/server.h"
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
                 "[--delay-ms N] [--netdde HOST:PORT] [--verbose]\n",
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

}  // namespace

int main(int argc, char** argv) {
    std::string dbPath, seedPath, netdde;
    grail_server::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--verbose") {
            options.verbose = true;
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
        } else {
            return Usage("unknown argument " + arg);
        }
    }
    if (dbPath.empty()) return Usage("--db is required");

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
        if (base::Result<void> listening =
                listener.ListenNetwork(netAddress, static_cast<uint16_t>(netPort));
            !listening) {
            return Fail(listening.error().message);
        }
    }
    grail_server::Server server(database, options);
    server.Serve(listener);

    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    app.exec();
    return 0;
}
