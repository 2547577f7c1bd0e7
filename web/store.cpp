/*
 * Reads and writes callers, web sessions, node leases, login failures, calls and plug-in errors
 * through one database connection. The public methods other than Open hold mutex_ for their whole
 * run, so none of them may call another. A session's life runs from Login, which ties together a
 * row in web_nodes, web_sessions and calls, through Touch on later use, to Logout or the idle
 * sweep inside the next Login. Database errors go back to the caller as results, while a missing
 * row mostly comes back as an empty or zero value.
 */
#include "web/store.h"

#include <algorithm>

#include "boarddb/schema.h"

namespace kivweb {
namespace {

using boarddb::Connection;
using boarddb::Row;

// Eighteen digits is the longest length that fits a signed 64-bit number whatever the digits are,
// so std::stoll in FindCaller can't overflow. A longer run of digits, like an empty text, counts
// as a handle.
bool AllDigits(const std::string& text) {
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads the columns by position, so the order here has to match the SELECT list in kCallerColumns.
Caller CallerFrom(const Row& row) {
    Caller caller;
    caller.id = row.Int(0);
    caller.handle = std::string(row.Text(1));
    caller.name = std::string(row.Text(2));
    caller.passwordHash = std::string(row.Text(3));
    caller.sysop = row.Int(4) != 0;
    return caller;
}

// Ends in a space because FindCaller and Callers append their WHERE or ORDER BY clause directly.
constexpr const char* kCallerColumns =
    "SELECT id, alias, first_name || ' ' || last_name, password_hash, sysop FROM users ";

}  // namespace

base::Result<std::unique_ptr<Store>> Store::Open(const std::string& target) {
    base::Result<std::unique_ptr<Connection>> connection =
        boarddb::OpenBoard(target, boarddb::Missing::Fail);
    if (!connection) return connection.error();
    // The constructor is private, which std::make_unique can't reach, hence the plain new.
    return std::unique_ptr<Store>(new Store(std::move(*connection)));
}

// An unknown caller is an empty optional, not an error. A handle made up of 1 to 18 digits can't
// be found by name here, as "42" is looked up as id 42.
base::Result<std::optional<Caller>> Store::FindCaller(const std::string& idOrHandle) {
    std::lock_guard lock(mutex_);
    std::optional<Caller> found;
    // Keeps one row and returns false to ask for no more, where the sinks that collect lists
    // return true.
    const auto sink = [&](const Row& row) {
        found = CallerFrom(row);
        return false;
    };
    base::Result<void> done =
        AllDigits(idOrHandle)
            ? connection_->Query(std::string(kCallerColumns) + "WHERE id = ?1",
                                 {int64_t{std::stoll(idOrHandle)}}, sink)
            : connection_->Query(std::string(kCallerColumns) + "WHERE lower(alias) = lower(?1)",
                                 {idOrHandle}, sink);
    if (!done) return done.error();
    return found;
}

// Stores the hash as it is given; the hashing is up to the code that calls this.
base::Result<void> Store::SetPassword(int64_t userId, const std::string& hash) {
    std::lock_guard lock(mutex_);
    base::Result<int64_t> changed =
        connection_->Execute("UPDATE users SET password_hash = ?1 WHERE id = ?2", {hash, userId});
    if (!changed) return changed.error();
    // An update that matches no row is no database error, so the count is what reveals an unknown
    // user id.
    if (*changed != 1) return base::MakeError("no caller " + std::to_string(userId));
    return {};
}

base::Result<std::pair<int64_t, int64_t>> Store::Failures(const std::string& subject) {
    std::lock_guard lock(mutex_);
    // Stays {0, 0} when the subject has no row, which reads as no failures.
    std::pair<int64_t, int64_t> found{0, 0};
    base::Result<void> done = connection_->Query(
        "SELECT failures, last_failure FROM web_login_failures WHERE subject = ?1", {subject},
        [&](const Row& row) {
            found = {row.Int(0), row.Int(1)};
            return false;
        });
    if (!done) return done.error();
    return found;
}

// Updates first and inserts only when no row was changed, so a subject's count goes 1, 2, 3 and
// starts at 1 again after ClearFailures. Both statements share one write transaction, so that
// another process can't add the same subject between them.
base::Result<void> Store::AddFailure(const std::string& subject, int64_t now) {
    std::lock_guard lock(mutex_);
    return boarddb::InTransaction(
        *connection_, Connection::Intent::Write, [&]() -> base::Result<void> {
            base::Result<int64_t> changed = connection_->Execute(
                "UPDATE web_login_failures SET failures = failures + 1, last_failure = ?2 "
                "WHERE subject = ?1",
                {subject, now});
            if (!changed) return changed.error();
            if (*changed > 0) return {};
            base::Result<int64_t> added = connection_->Execute(
                "INSERT INTO web_login_failures (subject, failures, last_failure) VALUES (?1, 1, "
                "?2)",
                {subject, now});
            if (!added) return added.error();
            return {};
        });
}

// Deletes the row instead of setting it to zero; a subject without a row is a success too.
base::Result<void> Store::ClearFailures(const std::string& subject) {
    std::lock_guard lock(mutex_);
    base::Result<int64_t> done =
        connection_->Execute("DELETE FROM web_login_failures WHERE subject = ?1", {subject});
    if (!done) return done.error();
    return {};
}

// Takes no lock and opens no transaction: Login calls it with both in place, and locking the
// non-recursive mutex_ again here would deadlock.
base::Result<void> Store::EndIdleSessions(int64_t now, int64_t idleSeconds,
                                          const std::string& logoutTime) {
    // The idle sessions are collected first and changed afterwards, so that no write touches
    // web_sessions while the query is still walking through it.
    std::vector<std::pair<std::string, int64_t>> idle;
    // With now 1000 and idleSeconds 600, a session last seen at 399 is ended and one seen at 400
    // stays. Touch draws the line at the same place.
    base::Result<void> found =
        connection_->Query("SELECT token_hash, call_id FROM web_sessions WHERE last_seen < ?1",
                           {now - idleSeconds}, [&](const Row& row) {
                               idle.emplace_back(std::string(row.Text(0)), row.Int(1));
                               return true;
                           });
    if (!found) return found.error();
    for (const auto& [token, callId] : idle) {
        // The first pair spells out its type because the braced ones after it give the loop
        // nothing to deduce from. The test for a null logout keeps a logout time that is already
        // written.
        for (auto [sql, values] : {
                 std::pair<const char*, boarddb::Values>{
                     "UPDATE calls SET logout = ?1 WHERE id = ?2 AND logout IS NULL",
                     {logoutTime, callId}},
                 {"DELETE FROM web_nodes WHERE token_hash = ?1", {token}},
                 {"DELETE FROM web_sessions WHERE token_hash = ?1", {token}},
             }) {
            base::Result<int64_t> done = connection_->Execute(sql, values);
            if (!done) return done.error();
        }
    }
    return {};
}

// Tells a full house apart from a failure: kAllLinesBusy comes back as a successful result, and an
// error means the database refused something. `made` is filled only after the last insert has
// succeeded, so it is to be read only on kDone.
base::Result<LoginOutcome> Store::Login(const Session& session, int nodes, int64_t now,
                                        int64_t idleSeconds, const std::string& loginTime,
                                        const std::string& logoutTimeOfIdle, Session& made) {
    std::lock_guard lock(mutex_);
    LoginOutcome outcome = LoginOutcome::kDone;
    base::Result<void> done = boarddb::InTransaction(
        *connection_, Connection::Intent::Write, [&]() -> base::Result<void> {
            // Runs before the nodes are listed, so that a lease held by an idle session is free
            // for this very login.
            if (base::Result<void> ended = EndIdleSessions(now, idleSeconds, logoutTimeOfIdle);
                !ended)
                return ended;
            std::vector<int> taken;
            base::Result<void> listed = connection_->Query(
                "SELECT node FROM web_nodes ORDER BY node", {}, [&](const Row& row) {
                    taken.push_back(static_cast<int>(row.Int(0)));
                    return true;
                });
            if (!listed) return listed;
            // Zero means none found, as nodes count from 1. With nodes 1, 2 and 4 taken and five
            // allowed, the search stops at 3. A lease above the allowed number doesn't count
            // against it, and with `nodes` at 0 the loop never runs and the answer is busy.
            int node = 0;
            for (int n = 1; n <= nodes; ++n) {
                if (std::find(taken.begin(), taken.end(), n) == taken.end()) {
                    node = n;
                    break;
                }
            }
            if (node == 0) {
                // Returns success, not an error, so that a full board doesn't make the transaction
                // fail and take back the ending of the idle sessions.
                outcome = LoginOutcome::kAllLinesBusy;
                return {};
            }
            // The node's primary key refuses a node that another process took
            // in the meantime: the login then fails rather than share it.
            base::Result<int64_t> leased =
                connection_->Execute("INSERT INTO web_nodes (node, token_hash) VALUES (?1, ?2)",
                                     {int64_t{node}, session.tokenHash});
            if (!leased) return leased.error();
            base::Result<int64_t> call =
                connection_->Execute("INSERT INTO calls (user_id, node, login) VALUES (?1, ?2, ?3)",
                                     {session.userId, int64_t{node}, loginTime});
            if (!call) return call.error();
            // Finds the id of the call just inserted. Node and login time alone may match twice
            // when a node is freed and taken again under the same time text, say ids 40 and 41, so
            // the highest is taken.
            base::Result<int64_t> callId = boarddb::QueryInt(
                *connection_, "SELECT max(id) FROM calls WHERE node = ?1 AND login = ?2",
                {int64_t{node}, loginTime});
            if (!callId) return callId.error();
            base::Result<int64_t> added = connection_->Execute(
                "INSERT INTO web_sessions (token_hash, user_id, node, csrf, call_id, last_seen) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                {session.tokenHash, session.userId, int64_t{node}, session.csrf, *callId, now});
            if (!added) return added.error();
            // The rest, such as the handle and the sysop flag, is passed on just as it came in;
            // only the node and the call id are new.
            made = session;
            made.node = node;
            made.callId = *callId;
            return {};
        });
    if (!done) return done.error();
    return outcome;
}

// An unknown token and a session idle for too long give the same empty result. The idle one isn't
// deleted here; its rows and its node stay until a Login sweeps them.
base::Result<std::optional<Session>> Store::Touch(const std::string& tokenHash, int64_t now,
                                                  int64_t idleSeconds) {
    std::lock_guard lock(mutex_);
    std::optional<Session> found;
    // The left join keeps guest sessions, whose user id 0 need not match a row in users, and
    // COALESCE fills the gaps. Handle and sysop flag are read from users on each call, so a change
    // there shows at the session's next use.
    base::Result<void> done = connection_->Query(
        "SELECT s.user_id, s.node, s.csrf, s.call_id, s.last_seen, COALESCE(u.sysop, 0), "
        "COALESCE(u.alias, '') FROM web_sessions s LEFT JOIN users u ON u.id = s.user_id "
        "WHERE s.token_hash = ?1",
        {tokenHash}, [&](const Row& row) {
            // Leaves `found` empty, which also skips the update below, so an expired session can't
            // be revived by using it.
            if (row.Int(4) < now - idleSeconds) return false;
            Session session;
            session.tokenHash = tokenHash;
            session.userId = row.Int(0);
            session.node = static_cast<int>(row.Int(1));
            session.csrf = std::string(row.Text(2));
            session.callId = row.Int(3);
            session.sysop = row.Int(5) != 0;
            session.handle = session.userId == 0 ? "Guest" : std::string(row.Text(6));
            found = session;
            return false;
        });
    if (!done) return done.error();
    if (found) {
        base::Result<int64_t> touched = connection_->Execute(
            "UPDATE web_sessions SET last_seen = ?1 WHERE token_hash = ?2", {now, tokenHash});
        if (!touched) return touched.error();
    }
    return found;
}

// The call id has to be read before the session row that holds it is deleted. All of it is one
// transaction, so a node isn't freed while its session lives on.
base::Result<void> Store::Logout(const std::string& tokenHash, const std::string& logoutTime) {
    std::lock_guard lock(mutex_);
    return boarddb::InTransaction(
        *connection_, Connection::Intent::Write, [&]() -> base::Result<void> {
            // The -1 is the fallback for a token without a session; it is meant to match no call,
            // so logging out twice succeeds and leaves the first logout time alone.
            base::Result<int64_t> callId = boarddb::QueryInt(
                *connection_, "SELECT call_id FROM web_sessions WHERE token_hash = ?1", {tokenHash},
                -1);
            if (!callId) return callId.error();
            for (auto [sql, values] : {
                     std::pair<const char*, boarddb::Values>{
                         "UPDATE calls SET logout = ?1 WHERE id = ?2 AND logout IS NULL",
                         {logoutTime, *callId}},
                     {"DELETE FROM web_nodes WHERE token_hash = ?1", {tokenHash}},
                     {"DELETE FROM web_sessions WHERE token_hash = ?1", {tokenHash}},
                 }) {
                base::Result<int64_t> done = connection_->Execute(sql, values);
                if (!done) return done.error();
            }
            return {};
        });
}

// The inner join lists a lease only together with its session, while the left join keeps guests.
// Sessions past the idle limit still show up until they are swept, with their idle time growing:
// last seen at 940, now 1000, gives 60.
base::Result<std::vector<NodeUse>> Store::Nodes(int64_t now) {
    std::lock_guard lock(mutex_);
    std::vector<NodeUse> nodes;
    base::Result<void> done = connection_->Query(
        "SELECT n.node, s.user_id, COALESCE(u.alias, 'Guest'), s.last_seen FROM web_nodes n "
        "JOIN web_sessions s ON s.token_hash = n.token_hash "
        "LEFT JOIN users u ON u.id = s.user_id ORDER BY n.node",
        {}, [&](const Row& row) {
            nodes.push_back({static_cast<int>(row.Int(0)), row.Int(1), std::string(row.Text(2)),
                             now - row.Int(3)});
            return true;
        });
    if (!done) return done.error();
    return nodes;
}

// The bound is inclusive and is compared with the stored login as it stands, so loginFrom has to
// be written in the same format as the loginTime given to Login. A call without a logout has an
// empty one here, and the id settles the order of equal times.
base::Result<std::vector<CallRow>> Store::CallsSince(const std::string& loginFrom) {
    std::lock_guard lock(mutex_);
    std::vector<CallRow> calls;
    base::Result<void> done = connection_->Query(
        "SELECT c.user_id, COALESCE(u.alias, 'Guest'), c.node, c.login, COALESCE(c.logout, '') "
        "FROM calls c LEFT JOIN users u ON u.id = c.user_id WHERE c.login >= ?1 "
        "ORDER BY c.login, c.id",
        {loginFrom}, [&](const Row& row) {
            calls.push_back({row.Int(0), std::string(row.Text(1)), static_cast<int>(row.Int(2)),
                             std::string(row.Text(3)), std::string(row.Text(4))});
            return true;
        });
    if (!done) return done.error();
    return calls;
}

// The rows come through CallerFrom, so the list carries password hashes along with the names.
base::Result<std::vector<Caller>> Store::Callers() {
    std::lock_guard lock(mutex_);
    std::vector<Caller> callers;
    base::Result<void> done =
        connection_->Query(std::string(kCallerColumns) + "ORDER BY id", {}, [&](const Row& row) {
            callers.push_back(CallerFrom(row));
            return true;
        });
    if (!done) return done.error();
    return callers;
}

// Keeps the time as the text it is given, and takes node and parameters without checking them
// against a session.
base::Result<void> Store::AddError(const std::string& happened, int node,
                                   const std::string& parameters, const std::string& message) {
    std::lock_guard lock(mutex_);
    base::Result<int64_t> done = connection_->Execute(
        "INSERT INTO web_errors (happened, node, parameters, message) VALUES (?1, ?2, ?3, ?4)",
        {happened, int64_t{node}, parameters, message});
    if (!done) return done.error();
    return {};
}

// Newest first by id, not by the time text, so errors with the same time still come in the reverse
// order of their ids. Fewer rows than `count` is no error.
base::Result<std::vector<ErrorRow>> Store::LastErrors(int count) {
    std::lock_guard lock(mutex_);
    std::vector<ErrorRow> errors;
    base::Result<void> done = connection_->Query(
        "SELECT happened, node, parameters, message FROM web_errors ORDER BY id DESC LIMIT ?1",
        {int64_t{count}}, [&](const Row& row) {
            errors.push_back({std::string(row.Text(0)), static_cast<int>(row.Int(1)),
                              std::string(row.Text(2)), std::string(row.Text(3))});
            return true;
        });
    if (!done) return done.error();
    return errors;
}

}  // namespace kivweb
