// kivweb: the board's generated screens for callers in a browser.
//
//   kivweb --board DIR --db DB [--listen ADDR:PORT] [--nodes N] [--guest] ...
//   kivweb passwd USER --db DB      (the password is read from standard input)
//
// Logs go to stderr; SIGTERM and SIGINT stop it after the requests in
// flight. Exit status 0 after a clean stop, 1 when it cannot serve, 2 for a
// usage error.
#include <httplib.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "base/args.h"
#include "platform/profile.h"
#include "web/app.h"
#include "web/password.h"
#include "web/store.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kProgram = "kivweb";

// The option list comes from the parser passed in, so the server and passwd each print their own.
// The returned 2 is the exit status, which lets callers write return Usage(parser).
int Usage(const base::ArgsParser& parser) {
    std::fprintf(stderr,
                 "usage: %s --board DIR --db DB [--listen ADDR:PORT] [--nodes N] [options]\n"
                 "       %s passwd USER --db DB   (the password on standard input)\n%s",
                 kProgram, kProgram, parser.OptionsHelp().c_str());
    return 2;
}

// The board's own values of its caller file (BbsName, BbsSerial, PageFrom,
// PageTo, ScreenDirectory): the node's caller files carry them.
std::string BoardValues(const fs::path& file, std::string& screenDirectory) {
    // Read as the host reads a caller file: only a regular file of at most
    // 64 KiB, so that a FIFO or a device in its place cannot hold or swamp
    // the server at start; such a file gives no board values.
    std::error_code error;
    // A missing file skips the size and type check and then fails to open below. The loop reads
    // nothing, the result is empty and screenDirectory keeps the caller's value.
    const fs::file_status status = fs::status(file, error);
    // The order matters: file_size is asked for regular files alone. If it fails, it returns the
    // largest uintmax_t value, which exceeds the limit, so the file is refused.
    if (fs::exists(status) &&
        (!fs::is_regular_file(status) || fs::file_size(file, error) > win::kProfileSizeLimit)) {
        std::fprintf(stderr,
                     "kivweb: %s is not a regular file of at most 64 KiB; the board's values "
                     "are not read from it\n",
                     file.c_str());
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    std::string values;
    bool inCaller = false;
    for (std::string line; std::getline(in, line);) {
        // Files with CRLF line ends leave a '\r' after getline. Without this step "[caller]\r"
        // would not match the section name, and the '\r' would end up in the values.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Each section header switches the state, so keys count only between an exact
            // "[caller]" line and the next header.
            inCaller = line == "[caller]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inCaller || equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        // rfind with position 0 tests the start of the key alone, so BbsName and BbsSerial both
        // match. Keys are not trimmed: "PageFrom =1" has the key "PageFrom " and is dropped.
        if (key.rfind("Bbs", 0) == 0 || key == "PageFrom" || key == "PageTo") values += line + "\n";
        if (key == "ScreenDirectory") {
            values += line + "\n";
            // The value goes out twice: as an INI line for the caller files and bare for main to
            // build the screen path. If the key is repeated, the last one sets the path.
            screenDirectory = line.substr(equals + 1);
        }
    }
    return values;
}

std::string ReadPassword() {
    termios old{};
    // With piped input there is no terminal to silence, so the prompt is skipped and the line is
    // simply read. The old settings are kept to be put back after reading.
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        std::fprintf(stderr, "Password: ");
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    return password;
}

int Passwd(int argc, char** argv) {
    std::string db;
    std::vector<std::string> words;
    base::ArgsParser parser;
    parser.AddOption("--db", db, "DB", "the board database");
    parser.AddPositionals(words);
    // Parsing starts at argument 2, past the program name and the word passwd. Exactly one
    // positional word, the user, must remain.
    if (base::Result<void> parsed = parser.Parse(argc, argv, 2);
        !parsed || words.size() != 1 || db.empty()) {
        if (!parsed) std::fprintf(stderr, "%s: %s\n", kProgram, parsed.error().message.c_str());
        return Usage(parser);
    }
    if (!kivweb::StartCrypto()) {
        std::fprintf(stderr, "%s: libsodium cannot start\n", kProgram);
        return 1;
    }
    base::Result<std::unique_ptr<kivweb::Store>> store = kivweb::Store::Open(db);
    if (!store) {
        std::fprintf(stderr, "%s: %s\n", kProgram, store.error().message.c_str());
        return 1;
    }
    base::Result<std::optional<kivweb::Caller>> caller = (*store)->FindCaller(words[0]);
    // Two layers are tested: the lookup itself may fail, or it may succeed with no caller in it.
    // Both end here, before a password is asked for.
    if (!caller || !*caller) {
        std::fprintf(stderr, "%s: no caller %s on the board\n", kProgram, words[0].c_str());
        return 1;
    }
    const std::string password = ReadPassword();
    // End of input gives an empty string from ReadPassword, which is refused here too, so the
    // stored hash stays as it was.
    if (password.size() < 8) {
        std::fprintf(stderr, "%s: a password has at least 8 characters\n", kProgram);
        return 1;
    }
    const std::string hash = kivweb::HashPassword(password);
    if (hash.empty()) {
        std::fprintf(stderr, "%s: the password could not be hashed\n", kProgram);
        return 1;
    }
    if (base::Result<void> set = (*store)->SetPassword((*caller)->id, hash); !set) {
        std::fprintf(stderr, "%s: %s\n", kProgram, set.error().message.c_str());
        return 1;
    }
    std::fprintf(stderr, "%s: password set for caller %lld (%s)\n", kProgram,
                 static_cast<long long>((*caller)->id), (*caller)->handle.c_str());
    return 0;
}

// Drops Qt's debug, info and warning messages and passes the rest to stderr. After a fatal message
// Qt ends the process once this handler returns.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s: %s\n", kProgram, message.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
    // The subcommand is taken out before the server's parser runs, because it has its own options
    // and a positional word.
    if (argc >= 2 && std::string(argv[1]) == "passwd") return Passwd(argc, argv);

    std::string board, db, listen = "127.0.0.1:8080", nodesText = "4", idleText = "900", kivhost,
                           startScreen = "WELCOME.SCR", threadsText, workerText = "10000";
    bool guest = false, secureCookie = false, help = false, version = false;
    base::ArgsParser parser;
    parser.AddOption("--board", board, "DIR", "the board directory");
    parser.AddOption("--db", db, "DB", "the board database (SQLite file or postgresql://...)");
    parser.AddOption("--listen", listen, "ADDR:PORT", "where to listen (127.0.0.1:8080)");
    parser.AddOption("--nodes", nodesText, "N", "the board's lines (4)");
    parser.AddOption("--idle-timeout", idleText, "SECONDS", "a session's idle time (900)");
    parser.AddOption("--start", startScreen, "SCREEN", "the first screen (WELCOME.SCR)");
    parser.AddOption("--kivhost", kivhost, "PROGRAM", "the worker (kivhost beside kivweb)");
    parser.AddOption("--threads", threadsText, "N", "request threads (2 per core)");
    parser.AddOption("--worker-timeout", workerText, "MS", "a plug-in run's limit (10000)");
    parser.AddFlag("--guest", guest, "let callers in as guests");
    parser.AddFlag("--secure-cookie", secureCookie, "send the session cookie over https only");
    parser.AddFlag("--help", help, "this text");
    parser.AddFlag("--version", version, "the program's version");
    if (base::Result<void> parsed = parser.Parse(argc, argv); !parsed) {
        std::fprintf(stderr, "%s: %s\n", kProgram, parsed.error().message.c_str());
        return Usage(parser);
    }
    // When both flags are given, help wins. Both print to stdout and exit with 0, ahead of the
    // checks for --board and --db, so neither needs those options.
    if (version && !help) {
        std::printf("%s\n", base::VersionLine(kProgram).c_str());
        return 0;
    }
    if (help) {
        std::printf(
            "kivweb: the board's screens for callers in a browser\n"
            "usage: %s --board DIR --db DB [--listen ADDR:PORT] [--nodes N] [options]\n"
            "       %s passwd USER --db DB   (the password on standard input)\n%s",
            kProgram, kProgram, parser.OptionsHelp().c_str());
        return 0;
    }
    // Accepts a whole decimal number within low and high. "900s" stops at the 's' and is refused;
    // a number too big for long is clamped by strtol to the type's limit, which lies outside the
    // ranges used below.
    const auto number = [](const std::string& text, long low, long high, long& value) {
        char* end = nullptr;
        value = std::strtol(text.c_str(), &end, 10);
        return !text.empty() && *end == '\0' && value >= low && value <= high;
    };
    long nodes = 0, idle = 0, threads = 0, workerMs = 0, port = 0;
    // The last colon separates the port, so an IPv6 address keeps its own: "[::1]:8080" gives the
    // host "[::1]" and port 8080. The brackets are taken off below, leaving "::1" to bind to.
    const size_t colon = listen.rfind(':');
    // An empty --threads leaves threads at 0, which selects the automatic pool size later. Port 0
    // is allowed and means any free port.
    if (board.empty() || db.empty() || !number(nodesText, 1, 9999, nodes) ||
        !number(idleText, 1, 86400 * 7, idle) || !number(workerText, 100, 600000, workerMs) ||
        (!threadsText.empty() && !number(threadsText, 1, 1024, threads)) ||
        colon == std::string::npos || !number(listen.substr(colon + 1), 0, 65535, port)) {
        return Usage(parser);
    }
    std::string host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);

    std::error_code error;
    kivweb::Config config;
    config.board = fs::absolute(board, error).lexically_normal().string();
    if (!fs::is_directory(config.board)) {
        std::fprintf(stderr, "%s: %s is not a board directory\n", kProgram, board.c_str());
        return 1;
    }
    std::string screenDirectory;
    config.boardValues = BoardValues(fs::path(config.board) / "caller.ini", screenDirectory);
    // An absolute ScreenDirectory replaces the board path in this join, a relative one is
    // appended. With none, "/srv/board" becomes "/srv/board/", and the loop below takes off the
    // trailing slash but leaves a bare "/" alone.
    config.screenDir = (fs::path(config.board) / screenDirectory).lexically_normal().string();
    while (config.screenDir.size() > 1 && config.screenDir.back() == '/')
        config.screenDir.pop_back();
    config.db = db;
    if (!db.empty() && db.find("://") == std::string::npos && db.find('=') == std::string::npos)
        config.db = fs::absolute(db, error).string();
    config.nodes = static_cast<int>(nodes);
    config.idleSeconds = idle;
    config.guest = guest;
    config.secureCookie = secureCookie;
    config.startScreen = startScreen;
    config.workerMs = static_cast<int>(workerMs);
    // The link names the running program itself, so the worker is found beside it whatever the
    // current directory or PATH: /opt/kiv/kivweb leads to /opt/kiv/kivhost.
    config.kivhost =
        kivhost.empty()
            ? (fs::read_symlink("/proc/self/exe", error).parent_path() / "kivhost").string()
            : kivhost;
    if (access(config.kivhost.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "%s: cannot run the worker %s\n", kProgram, config.kivhost.c_str());
        return 1;
    }
    // mkdtemp writes the chosen name over the X's, so this must be a writable array. Each server
    // process gets a directory of its own, open to its user alone.
    char runTemplate[] = "/tmp/kivweb-XXXXXX";
    if (const char* dir = mkdtemp(runTemplate)) {
        config.runDir = dir;
    } else {
        std::fprintf(stderr, "%s: no run directory\n", kProgram);
        return 1;
    }
    if (!kivweb::StartCrypto()) {
        std::fprintf(stderr, "%s: libsodium cannot start\n", kProgram);
        return 1;
    }
    base::Result<std::unique_ptr<kivweb::Store>> store = kivweb::Store::Open(config.db);
    if (!store) {
        std::fprintf(stderr, "%s: %s\n", kProgram, store.error().message.c_str());
        return 1;
    }

    // Fonts for drawing the screens; no display is needed.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Installed before the application object is made, so that messages from Qt's own start pass
    // through it as well.
    qInstallMessageHandler(QuietMessages);
    QGuiApplication application(argc, argv);

    // The stop signals are taken by one thread, which stops the server; every
    // other thread has them blocked.
    sigset_t stops;
    // Threads inherit the mask of the thread that makes them, so it must be set before the stopper
    // and the request pool exist. sigwait also needs its signals blocked, or they would end the
    // process.
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    // A browser that closes its connection early then causes a failed write instead of a signal
    // that kills the server.
    signal(SIGPIPE, SIG_IGN);

    // App takes the configuration by value but holds a reference to the store, so the store must
    // outlive it. Here it does: locals are destroyed in reverse order.
    kivweb::App app(config, **store);
    httplib::Server server;
    // hardware_concurrency may return 0 when the count is unknown, hence the inner max. Two cores
    // give 4, raised to the floor of 8; eight cores give 16.
    const size_t poolSize =
        threads > 0 ? static_cast<size_t>(threads)
                    : std::max<size_t>(8, 2 * std::max(1u, std::thread::hardware_concurrency()));
    // The server takes ownership of the pool made here and deletes it when listening ends.
    server.new_task_queue = [poolSize] { return new httplib::ThreadPool(poolSize); };
    server.set_payload_max_length(64 * 1024);
    server.set_read_timeout(10);
    server.set_keep_alive_timeout(5);
    // Translates between the library's types and App's. It runs on several pool threads at once
    // with the same app, so it keeps its own state in locals.
    const auto handle = [&app](const httplib::Request& in, httplib::Response& out) {
        const auto started = std::chrono::steady_clock::now();
        kivweb::Request request;
        request.method = in.method;
        request.path = in.path;
        // The library puts query and form fields into the same multimap, and a field sent twice
        // stays there twice.
        for (const auto& [key, value] : in.params) request.params.emplace(key, value);
        request.cookie = in.get_header_value("Cookie");
        request.origin = in.get_header_value("Origin");
        request.host = in.get_header_value("Host");
        request.remoteAddress = in.remote_addr;
        kivweb::Response response = app.Handle(request);
        out.status = response.status;
        for (const auto& [key, value] : response.headers) out.set_header(key, value);
        out.set_content(response.body, response.contentType.c_str());
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
        // The path alone: parameter texts may be long, form bodies hold passwords.
        std::fprintf(stderr, "kivweb: %s %s %d %lld ms\n", in.method.c_str(), in.path.c_str(),
                     response.status, static_cast<long long>(ms));
    };
    // The pattern matches every path, so routing and the answer for unknown pages are left to
    // App::Handle.
    server.Get(".*", handle);
    server.Post(".*", handle);

    // From here on, 0 in bound means that binding failed. Otherwise it holds the real port, which
    // for --listen with port 0 is known only after binding and is shown in the start message.
    int bound = static_cast<int>(port);
    if (port == 0) {
        bound = server.bind_to_any_port(host);
        if (bound < 0) bound = 0;
    } else if (!server.bind_to_port(host, bound)) {
        bound = 0;
    }
    if (bound == 0) {
        std::fprintf(stderr, "%s: cannot listen on %s\n", kProgram, listen.c_str());
        return 1;
    }
    // Started only once the port is bound: the return above would otherwise destroy a joinable
    // thread, which terminates the program.
    std::thread stopper([&server, stops] {
        int which = 0;
        sigwait(&stops, &which);
        std::fprintf(stderr, "%s: stopping (signal %d), finishing the requests in flight\n",
                     kProgram, which);
        server.stop();
    });
    std::fprintf(stderr, "%s: serving the board %s on http://%s:%d/ with %d nodes\n", kProgram,
                 config.board.c_str(), host.c_str(), bound, config.nodes);
    // Blocks the main thread, serving requests until the stopper calls stop().
    const bool served = server.listen_after_bind();
    if (!served) {
        // listen_after_bind returns false after stop() as well; the stopper has
        // run then. Any other end is a failure.
    }
    // The stopper uses server by reference, so it must have finished before main returns and
    // server is destroyed.
    stopper.join();
    // Done after listening has ended and the pool has shut down, so no request is still using the
    // nodes' files. The error argument keeps a failed removal from throwing.
    fs::remove_all(config.runDir, error);
    std::fprintf(stderr, "%s: stopped\n", kProgram);
    return 0;
}
