/*
 * Turns gathered figures and users into the text of the two statistics files, and reads the ids of
 * the exclusion files. StatsFileText appends its sections to one string in a fixed order; each
 * section is a tag line followed by its records, and Line gives every line the same end.
 * UserListText grows as its caller feeds it, the count first and the users after. Texts of
 * callers, files and users pass through FieldText, whose limits the asserts below tie to the
 * readers' line sizes.
 */
#include "statistics/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/endian.h"
#include "common/stats.h"

namespace kivstats {
namespace {

// The longest text of each field. The lines they make, with every number at
// its longest (20 characters) and the line end, stay within the readers'
// lines; the asserts below add them up.
constexpr size_t kNameLength = 60;  // first name, blank, last name
constexpr size_t kHandleLength = 40;
constexpr size_t kCityLength = 40;
constexpr size_t kStateLength = 40;
constexpr size_t kFileNameLength = 80;
constexpr size_t kTitleLength = 60;
constexpr size_t kNamePartLength = 40;  // one name part of the user list
constexpr size_t kNumberLength = 20;
constexpr size_t kLoginColumns = 15;  // "HH:MM (n)" and blanks
constexpr size_t kRankColumns = 7;    // "  1.   "
constexpr size_t kLogoutLength = 5;   // "HH:MM" or "-"
constexpr size_t kLineEndLength = 2;

constexpr size_t kStatsLineLimit = kStatsLineSize - 1;
constexpr size_t kUserLineLimit = kUserListLineSize - 1;
// 15+60+1+40+1+40+1+5+1+20+2 = 186 characters. A longer limit or a new column must be entered here
// too, or a line could outgrow the reader's buffer unnoticed.
static_assert(kLoginColumns + kNameLength + 1 + kHandleLength + 1 + kCityLength + 1 +
                  kLogoutLength + 1 + kNumberLength + kLineEndLength <=
              kStatsLineLimit);
// The download and upload lists, 234 characters at most. The sum covers the top callers as well,
// whose lines lack the last tab and number and so stop at 213.
static_assert(kRankColumns + kNameLength + 1 + kHandleLength + 1 + kCityLength + 1 + kNumberLength +
                  1 + kStateLength + 1 + kNumberLength + kLineEndLength <=
              kStatsLineLimit);
static_assert(kFileNameLength + 1 + kTitleLength + 1 + kHandleLength + 1 + kNumberLength +
                  kLineEndLength <=
              kStatsLineLimit);
static_assert(kNumberLength + 1 + 2 * (kNamePartLength + 1) + kHandleLength + 1 + kCityLength + 1 +
                  kStateLength + kLineEndLength <=
              kUserLineLimit);

void Line(std::string& out, std::string_view text) {
    out += text;
    out += kLineEnd;
}

std::string Number(int64_t value) { return std::to_string(value); }

std::string Clock(const BoardTime& time) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", time.hour, time.minute);
    return text;
}

// A column of `width` characters: `text` cut or padded with blanks.
std::string Column(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// For a list the number is the count of records that follow; for the totals it is the figure
// itself.
void Header(std::string& out, const char* tag, int64_t number) {
    Line(out, std::string(tag) + " " + Number(number));
}

void TodaysCallers(std::string& out, const std::vector<TodaysCall>& calls) {
    Header(out, kTagTodaysCallers, static_cast<int64_t>(calls.size()));
    int number = 0;
    for (const TodaysCall& call : calls) {
        // The login column: the time, then the call's number of the day; the
        // readers take the text before the first blank.
        std::string line =
            Column(Clock(call.login) + " (" + std::to_string(++number) + ")", kLoginColumns);
        // No tab parts the login column from the name: the name begins right behind the 15
        // characters, so a short text such as "08:05 (12)" has to be padded.
        line += FieldText(call.name, kNameLength) + '\t';
        line += FieldText(call.handle, kHandleLength) + '\t';
        line += FieldText(call.city, kCityLength) + '\t';
        // Still on line: a text that is no time, which the screens show as
        // on line; the readers need the tab after it.
        line += (call.logout ? Clock(*call.logout) : std::string("-")) + '\t';
        line += Number(call.minutes);
        Line(out, line);
    }
}

// Rank 1 gives "  1." and is padded to seven characters; "32767." still fits with one blank to
// spare.
std::string Rank(size_t rank) {
    char text[32];
    std::snprintf(text, sizeof text, "%3zu.", rank);
    return Column(text, kRankColumns);
}

// "<top callers>": name, handle, city, calls, state.
void TopCallers(std::string& out, const std::vector<RankedCaller>& callers) {
    Header(out, kTagTopCallers, static_cast<int64_t>(callers.size()));
    for (size_t i = 0; i < callers.size(); ++i) {
        const RankedCaller& caller = callers[i];
        Line(out, Rank(i + 1) + FieldText(caller.name, kNameLength) + '\t' +
                      FieldText(caller.handle, kHandleLength) + '\t' +
                      FieldText(caller.city, kCityLength) + '\t' + Number(caller.figure) + '\t' +
                      FieldText(caller.state, kStateLength));
    }
}

// "<top dl>" and "<top ul>": name, handle, city, bytes, state, files.
void TopTransfers(std::string& out, const char* tag, const std::vector<RankedCaller>& callers) {
    Header(out, tag, static_cast<int64_t>(callers.size()));
    for (size_t i = 0; i < callers.size(); ++i) {
        const RankedCaller& caller = callers[i];
        Line(out, Rank(i + 1) + FieldText(caller.name, kNameLength) + '\t' +
                      FieldText(caller.handle, kHandleLength) + '\t' +
                      FieldText(caller.city, kCityLength) + '\t' + Number(caller.figure) + '\t' +
                      FieldText(caller.state, kStateLength) + '\t' + Number(caller.files));
    }
}

// "<topfiles total>" and "<topufiles total>": file name, title, uploader's
// handle, downloads; no rank column.
void TopFiles(std::string& out, const char* tag, const std::vector<RankedFile>& files) {
    Header(out, tag, static_cast<int64_t>(files.size()));
    for (const RankedFile& file : files) {
        Line(out, FieldText(file.name, kFileNameLength) + '\t' +
                      FieldText(file.title, kTitleLength) + '\t' +
                      FieldText(file.uploaderHandle, kHandleLength) + '\t' +
                      Number(file.downloads));
    }
}

// One line per value under a bare tag. No count is written, so a reader has to know N for each
// tag, and zeros are written too because a value is known by its position.
template <size_t N>
void Values(std::string& out, const char* tag, const std::array<int64_t, N>& values) {
    Line(out, tag);
    for (int64_t value : values) Line(out, Number(value));
}

}  // namespace

// Cuts first and then swaps byte for byte, so the result is never longer than `limit`. "Smith, Jr"
// stays as it is in the statistics file and becomes "Smith  Jr" in the user list.
std::string FieldText(std::string_view text, size_t limit, bool userList) {
    std::string field(text.substr(0, limit));
    for (char& c : field) {
        // As plain char a byte from 0x80 up can be negative and would pass for a control
        // character; the cast keeps accented letters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127 || (userList && c == ',')) c = ' ';
    }
    return field;
}

std::string StatsFileText(const BoardFigures& figures, const BoardTime& made) {
    std::string out;
    char made_text[64];
    std::snprintf(made_text, sizeof made_text, "Kiv Pro statistics, made %04d-%02d-%02d %02d:%02d",
                  made.year, made.month, made.day, made.hour, made.minute);
    Line(out, made_text);
    TodaysCallers(out, figures.todaysCallers);
    TopCallers(out, figures.topCallers);
    TopTransfers(out, kTagTopDl, figures.topDownloaders);
    TopTransfers(out, kTagTopUl, figures.topUploaders);
    TopFiles(out, kTagTopFiles, figures.topFiles);
    TopFiles(out, kTagTopUploadFiles, figures.topUploadedFiles);
    Values(out, kTagBbsGrow, figures.newUsers);
    Values(out, kTagCallsTotal, figures.callsInWindow);
    Values(out, kTagCallsToday, figures.callsToday);
    Header(out, kTagTotalCalls, figures.totalCalls);
    Header(out, kTagTotalFiles, figures.totalFiles);
    Header(out, kTagTotalDls, figures.totalDownloads);
    return out;
}

// Appends just as Add does, so it must be called once and before the first user for the count to
// head the file.
void UserListText::Count(int64_t count) { Line(text_, Number(count)); }

// The last name goes before the first. One comma left in a text would push every field behind it
// along by one.
void UserListText::Add(const ListedUser& user) {
    Line(text_, Number(user.id) + ',' + FieldText(user.lastName, kNamePartLength, true) + ',' +
                    FieldText(user.firstName, kNamePartLength, true) + ',' +
                    FieldText(user.handle, kHandleLength, true) + ',' +
                    FieldText(user.city, kCityLength, true) + ',' +
                    FieldText(user.state, kStateLength, true));
}

base::Result<std::vector<int32_t>> ReadExclusionFile(const std::filesystem::path& path) {
    std::error_code ec;
    // Tested before the open, so that a file that is not there gives an empty list and not the
    // error below.
    if (!std::filesystem::exists(path, ec)) return std::vector<int32_t>{};
    std::ifstream in(path, std::ios::binary);
    if (!in) return base::MakeError("cannot read " + path.string() + ": " + std::strerror(errno));
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return base::MakeError("cannot read " + path.string());
    std::vector<int32_t> ids;
    // The bound keeps each read inside the bytes: 10 bytes give the ids at 0 and 4 and leave the
    // last two. Ids keep their file order, duplicates included.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        ids.push_back(base::ReadLE32Signed(&bytes[at]));
    return ids;
}

}  // namespace kivstats
