// kivweb's state in the board database, shared by every kivweb process on
// that database: callers' passwords, sessions, node leases, failed logins,
// the call log and the plug-ins' errors. Every value is bound; the one
// connection is used by one request at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "boarddb/connection.h"

namespace kivweb {

struct Caller {
    int64_t id = 0;
    std::string handle;
    std::string name;
    std::string passwordHash;
    bool sysop = false;
};

struct Session {
    std::string tokenHash;
    int64_t userId = 0;  // 0: a guest
    int node = 0;        // also the file number of the session's generated files
    std::string csrf;
    int64_t callId = 0;
    bool sysop = false;
    std::string handle;
};

struct NodeUse {
    int node = 0;
    int64_t userId = 0;
    std::string handle;
    int64_t idleSeconds = 0;
};

struct CallRow {
    int64_t userId = 0;
    std::string handle;
    int node = 0;
    std::string login, logout;
};

struct ErrorRow {
    std::string happened;
    int node = 0;
    std::string parameters, message;
};

// What taking a node at login came to.
enum class LoginOutcome { kDone, kAllLinesBusy };

class Store {
  public:
    static base::Result<std::unique_ptr<Store>> Open(const std::string& target);

    // The caller by user id (all digits) or by handle (any case).
    base::Result<std::optional<Caller>> FindCaller(const std::string& idOrHandle);
    base::Result<void> SetPassword(int64_t userId, const std::string& hash);

    // Failed logins of `subject` ("addr:..." or "user:..."): how many in a
    // row, and when the last was (seconds).
    base::Result<std::pair<int64_t, int64_t>> Failures(const std::string& subject);
    base::Result<void> AddFailure(const std::string& subject, int64_t now);
    base::Result<void> ClearFailures(const std::string& subject);

    // Ends the sessions idle longer than `idleSeconds`, then takes the lowest
    // free node of 1..nodes for a new session and writes its login to the
    // call log, all in one write transaction.
    base::Result<LoginOutcome> Login(const Session& session, int nodes, int64_t now,
                                     int64_t idleSeconds, const std::string& loginTime,
                                     const std::string& logoutTimeOfIdle, Session& made);
    // The session of this token hash when it has been used within
    // `idleSeconds`; it is then marked used now.
    base::Result<std::optional<Session>> Touch(const std::string& tokenHash, int64_t now,
                                               int64_t idleSeconds);
    // Frees the node, removes the session and writes the logout.
    base::Result<void> Logout(const std::string& tokenHash, const std::string& logoutTime);

    base::Result<std::vector<NodeUse>> Nodes(int64_t now);
    base::Result<std::vector<CallRow>> CallsSince(const std::string& loginFrom);
    base::Result<std::vector<Caller>> Callers();
    base::Result<void> AddError(const std::string& happened, int node,
                                const std::string& parameters, const std::string& message);
    base::Result<std::vector<ErrorRow>> LastErrors(int count);

  private:
    explicit Store(std::unique_ptr<boarddb::Connection> connection)
        : connection_(std::move(connection)) {}
    base::Result<void> EndIdleSessions(int64_t now, int64_t idleSeconds,
                                       const std::string& logoutTime);

    std::mutex mutex_;
    std::unique_ptr<boarddb::Connection> connection_;
};

}  // namespace kivweb
