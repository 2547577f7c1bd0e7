// What kivstats computes from the board database: the figures of the two
// statistics files, before they are laid out as text (statistics/files.h).
//
// Every figure leaves out the excluded callers (excluded.kvb) and files
// (fxcluded.kvb) as if they were not on the board: their calls, transfers
// and joining count nowhere, and they stand in no list.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "boarddb/connection.h"

namespace kivstats {

// A moment of the board's local wall clock.
struct BoardTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    // "YYYY-MM-DD HH:MM:SS", as the call log keeps times.
    std::string Text() const;
    // Midnight at the start of the day `days` days after this one's (negative:
    // before).
    BoardTime DayStart(int days = 0) const;
    // Parses "YYYY-MM-DD HH:MM[:SS]" (a date alone is its midnight).
    static std::optional<BoardTime> Parse(const std::string& text);
    // Minutes from `earlier` to this moment.
    int64_t MinutesSince(const BoardTime& earlier) const;
};

struct GatherOptions {
    BoardTime now;
    int usageDays = 31;     // the window of "<calls total>", today included
    bool fileStats = true;  // false: the two file lists stay empty
    int top = 10;           // the length of each top list
    std::vector<int32_t> excludedUsers;
    std::vector<int32_t> excludedFiles;
};

// One of today's calls.
struct TodaysCall {
    BoardTime login;
    std::optional<BoardTime> logout;  // none: still on line at `now`
    std::string name, handle, city;
    int64_t minutes = 0;  // on line so far, or until the logout
};

// One caller of a top list: the figure it is ranked by and, for the
// transfer lists, the number of files.
struct RankedCaller {
    std::string name, handle, city, state;
    int64_t figure = 0;
    int64_t files = 0;
};

struct RankedFile {
    std::string name, title, uploaderHandle;
    int64_t downloads = 0;
};

struct BoardFigures {
    // Last December, then January to December of `now`'s year.
    std::array<int64_t, 13> newUsers{};
    std::array<int64_t, 24> callsInWindow{};  // by the hour of login
    std::array<int64_t, 24> callsToday{};
    int64_t totalCalls = 0;                 // the callers' call counts added up
    int64_t totalFiles = 0;                 // files on the board
    int64_t totalDownloads = 0;             // the callers' download counts added up
    std::vector<TodaysCall> todaysCallers;  // oldest first
    std::vector<RankedCaller> topCallers, topDownloaders, topUploaders;
    std::vector<RankedFile> topFiles, topUploadedFiles;
};

// One line of the user list.
struct ListedUser {
    int64_t id = 0;
    std::string lastName, firstName, handle, city, state;
};

// Where the user list goes while it is read: it can be long, so it is
// handed on line by line and never held whole. `count` comes first.
struct UserListSink {
    std::function<void(int64_t count)> count;
    std::function<void(const ListedUser&)> user;
};

// Asks the database everything in one read transaction, so that the
// figures agree with each other while the host goes on writing. The user
// list (callers in id order, the order they joined in) goes to `users`.
base::Result<BoardFigures> GatherFigures(boarddb::Connection& db, const GatherOptions& options,
                                         const UserListSink& users);

}  // namespace kivstats
