/*
 * Computes the board's figures with SQL queries run one after another inside a single read
 * transaction. The excluded ids go into temporary tables first, since the later queries name those
 * tables and would fail without them. Each query then fills its part of one shared result through
 * a row callback, and the first error ends the gathering. The user list runs last and goes row by
 * row to the caller's sink. Times are bound and compared as fixed-width text, which BoardTime
 * produces and parses.
 */
#include "statistics/figures.h"

#include <chrono>
#include <cstdio>
#include <set>

namespace kivstats {
namespace {

using boarddb::Row;
using boarddb::Values;

// Turns the date part into a day count, so that day arithmetic and differences cross months and
// leap years correctly; the time of day is ignored. The month must lie within 1 to 12, or the
// calendar conversion has no specified result.
std::chrono::sys_days DaysOf(const BoardTime& time) {
    return std::chrono::sys_days(std::chrono::year(time.year) /
                                 std::chrono::month(static_cast<unsigned>(time.month)) /
                                 std::chrono::day(static_cast<unsigned>(time.day)));
}

// The displayed name of a caller: first name, one blank, last name (either
// alone when the other is empty).
std::string CallerName(std::string_view first, std::string_view last) {
    std::string name(first);
    if (!first.empty() && !last.empty()) name += ' ';
    name += last;
    return name;
}

// The log's times are texts; one that is not a time (a hand-made row)
// counts as midnight of the day it names, or of 1970.
BoardTime TimeOf(std::string_view text) {
    return BoardTime::Parse(std::string(text)).value_or(BoardTime{});
}

// The excluded ids as temporary tables of this connection, which every
// query below leaves out with NOT IN: the lists are the sysop's and may be
// of any length, and no id ever becomes part of a statement's text.
base::Result<void> LoadExclusions(boarddb::Connection& db, const GatherOptions& options) {
    struct List {
        const char* table;
        const std::vector<int32_t>* ids;
    };
    for (const List& list : {List{"kiv_excluded_users", &options.excludedUsers},
                             List{"kiv_excluded_files", &options.excludedFiles}}) {
        // The table name is joined into the statements because a name cannot be a bound parameter.
        // It comes from the two literals above, while the ids are bound.
        const std::string table = list.table;
        if (base::Result<void> made = db.ExecuteScript("CREATE TEMPORARY TABLE IF NOT EXISTS " +
                                                       table + " (id BIGINT PRIMARY KEY)");
            !made) {
            return made;
        }
        // A temporary table lives as long as its connection, so a second gathering on the same
        // connection finds the first one's ids still there. Emptying it makes this run's lists the
        // ones that count.
        if (base::Result<int64_t> cleared = db.Execute("DELETE FROM " + table); !cleared)
            return cleared.error();
        // fxcluded.kvb may name an id more than once.
        const std::set<int32_t> ids(list.ids->begin(), list.ids->end());
        // The set has dropped repeats: a second insert of the same id would break the primary key
        // and fail the whole gathering.
        for (int32_t id : ids) {
            if (base::Result<int64_t> added =
                    db.Execute("INSERT INTO " + table + " (id) VALUES (?1)", {int64_t{id}});
                !added) {
                return added.error();
            }
        }
    }
    return {};
}

// Both fragments begin with a blank and go straight after a column name, as in "user_id" or
// "f.id". The column has to hold a caller's id for the first and a file's id for the second.
constexpr const char* kCallerIncluded = " NOT IN (SELECT id FROM kiv_excluded_users)";
constexpr const char* kFileIncluded = " NOT IN (SELECT id FROM kiv_excluded_files)";

// Calls by the hour of their login, between two times.
base::Result<void> CallsByHour(boarddb::Connection& db, const BoardTime& from,
                               const BoardTime& until, std::array<int64_t, 24>& hours) {
    // Both ends of the range are included. In "2024-03-05 07:04:09" the two characters from
    // position 12 are "07", so that call counts under hour 7. The text comparison matches time
    // order because the fields are zero-padded and run from year to second.
    const std::string sql =
        std::string(
            "SELECT CAST(substr(login, 12, 2) AS INTEGER) AS hour, count(*) FROM calls "
            "WHERE login >= ?1 AND login <= ?2 AND user_id") +
        kCallerIncluded + " GROUP BY CAST(substr(login, 12, 2) AS INTEGER)";
    return db.Query(sql, {from.Text(), until.Text()}, [&](const Row& row) {
        const int64_t hour = row.Int(0);
        // The hour comes from stored text and is used as an array index, so a value outside 0 to
        // 23 is passed over. Hours without calls yield no row and keep their 0.
        if (hour >= 0 && hour < 24) hours[static_cast<size_t>(hour)] += row.Int(1);
        return true;
    });
}

base::Result<void> TodaysCallers(boarddb::Connection& db, const GatherOptions& options,
                                 BoardFigures& figures) {
    // A call belongs to today by its login: one that began before midnight is left out even if it
    // is still going on. The outer join keeps a call whose caller has no row in users, and the
    // call id settles the order of equal logins.
    const std::string sql =
        std::string(
            "SELECT c.login, c.logout, u.first_name, u.last_name, u.alias, u.city "
            "FROM calls c LEFT JOIN users u ON u.id = c.user_id "
            "WHERE c.login >= ?1 AND c.login <= ?2 AND c.user_id") +
        kCallerIncluded + " ORDER BY c.login, c.id";
    const std::string now = options.now.Text();
    return db.Query(sql, {options.now.DayStart().Text(), now}, [&](const Row& row) {
        TodaysCall call;
        call.login = TimeOf(row.Text(0));
        // A logout after `now` has not happened yet as far as these figures go.
        if (!row.IsNull(1) && std::string(row.Text(1)) <= now) call.logout = TimeOf(row.Text(1));
        call.name = CallerName(row.Text(2), row.Text(3));
        call.handle = row.Text(4);
        call.city = row.Text(5);
        // A call without a logout up to now is measured to now. Seconds are dropped on both sides:
        // a login at 10:00:50 seen at 10:02:10 gives 2 minutes.
        call.minutes = (call.logout ? *call.logout : options.now).MinutesSince(call.login);
        figures.todaysCallers.push_back(std::move(call));
        return true;
    });
}

base::Result<void> NewUsers(boarddb::Connection& db, const GatherOptions& options,
                            BoardFigures& figures) {
    // The range starts at the December before this year, which fills the slot ahead of January.
    const BoardTime lastDecember{options.now.year - 1, 12, 1};
    const std::string sql = std::string(
                                "SELECT substr(joined, 1, 7), count(*) FROM new_users "
                                "WHERE joined >= ?1 AND joined <= ?2 AND user_id") +
                            kCallerIncluded + " GROUP BY substr(joined, 1, 7)";
    return db.Query(sql, {lastDecember.Text(), options.now.Text()}, [&](const Row& row) {
        // The group key is a bare "YYYY-MM"; adding a day makes it a date that Parse accepts. A
        // key that still does not parse is skipped without ending the query.
        const std::optional<BoardTime> month = BoardTime::Parse(std::string(row.Text(0)) + "-01");
        if (!month) return true;
        // Slot 0 is last December and slots 1 to 12 are this year's months. With now in May 2024,
        // "2023-12" adds to slot 0 and "2024-03" to slot 3.
        if (month->year == options.now.year - 1 && month->month == 12) {
            figures.newUsers[0] += row.Int(1);
        } else if (month->year == options.now.year) {
            figures.newUsers[static_cast<size_t>(month->month)] += row.Int(1);
        }
        return true;
    });
}

// A top list of callers. Ties: of callers with the same figure the one with
// the lower id, who joined the board first, ranks higher; callers whose
// figure is 0 are in no top list.
base::Result<void> TopCallers(boarddb::Connection& db, const GatherOptions& options,
                              const char* figure, const char* files,
                              std::vector<RankedCaller>& list) {
    // The two column texts become part of the statement, so they must be literals from the code,
    // never data. The second may be a constant: the list by calls passes "0", which leaves its
    // file count at 0.
    const std::string sql = std::string("SELECT first_name, last_name, alias, city, state, ") +
                            figure + ", " + files + " FROM users WHERE " + figure + " > 0 AND id" +
                            kCallerIncluded + " ORDER BY " + figure + " DESC, id ASC LIMIT ?1";
    return db.Query(sql, {int64_t{options.top}}, [&](const Row& row) {
        list.push_back(RankedCaller{CallerName(row.Text(0), row.Text(1)), std::string(row.Text(2)),
                                    std::string(row.Text(3)), std::string(row.Text(4)), row.Int(5),
                                    row.Int(6)});
        return true;
    });
}

// A top list of files, by the downloads in the transfer log. Ties: of files
// with as many downloads the one with the lower id, on the board longer,
// ranks higher. `uploadedOnly`: only files that a caller uploaded (an
// upload in the log). The uploader's handle stays empty for an excluded
// caller.
base::Result<void> TopFiles(boarddb::Connection& db, const GatherOptions& options,
                            bool uploadedOnly, std::vector<RankedFile>& list) {
    // The inner query counts downloads per library and file name, without those made by excluded
    // callers. Joining that to files drops log entries whose file is no longer listed, and a file
    // without a counted download does not appear. An excluded uploader loses the handle here, but
    // the file itself stays in the list.
    std::string sql =
        std::string("SELECT f.name, f.description, CASE WHEN f.uploader_id") + kCallerIncluded +
        " THEN u.alias ELSE '' END, d.downloads FROM (SELECT library_id, file_name, count(*) AS "
        "downloads FROM transfers WHERE direction = 'down' AND user_id" +
        kCallerIncluded +
        " GROUP BY library_id, file_name) d "
        "JOIN files f ON f.library_id = d.library_id AND f.name = d.file_name "
        "LEFT JOIN users u ON u.id = f.uploader_id WHERE f.id" +
        kFileIncluded;
    // The upload must come from a caller who is not excluded. A file whose logged uploads were all
    // made by excluded callers is therefore missing here, though it can still stand in the general
    // list.
    if (uploadedOnly) {
        sql += std::string(
                   " AND EXISTS (SELECT 1 FROM transfers t WHERE t.direction = 'up' AND "
                   "t.library_id = f.library_id AND t.file_name = f.name AND t.user_id") +
               kCallerIncluded + ")";
    }
    sql += " ORDER BY d.downloads DESC, f.id ASC LIMIT ?1";
    return db.Query(sql, {int64_t{options.top}}, [&](const Row& row) {
        RankedFile file{std::string(row.Text(0)), std::string(row.Text(1)),
                        std::string(row.Text(2)), row.Int(3)};
        // Grail's mark of a file without a description.
        if (file.title.starts_with("???")) file.title.clear();
        list.push_back(std::move(file));
        return true;
    });
}

base::Result<void> Totals(boarddb::Connection& db, BoardFigures& figures) {
    // The sum over no rows is NULL, so COALESCE turns it into 0 when no caller is left. The
    // downloads come from the callers' own counters, not from the transfer log that ranks the
    // files, so the two need not agree.
    base::Result<void> callers = db.Query(
        std::string("SELECT COALESCE(sum(calls), 0), COALESCE(sum(download_files), 0) FROM users "
                    "WHERE id") +
            kCallerIncluded,
        {}, [&](const Row& row) {
            figures.totalCalls = row.Int(0);
            figures.totalDownloads = row.Int(1);
            return false;
        });
    if (!callers) return callers;
    base::Result<int64_t> files =
        boarddb::QueryInt(db, std::string("SELECT count(*) FROM files WHERE id") + kFileIncluded);
    if (!files) return files.error();
    figures.totalFiles = *files;
    return {};
}

base::Result<void> UserList(boarddb::Connection& db, const UserListSink& sink) {
    // The count uses the same condition as the list below and the same transaction, so the number
    // announced matches the rows that follow. A sink may leave either function empty, and that
    // part is then skipped.
    base::Result<int64_t> count =
        boarddb::QueryInt(db, std::string("SELECT count(*) FROM users WHERE id") + kCallerIncluded);
    if (!count) return count.error();
    if (sink.count) sink.count(*count);
    return db.Query(
        std::string("SELECT id, last_name, first_name, alias, city, state FROM users "
                    "WHERE id") +
            kCallerIncluded + " ORDER BY id",
        {}, [&](const Row& row) {
            if (sink.user) {
                // The columns are selected in the order of ListedUser's fields, last name before
                // first name, unlike in the other queries. Changing one order without the other
                // would swap names silently.
                sink.user(ListedUser{row.Int(0), std::string(row.Text(1)), std::string(row.Text(2)),
                                     std::string(row.Text(3)), std::string(row.Text(4)),
                                     std::string(row.Text(5))});
            }
            return true;
        });
}

}  // namespace

// The zero padding is needed by the queries, which compare these texts: without it "9:00" would
// sort after "10:00".
std::string BoardTime::Text() const {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                  minute, second);
    return text;
}

BoardTime BoardTime::DayStart(int days) const {
    // The shift is made on the day count, so 2024-03-01 with -1 gives 2024-02-29. The time fields
    // of the result keep their default of 0.
    const std::chrono::year_month_day date(DaysOf(*this) + std::chrono::days(days));
    return BoardTime{static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                     static_cast<int>(unsigned(date.day()))};
}

std::optional<BoardTime> BoardTime::Parse(const std::string& text) {
    BoardTime time;
    char tail = 0;
    // The number of fields read tells the form: 3 is a date, 5 a time without seconds, 6 a full
    // time. An hour without minutes gives 4, and anything directly after the seconds fills the
    // tail and gives 7; both are refused.
    const int read = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &time.year, &time.month,
                                 &time.day, &time.hour, &time.minute, &time.second, &tail);
    if (read != 3 && read != 5 && read != 6) return std::nullopt;
    if (read == 3) time.hour = time.minute = time.second = 0;
    if (read == 5) time.second = 0;
    // The field widths let through dates such as 2023-02-29, so the calendar check has to refuse
    // them.
    const std::chrono::year_month_day date(std::chrono::year(time.year),
                                           std::chrono::month(static_cast<unsigned>(time.month)),
                                           std::chrono::day(static_cast<unsigned>(time.day)));
    if (!date.ok() || time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 ||
        time.second < 0 || time.second > 59) {
        return std::nullopt;
    }
    return time;
}

int64_t BoardTime::MinutesSince(const BoardTime& earlier) const {
    const auto minutesOf = [](const BoardTime& t) {
        // Each moment becomes whole minutes since 1970, at 1440 a day, so a call across midnight
        // comes out right: 23:50 to 00:10 is 20. The result is negative when the other moment is
        // the later one.
        return static_cast<int64_t>(DaysOf(t).time_since_epoch().count()) * 1440 + t.hour * 60 +
               t.minute;
    };
    return minutesOf(*this) - minutesOf(earlier);
}

base::Result<BoardFigures> GatherFigures(boarddb::Connection& db, const GatherOptions& options,
                                         const UserListSink& users) {
    BoardFigures figures;
    base::Result<void> gathered =
        boarddb::InTransaction(db, boarddb::Connection::Intent::Read, [&]() -> base::Result<void> {
            if (auto done = LoadExclusions(db, options); !done) return done;
            // Today is one of the window's days: 31 days start at midnight 30 days ago. Values
            // below 1 count as 1, which leaves today alone.
            const BoardTime windowStart = options.now.DayStart(1 - std::max(options.usageDays, 1));
            if (auto done = CallsByHour(db, windowStart, options.now, figures.callsInWindow); !done)
                return done;
            if (auto done =
                    CallsByHour(db, options.now.DayStart(), options.now, figures.callsToday);
                !done)
                return done;
            if (auto done = TodaysCallers(db, options, figures); !done) return done;
            if (auto done = NewUsers(db, options, figures); !done) return done;
            if (auto done = Totals(db, figures); !done) return done;
            if (auto done = TopCallers(db, options, "calls", "0", figures.topCallers); !done)
                return done;
            if (auto done = TopCallers(db, options, "download_bytes", "download_files",
                                       figures.topDownloaders);
                !done)
                return done;
            if (auto done =
                    TopCallers(db, options, "upload_bytes", "upload_files", figures.topUploaders);
                !done)
                return done;
            if (options.fileStats) {
                if (auto done = TopFiles(db, options, false, figures.topFiles); !done) return done;
                if (auto done = TopFiles(db, options, true, figures.topUploadedFiles); !done)
                    return done;
            }
            // Coming last, the list sends nothing to the sink unless every figure before it was
            // gathered. If this query itself fails midway, the sink may already hold the count and
            // some callers, so the caller must look at the result before using them.
            return UserList(db, users);
        });
    if (!gathered) return gathered.error();
    return figures;
}

}  // namespace kivstats
