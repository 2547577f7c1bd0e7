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
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/args.h"
#include "base/decimal.h"
#include "host/grail-server/database.h"
#include "host/grail-server/server.h"
#include "platform/dde/link.h"

namespace {

const char kProgram[] = "grail-server";
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(signalPipe[1], &byte, 1);
}

std::string UsageLine() {
    return std::string("usage: ") + kProgram +
           " --db DB [--seed SQL] [--password TEXT] [--part-rows N] [--delay-ms N] "
           "[--netdde HOST:PORT] [--verbose]";
}

int Usage(const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n%s\n", kProgram, problem.c_str(), UsageLine().c_str());
    return kExitUsage;
}

int Fail(const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
    return kExitFailed;
}

// A whole decimal number from `low` to `high`, nothing before or after it.
bool ParseCount(std::string_view text, long low, long high, long& value) {
    const base::DecimalResult<long> number = base::ParseDecimal<long>(
        text, {base::Overflow::Saturate, base::LeadingBlanks::Keep, base::Sign::Accept});
    value = number.value;
    return number.digits && !number.overflowed && number.used == text.size() && value >= low &&
           value <= high;
}

// An option whose value is a count from `low` to `high`.
std::function<base::Result<void>(std::string_view)> CountOption(const char* name, long low,
                                                                long high, long& value) {
    return [name, low, high, &value](std::string_view text) -> base::Result<void> {
        if (!ParseCount(text, low, high, value))
            return base::MakeError(std::string("bad ") + name + " " + std::string(text));
        return {};
    };
}

// The password's argument is blanked where other users of the machine read a
// program's arguments (/proc/PID/cmdline): "--password TEXT" and
// "--password=TEXT" alike.
void BlankPasswordArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
            std::memset(argv[i + 1], 'x', std::strlen(argv[i + 1]));
            ++i;
        } else if (std::strncmp(argv[i], "--password=", 11) == 0) {
            std::memset(argv[i] + 11, 'x', std::strlen(argv[i] + 11));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string dbPath, seedPath, netdde;
    long partRows = 0, delayMs = 0;
    bool partRowsGiven = false, delayGiven = false, help = false, version = false;
    grail_server::Options options;

    base::ArgsParser parser(base::OptionSyntax::kGnu, base::ErrorWording::kPlain);
    parser.AddOption("--db", dbPath, "DB",
                     "the board database: an SQLite file (made when missing),\n"
                     "                        postgresql://... or a libpq connection string");
    parser.AddOption("--seed", seedPath, "SQL",
                     "statements run once into a database that holds no rows yet");
    parser.AddOption("--password", options.password, "TEXT",
                     "the password a conversation executes before it may read");
    parser.AddOption(
        "--part-rows",
        [&](std::string_view text) {
            partRowsGiven = true;
            return CountOption("--part-rows", 1, 1000000, partRows)(text);
        },
        "N", "rows in one part of a row list (default 50)");
    parser.AddOption(
        "--delay-ms",
        [&](std::string_view text) {
            delayGiven = true;
            return CountOption("--delay-ms", 0, 3600000, delayMs)(text);
        },
        "N", "wait N ms before answering each message (default 0)");
    parser.AddOption("--netdde", netdde, "HOST:PORT",
                     "accept network DDE conversations on this TCP address too");
    parser.AddFlag("--verbose", options.verbose, "one line on stdout per message received");
    parser.AddFlag("--help", help, "show this help", base::AfterOption::kStop);
    parser.AddFlag("--version", version, "show the version", base::AfterOption::kStop);
    // The words are copied out before the password's is blanked.
    const std::vector<std::string> words(argv + 1, argv + argc);
    BlankPasswordArguments(argc, argv);
    const base::Result<void> parsed = parser.Parse(words);
    if (!parsed) return Usage(parsed.error().message);
    if (help) {
        std::printf(
            "%s\n\nGrail, the board's database server, for the DDE clients of the suite:\n"
            "answers Grail's items from the board database over a local socket and,\n"
            "with --netdde, over TCP. Prints \"ready\" when it listens; SIGTERM or\n"
            "SIGINT stops it.\n\n%s",
            UsageLine().c_str(), parser.OptionsHelp().c_str());
        return 0;
    }
    if (version) {
        std::printf("%s (Kiv Pro) %s\n", kProgram, KIV_VERSION);
        return 0;
    }
    if (dbPath.empty()) return Usage("--db is required");
    if (partRowsGiven) options.partRows = static_cast<uint32_t>(partRows);
    if (delayGiven) options.delayMs = static_cast<int>(delayMs);

    QHostAddress netAddress;
    long netPort = 0;
    if (!netdde.empty()) {
        const size_t colon = netdde.rfind(':');
        if (colon == std::string::npos ||
            !netAddress.setAddress(QString::fromStdString(netdde.substr(0, colon))) ||
            !ParseCount(std::string_view(netdde).substr(colon + 1), 0, 65535, netPort)) {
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
