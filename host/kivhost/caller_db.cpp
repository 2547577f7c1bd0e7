/*
 * Fills a caller's record from one row of the users table, found by the bound caller id. The row
 * callback copies the texts first and then checks the dates and numbers, and the first value that
 * does not fit sets the error text and ends the checks. That text and a found flag are shared
 * between the callback and the code after the query, which tells a failed query, an absent caller
 * and a refused value apart. The record is written in place, so after a failure it may be partly
 * filled.
 */
#include "host/kivhost/caller_db.h"

#include <cstdio>
#include <limits>

#include "boarddb/schema.h"

namespace {

// The columns in the order of the statement below.
enum Column {
    // These are zero-based positions in the result row, so kMiddle is 0 and kTitle is 1. A column
    // added to or moved in kSelect must change here at the same place, or every later field reads
    // its neighbour's value.
    kMiddle,
    kTitle,
    kCompany,
    kAddress1,
    kAddress2,
    kPostal,
    kCity,
    kState,
    kCountry,
    kTelHome,
    kTelWork,
    kTelBbs,
    kTelFax,
    kHandle,
    kPosition,
    kLocalNet,
    kNetId,
    kBirthDate,
    kFirstCall,
    kLastCall,
    kCalls,
    kUploadFiles,
    kDownloadFiles,
    kUploadBytes,
    kDownloadBytes,
    kDownloadLeftToday,
};

// The id is bound as ?1 and never becomes part of the SQL text.
constexpr const char* kSelect =
    "SELECT middle_name, title, company, address1, address2, postal, city, state, country, "
    "tel_home, tel_work, tel_bbs, tel_fax, alias, position, local_net, net_id, birth_date, "
    "first_call, last_call, calls, upload_files, download_files, upload_bytes, download_bytes, "
    "download_left_today FROM users WHERE id = ?1";

// The view need not be zero-terminated, so its length goes in as the precision. A text longer than
// the field is cut to N - 1 characters without an error: with N = 4, "ABCDE" is stored as "ABC".
template <size_t N>
void Copy(char (&field)[N], std::string_view text) {
    std::snprintf(field, N, "%.*s", static_cast<int>(text.size()), text.data());
}

}  // namespace

bool ReadCallerRecord(const std::string& target, int32_t id, AlHostCaller& caller,
                      std::string& error) {
    error.clear();
    auto db = boarddb::OpenBoard(target, boarddb::Missing::Fail);
    if (!db) {
        error = "the board database: " + db.error().message;
        return false;
    }
    bool found = false;
    // Returns false so that a check can set the error and report its failure in one return
    // statement.
    const auto fail = [&](const char* column, const std::string& value, const char* expected) {
        error = (*db)->Describe() + ": caller " + std::to_string(id) + ": " + column + "=" + value +
                ": " + expected;
        return false;
    };
    const auto asked = (*db)->Query(kSelect, {int64_t{id}}, [&](const boarddb::Row& row) {
        found = true;
        // The range is checked on the 64-bit value, before the cast to the field's own type could
        // change it.
        const auto number = [&](int column, const char* name, int64_t low, int64_t high,
                                auto& field) {
            const int64_t value = row.Int(column);
            if (value < low || value > high)
                return fail(name, std::to_string(value), "not a number in range");
            // With the upper limit of 65535, a count of 40000 passes and a signed 16-bit field
            // then holds -25536, the same bits as the unsigned count.
            field = static_cast<std::remove_reference_t<decltype(field)>>(value);
            return true;
        };
        // Dates as the caller file writes them, "YYYY-MM-DD"; empty: none.
        const auto date = [&](int column, const char* name, int32_t& field) {
            const std::string text(row.Text(column));
            // Cleared before the empty test, so a row without a date also replaces a date that was
            // in the record before.
            field = 0;
            if (text.empty()) return true;
            int year = 0, month = 0, day = 0;
            char tail = 0;
            // The trailing %c catches leftovers: "1990-05-01x" converts four items and is refused,
            // as is "1990-05", which converts two. Exactly three must be read.
            if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3 ||
                AlHostPackDate(year, month, day) == 0)
                return fail(name, text, "not a date (YYYY-MM-DD)");
            field = AlHostPackDate(year, month, day);
            return true;
        };
        constexpr int64_t kMin32 = std::numeric_limits<int32_t>::min();
        constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();
        caller.userId = id;
        Copy(caller.userMiddle, row.Text(kMiddle));
        Copy(caller.userTitle, row.Text(kTitle));
        Copy(caller.userCompany, row.Text(kCompany));
        Copy(caller.userAddress1, row.Text(kAddress1));
        Copy(caller.userAddress2, row.Text(kAddress2));
        Copy(caller.userPostal, row.Text(kPostal));
        Copy(caller.userCity, row.Text(kCity));
        Copy(caller.userState, row.Text(kState));
        Copy(caller.userCountry, row.Text(kCountry));
        Copy(caller.userTelHome, row.Text(kTelHome));
        Copy(caller.userTelWork, row.Text(kTelWork));
        Copy(caller.userTelBbs, row.Text(kTelBbs));
        Copy(caller.userTelFax, row.Text(kTelFax));
        Copy(caller.userHandle, row.Text(kHandle));
        Copy(caller.userPosition, row.Text(kPosition));
        Copy(caller.userLocalNet, row.Text(kLocalNet));
        Copy(caller.userNetId, row.Text(kNetId));
        // The file counts are 16-bit; 0 to 65535 reads as the unsigned count,
        // as in the caller file.
        (void)(date(kBirthDate, "birth_date", caller.userBirthDate) &&
               date(kFirstCall, "first_call", caller.userFirstCall) &&
               date(kLastCall, "last_call", caller.userLastCall) &&
               number(kCalls, "calls", -32768, 32767, caller.userCalls) &&
               number(kUploadFiles, "upload_files", -32768, 65535, caller.userUploadFiles) &&
               number(kDownloadFiles, "download_files", -32768, 65535, caller.userDownloadFiles) &&
               number(kUploadBytes, "upload_bytes", kMin32, kMax32, caller.userUploadBytes) &&
               number(kDownloadBytes, "download_bytes", kMin32, kMax32, caller.userDownloadBytes) &&
               number(kDownloadLeftToday, "download_left_today", kMin32, kMax32,
                      caller.userDownloadLeftToday));
        return false;
    });
    // A query that failed is reported before the found flag is looked at, since no row would then
    // have been seen for another reason.
    if (!asked) {
        error = "the board database: " + asked.error().message;
        return false;
    }
    if (!found) {
        error = (*db)->Describe() + " holds no caller " + std::to_string(id);
        return false;
    }
    // The error was cleared on entry, so it is empty here unless a value in the row was refused.
    return error.empty();
}
