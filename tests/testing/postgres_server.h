// A throwaway PostgreSQL server for a test process: initdb in a temporary
// directory, the server listening only on a Unix socket in that directory,
// ended when the process ends.
//
// The server refuses to run as root, and CI runs as root: then the server
// runs as the unprivileged user "nobody", which owns the directory. Where
// the server's programs are missing, Skipped() says why and the tests that
// need it skip with that line.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// Needs nothing of GoogleTest: the benchmarks start their server with it too.
namespace kivtest {

class PostgresServer {
  public:
    // The process's one server, started on first use.
    static PostgresServer& Shared() {
        static PostgresServer server;
        return server;
    }

    // Why there is no server: the programs are missing ("" when there is one
    // or when it failed for another reason, which Error() tells).
    const std::string& Skipped() const { return skipped_; }
    const std::string& Error() const { return error_; }
    bool Running() const { return pid_ > 0; }

    // A libpq connection string for database `name` of this server.
    std::string Target(const std::string& name) const {
        return "host=" + dir_.string() + " port=" + std::to_string(port_) + " user=kivtest" +
               " dbname=" + name;
    }

    // A fresh, empty database of this server; its connection string.
    std::optional<std::string> CreateDatabase() {
        if (!Running()) return std::nullopt;
        const std::string name = "kiv" + std::to_string(++databases_);
        if (!RunAs(bin_ / "createdb", {"-h", dir_.string(), "-p", std::to_string(port_), "-U",
                                       "kivtest", "-T", "template0", "-E", "UTF8", name})) {
            error_ = "createdb " + name + " failed";
            return std::nullopt;
        }
        return Target(name);
    }

    ~PostgresServer() { Stop(); }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

  private:
    PostgresServer() {
        bin_ = FindBinaries();
        if (bin_.empty()) {
            skipped_ =
                "the PostgreSQL server's programs (initdb, postgres) are missing: "
                "install Debian's postgresql";
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "kivpg-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = "cannot make a directory for the server";
            return;
        }
        dir_ = pattern;
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("nobody");
            if (user == nullptr) {
                error_ = "running as root, and there is no user nobody to run the server as";
                return;
            }
            uid_ = user->pw_uid;
            gid_ = user->pw_gid;
            if (::chown(dir_.c_str(), uid_, gid_) != 0) {
                error_ = "cannot give " + dir_.string() + " to nobody";
                return;
            }
        }
        port_ = 20000 + static_cast<int>(::getpid() % 20000);
        const std::string data = (dir_ / "data").string();
        if (!RunAs(bin_ / "initdb",
                   {"-D", data, "-U", "kivtest", "-A", "trust", "-E", "UTF8", "--locale=C",
                    "--no-sync", "--no-instructions"},
                   dir_ / "initdb.log")) {
            error_ = "initdb failed: " + ReadText(dir_ / "initdb.log");
            return;
        }
        pid_ = Spawn(bin_ / "postgres",
                     {"-D", data, "-k", dir_.string(), "-p", std::to_string(port_), "-c",
                      "listen_addresses=", "-F"},
                     dir_ / "server.log", /*endWithParent=*/true);
        if (pid_ <= 0) {
            error_ = "cannot start postgres";
            return;
        }
        for (int tries = 0; tries < 300; ++tries) {
            if (RunAs(bin_ / "pg_isready",
                      {"-q", "-h", dir_.string(), "-p", std::to_string(port_)})) {
                return;
            }
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        error_ = "postgres did not come up: " + ReadText(dir_ / "server.log");
        Stop();
    }

    // A fast shutdown, waited for; then the directory goes.
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGINT);
            int status = 0;
            for (int tries = 0; tries < 200; ++tries) {
                if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                    pid_ = 0;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            if (pid_ > 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                pid_ = 0;
            }
        }
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
            dir_.clear();
        }
    }

    // Debian keeps the server's programs in /usr/lib/postgresql/VERSION/bin,
    // off the PATH; KIV_PG_BIN names another place.
    static std::filesystem::path FindBinaries() {
        std::vector<std::filesystem::path> candidates;
        if (const char* configured = std::getenv("KIV_PG_BIN")) candidates.emplace_back(configured);
        std::error_code ec;
        std::vector<std::filesystem::path> versions;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            versions.push_back(entry.path() / "bin");
        std::sort(versions.rbegin(), versions.rend());
        candidates.insert(candidates.end(), versions.begin(), versions.end());
        for (const char* dir : {"/usr/local/bin", "/usr/bin"}) candidates.emplace_back(dir);
        for (const auto& dir : candidates) {
            if (::access((dir / "initdb").c_str(), X_OK) == 0 &&
                ::access((dir / "postgres").c_str(), X_OK) == 0 &&
                ::access((dir / "createdb").c_str(), X_OK) == 0 &&
                ::access((dir / "pg_isready").c_str(), X_OK) == 0) {
                return dir;
            }
        }
        return {};
    }

    // Starts `program` as the server's user, its output into `log`. With
    // `endWithParent` the program gets SIGQUIT (the server's immediate
    // shutdown) when this process ends in any way, a failed assertion or a
    // crash included.
    pid_t Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const std::filesystem::path& log, bool endWithParent = false) const {
        std::vector<std::string> words{program.string()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        const std::string logPath = log.empty() ? "/dev/null" : log.string();
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        // The child: only async-signal-safe calls until exec.
        const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        if (uid_ != 0 || gid_ != 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0)
                ::_exit(127);
        }
        // Set after the change of user, which would clear it.
        if (endWithParent) {
            ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
            if (::getppid() != parent) ::_exit(0);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }

    bool RunAs(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& log = {}) const {
        const pid_t pid = Spawn(program, arguments, log);
        if (pid <= 0) return false;
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    static std::string ReadText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path bin_;
    std::filesystem::path dir_;
    std::string skipped_;
    std::string error_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    int port_ = 0;
    pid_t pid_ = 0;
    int databases_ = 0;
};

}  // namespace kivtest
