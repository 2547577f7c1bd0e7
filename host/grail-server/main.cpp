// grail-server: Grail, the board's database server, for the DDE clients of
// the suite, on the board database: an SQLite file (made when missing) or a
// PostgreSQL database (postgresql://... or a libpq connection string).
//
//   grail-server --db DB [--seed SQL] [--password-file FILE] [--part-rows N]
//                [--delay-ms N] [--netdde HOST:PORT [--open-board]] [--verbose]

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

#include "base/args.h"
#include "base/decimal.h"
#include "host/grail-server/database.h"
#include "host/grail-server/password_source.h"
#include "host/grail-server/server.h"
#include "platform/dde/link.h"

namespace {

// Turns the command line into server options and an open board database, then runs a Qt event loop
// until a signal ends it. The order in main is fixed: options are parsed and checked, the database
// is opened and seeded, signals are caught, listening starts, and only then is "ready" printed. A
// command line that cannot be used leaves through Usage with status 2, a failure while reading,
// opening or listening through Fail with status 1. The signal handler shares nothing but a pipe
// with the rest.
const char kProgram[] = "grail-server";
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// At file scope because a signal handler is given no context. Both ends stay -1 until main makes
// the pipe, which must come before the handlers are installed.
int signalPipe[2] = {-1, -1};

// Calls write() alone, which is async-signal-safe; Qt and stdio calls are not. The byte's value
// carries nothing: its arrival makes the read end readable, and that wakes the event loop.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(signalPipe[1], &byte, 1);
}

std::string UsageLine() {
    return std::string("usage: ") + kProgram +
           " --db DB [--seed SQL] [--password-file FILE | --password TEXT] [--part-rows N]\n"
           "                    [--delay-ms N] [--netdde HOST:PORT [--open-board]] [--verbose]";
}

// Hands back the exit status instead of exiting, so main returns it and its locals are destroyed
// in the normal way.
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
    // Stored before the checks, so `value` changes even when the result is false; the callers give
    // up the start in that case.
    value = number.value;
    // Text left over fails the length check: "50x" uses two of its three characters.
    return number.digits && !number.overflowed && number.used == text.size() && value >= low &&
           value <= high;
}

// An option whose value is a count from `low` to `high`.
std::function<base::Result<void>(std::string_view)> CountOption(const char* name, long low,
                                                                long high, long& value) {
    // `value` is held by reference and must outlive the returned function; main calls the function
    // at once, on its own locals.
    return [name, low, high, &value](std::string_view text) -> base::Result<void> {
        if (!ParseCount(text, low, high, value))
            return base::MakeError(std::string("bad ") + name + " " + std::string(text));
        return {};
    };
}

// A password a client can send: inside "[password(...)]", no bracket, no
// parenthesis and no control character.
bool SendablePassword(const std::string& password) {
    for (const char c : password) {
        // The cast keeps bytes above 127 sendable: where char is signed, 0xE9 would be -23 and
        // pass for a control character.
        if (static_cast<unsigned char>(c) < 32 || std::strchr("()[]", c) != nullptr) return false;
    }
    // An empty password gets here too; it stands for no password at all.
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything else reads the arguments: a password given there is
    // taken off them (the program starts again without it).
    grail_server::MovePasswordOffCommandLine(argc, argv);

    std::string dbPath, seedPath, netdde, passwordFile;
    long partRows = 0, delayMs = 0;
    // Zero is a valid delay, so the number alone cannot tell whether the option was given; without
    // it the default in Options stays.
    bool partRowsGiven = false, delayGiven = false, openBoard = false, help = false,
         version = false;
    grail_server::Options options;

    base::ArgsParser parser(base::OptionSyntax::kGnu, base::ErrorWording::kPlain);
    parser.AddOption("--db", dbPath, "DB",
                     "the board database: an SQLite file (made when missing),\n"
                     "                        postgresql://... or a libpq connection string");
    parser.AddOption("--seed", seedPath, "SQL",
                     "statements run once into a database that holds no rows yet");
    // The password is named once, by one of the two.
    int passwordsNamed = 0;
    parser.AddOption(
        "--password",
        [&](std::string_view text) {
            options.password = std::string(text);
            ++passwordsNamed;
            return base::Result<void>{};
        },
        "TEXT",
        "the password a conversation executes before it may read\n"
        "                        (other users can see it: prefer --password-file)");
    // Only the path is kept here. Reading waits until parsing is over, so --help neither opens the
    // file nor prompts at a terminal.
    parser.AddOption(
        "--password-file",
        [&](std::string_view text) {
            passwordFile = std::string(text);
            ++passwordsNamed;
            return base::Result<void>{};
        },
        "FILE", "the password: the first line of FILE (-: standard input)");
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
    parser.AddFlag("--open-board", openBoard,
                   "serve network DDE without a password: anyone who reaches the port\n"
                   "                        reads every caller's mail");
    parser.AddFlag("--verbose", options.verbose, "one line on stdout per message received");
    parser.AddFlag("--help", help, "show this help", base::AfterOption::kStop);
    parser.AddFlag("--version", version, "show the version", base::AfterOption::kStop);
    const base::Result<void> parsed = parser.Parse(argc, argv);
    if (!parsed) return Usage(parsed.error().message);
    // Answered before the checks below, so neither --help nor --version needs --db.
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
        std::printf("%s\n", base::VersionLine(kProgram).c_str());
        return 0;
    }
    if (dbPath.empty()) return Usage("--db is required");
    // Counting each use also catches the same option given twice, and one given with an empty
    // text.
    if (passwordsNamed > 1) return Usage("the password is named more than once; give it once");
    // ReadPasswordFile fails on an empty password, so naming a file cannot end in a server without
    // one.
    if (!passwordFile.empty()) {
        base::Result<std::string> password = grail_server::ReadPasswordFile(passwordFile);
        if (!password) return Fail(password.error().message);
        options.password = std::move(*password);
    }
    // Checked after the file is read, so both sources are covered. ParsePassword turns down any
    // text with a bracket or parenthesis, so with such a password no conversation could be
    // authorized.
    if (!SendablePassword(options.password)) {
        return Usage(
            "the password holds a bracket, a parenthesis or a control character, which no "
            "client can send");
    }
    // Local conversations alone may go without a password unasked; Accept then authorizes each one
    // on arrival.
    if (!netdde.empty() && options.password.empty() && !openBoard) {
        return Usage(
            "--netdde without a password lets whoever reaches the port read every caller's "
            "mail; give --password-file FILE, or --open-board if an open board is meant");
    }
    // Both casts fit: CountOption has held the values to 1000000 and 3600000.
    if (partRowsGiven) options.partRows = static_cast<uint32_t>(partRows);
    if (delayGiven) options.delayMs = static_cast<int>(delayMs);

    QHostAddress netAddress;
    long netPort = 0;
    if (!netdde.empty()) {
        // The last colon splits off the port, so "::1:5000" gives the address "::1" and port 5000.
        // The address must be numeric, as setAddress looks up no host names.
        const size_t colon = netdde.rfind(':');
        if (colon == std::string::npos ||
            !netAddress.setAddress(QString::fromStdString(netdde.substr(0, colon))) ||
            !ParseCount(std::string_view(netdde).substr(colon + 1), 0, 65535, netPort)) {
            return Usage("--netdde wants ADDRESS:PORT, not " + netdde);
        }
    }

    QCoreApplication app(argc, argv);

    // Declared before the server that uses it, and so destroyed after it.
    grail_server::Database database;
    if (std::string error = database.Open(dbPath); !error.empty()) return Fail(error);
    if (!seedPath.empty()) {
        bool applied = false;
        if (std::string error = database.Seed(seedPath, applied); !error.empty())
            return Fail(error);
        // Not an error: the board already had rows and is served as it stands, so the same command
        // line works at every start.
        if (!applied) {
            std::fprintf(stderr, "%s: %s already holds data; %s not applied\n", kProgram,
                         dbPath.c_str(), seedPath.c_str());
        }
    }

    // A signal that comes before exec() is not lost: its byte waits in the pipe until the loop
    // runs, whereas a quit() called that early would have no effect.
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

    // Flushed at once, since stdout is buffered when it is a pipe or a file, and a program waiting
    // for this line would not see it.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    app.exec();
    return 0;
}
