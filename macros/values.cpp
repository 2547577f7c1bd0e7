// Values of the value tokens: the caller's record and the board from the
// host, the clock, the settings file and the statistics files.
//
// Each value is formatted into the engine's 300-byte buffer, which starts
// empty; an empty buffer appends nothing. Nothing is cached here: every call
// asks the host, the clock or the files again (an engine may repeat within a
// run the values FixedForRun names).
#include "macros/values.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

#include "common/datetime.h"
#include "common/stats.h"
#include "platform/clock.h"
#include "plugin/alchemw.h"
#include "settings/settings.h"

namespace {

constexpr const char* kBirthdayFlag = "isbirthday";
constexpr const char* kNotApplicable = "n/a";
constexpr int kMinutesPerHour = 60;
constexpr int kMinutesPerDay = 24 * kMinutesPerHour;
constexpr int kYearBase = 1900;  // TODAY.YY counts from it: 96 in 1996, 103 in 2003

// Values are copied and numbers printed without stdio: a text template may
// hold tens of thousands of value macros, and the formatting would cost more
// than all the rest. The results are those of "%s", "%d", "%ld" and "%u".
void CopyValue(ValueBuffer& value, const char* text) {
    if (text == nullptr) text = "";
    const size_t length = strnlen(text, sizeof value - 1);
    std::memmove(value, text, length);
    value[length] = '\0';
}

void PrintNumber(ValueBuffer& value, long number) {
    const std::to_chars_result printed = std::to_chars(value, value + sizeof value - 1, number);
    *printed.ptr = '\0';
}

// "%d": a signed 16-bit number.
void PrintShort(ValueBuffer& value, int16_t number) { PrintNumber(value, number); }

// "%ld": a signed 32-bit number.
void PrintLong(ValueBuffer& value, int32_t number) { PrintNumber(value, number); }

// The name-table entry as stored, or converted where it stands (TextCase).
void TableName(const MacroSource& run, char* entry, TextCase conversion, ValueBuffer& value) {
    if (conversion == TextCase::kLower) run.lowerCase(entry);
    if (conversion == TextCase::kUpper) run.upperCase(entry);
    CopyValue(value, entry);
}

struct CalendarDate {
    int16_t year = 0;
    int16_t month = 0;
    int16_t day = 0;
};

CalendarDate Unpacked(uint32_t handle, int32_t dateValue) {
    CalendarDate date;
    UnpackDate(handle, dateValue, &date.year, &date.month, &date.day);
    return date;
}

// "<bbs grow>": count 0 is last December, counts 1 to 12 January to December.
struct NewUsers {
    int16_t count[kGrowthValueCount];

    // The largest of the twelve months, starting from -1 and replaced only by
    // a strictly larger figure, so the earliest month wins a tie. Month 0:
    // no month reached 0 or more.
    int16_t max = -1;
    int maxMonth = 0;
};

std::optional<NewUsers> ReadNewUsers(const MacroSource& run) {
    NewUsers users;
    if (!ReadSectionValues(kTagBbsGrow, users.count, kGrowthValueCount, run.statsFileName,
                           run.stats))
        return std::nullopt;
    for (int month = 1; month <= 12; ++month) {
        if (users.count[month] > users.max) {
            users.max = users.count[month];
            users.maxMonth = month;
        }
    }
    return users;
}

// A figure of "<bbs grow>"; a missing file or section stops the record.
template <typename Figure>
ValueResult NewUsersFigure(const MacroSource& run, Figure figure) {
    const std::optional<NewUsers> users = ReadNewUsers(run);
    if (!users) return ValueResult::kStopRecord;
    figure(*users);
    return ValueResult::kAppend;
}

template <typename Number>
void PrintIfRead(const std::optional<Number>& number, ValueBuffer& value) {
    if (!number) return;
    if constexpr (sizeof(Number) == sizeof(int16_t))
        PrintShort(value, *number);
    else
        PrintLong(value, *number);
}

}  // namespace

ValueResult MacroValue(const ValueSource& source, const MacroSource& run, ValueBuffer& value) {
    value[0] = '\0';
    return source.read(source, run, value);
}

bool FixedForRun(const ValueSource& source) {
    using namespace values;
    static constexpr ValueReader kFixed[] = {
        &CopiedText,    &PaddedText, &KeptText,    &Figure16,    &Figure32,  &Count16,
        &LeftToday,     &Date,       &PageTime,    &TodayText,   &NowText,   &WeekdayNumber,
        &YearSince1900, &Year,       &BytePercent, &FilePercent, &ByteRatio, &FileRatio,
    };
    for (const ValueReader read : kFixed) {
        if (source.read == read) return true;
    }
    return false;
}

namespace values {

ValueResult Nothing(const ValueSource&, const MacroSource&, ValueBuffer&) {
    return ValueResult::kAppend;
}

// The board's and the caller's texts.

ValueResult CopiedText(const ValueSource& source, const MacroSource& run, ValueBuffer& value) {
    source.copy(run.hostHandle, value, sizeof value);
    return ValueResult::kAppend;
}

// The caller's texts that the host copies into a buffer: an empty one becomes
// one blank ...
ValueResult PaddedText(const ValueSource& source, const MacroSource& run, ValueBuffer& value) {
    source.copy(run.hostHandle, value, sizeof value);
    if (value[0] == '\0') CopyValue(value, " ");
    return ValueResult::kAppend;
}

// ... and those the host keeps stay as they are, empty or not.
ValueResult KeptText(const ValueSource& source, const MacroSource& run, ValueBuffer& value) {
    CopyValue(value, source.text(run.hostHandle));
    return ValueResult::kAppend;
}

// The caller's figures and dates.

ValueResult Figure16(const ValueSource& source, const MacroSource& run, ValueBuffer& value) {
    PrintShort(value, source.figure16(run.hostHandle));
    return ValueResult::kAppend;
}

ValueResult Figure32(const ValueSource& source, const MacroSource& run, ValueBuffer& value) {
    PrintLong(value, source.figure32(run.hostHandle));
    return ValueResult::kAppend;
}

// The host gives the file counts as unsigned 16-bit counts, so a count above
// 32767 shows as itself, not as a negative number.
ValueResult Count16(const ValueSource& source, const MacroSource& run, ValueBuffer& value) {
    PrintNumber(value, static_cast<uint16_t>(source.figure16(run.hostHandle)));
    return ValueResult::kAppend;
}

ValueResult LeftToday(const ValueSource&, const MacroSource& run, ValueBuffer& value) {
    const int32_t left = UserDownloadLeftToday(run.hostHandle);
    if (left < 0)
        CopyValue(value, kNotApplicable);
    else
        PrintLong(value, left);
    return ValueResult::kAppend;
}

ValueResult Date(const ValueSource& source, const MacroSource& run, ValueBuffer& value) {
    const CalendarDate date = Unpacked(run.hostHandle, source.figure32(run.hostHandle));
    CopyValue(value, FormatDate(date.year, date.month, date.day, *run.dateTime));
    return ValueResult::kAppend;
}

// Paging hours come as minutes after midnight; a figure outside the day is
// taken into it, so the minute is never negative.
ValueResult PageTime(const ValueSource& source, const MacroSource& run, ValueBuffer& value) {
    const int16_t minutes = source.figure16(run.hostHandle);
    const int m = ((minutes % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
    CopyValue(value, FormatTime(m / kMinutesPerHour, m % kMinutesPerHour, *run.dateTime));
    return ValueResult::kAppend;
}

// The flag is set on the caller's birthday: the month and day of the birth
// date are today's. The year is not compared, or the flag would be set only
// for a caller born today. The value stays empty.
ValueResult BirthdayFlag(const ValueSource&, const MacroSource& run, ValueBuffer&) {
    const uint32_t handle = run.hostHandle;
    const CalendarDate birth = Unpacked(handle, UserBirthDate(handle));
    const win::LocalTime& today = run.now;
    if (birth.month == today.month && birth.day == today.day)
        SetScreenFlag(handle, kBirthdayFlag);
    else
        ClearScreenFlag(handle, kBirthdayFlag);
    return ValueResult::kAppend;
}

// The statistics files and the settings file.

ValueResult TotalCalls(const ValueSource&, const MacroSource& run, ValueBuffer& value) {
    PrintIfRead(ReadTotalCalls(run.statsFileName, run.stats), value);
    return ValueResult::kAppend;
}

ValueResult TotalUsers(const ValueSource&, const MacroSource& run, ValueBuffer& value) {
    PrintIfRead(ReadTotalUsers(run.userListFileName, run.stats), value);
    return ValueResult::kAppend;
}

ValueResult SectionNumber(const ValueSource& source, const MacroSource& run, ValueBuffer& value) {
    PrintIfRead(ReadHeaderValue(source.sectionTag, run.statsFileName, run.stats), value);
    return ValueResult::kAppend;
}

// Read anew at every expansion: the statistics program rewrites it.
ValueResult DateOfStats(const ValueSource&, const MacroSource&, ValueBuffer& value) {
    settings::Read(settings::plugins::kDateOfStats, value, sizeof value);
    return ValueResult::kAppend;
}

// Today.

ValueResult TodayText(const ValueSource&, const MacroSource& run, ValueBuffer& value) {
    CopyValue(value, FormatDate(run.now.year, run.now.month, run.now.day, *run.dateTime));
    return ValueResult::kAppend;
}

ValueResult NowText(const ValueSource&, const MacroSource& run, ValueBuffer& value) {
    CopyValue(value, FormatTime(run.now.hour, run.now.minute, *run.dateTime));
    return ValueResult::kAppend;
}

ValueResult MonthName(const ValueSource& source, const MacroSource& run, ValueBuffer& value) {
    TableName(run, run.names->monthLong[run.now.month - 1], source.textCase, value);
    return ValueResult::kAppend;
}

ValueResult WeekdayName(const ValueSource& source, const MacroSource& run, ValueBuffer& value) {
    TableName(run, run.names->weekdayName[run.now.dayOfWeek], source.textCase, value);
    return ValueResult::kAppend;
}

// The weekday's number (0 Sunday), not the day of the month.
ValueResult WeekdayNumber(const ValueSource&, const MacroSource& run, ValueBuffer& value) {
    PrintShort(value, static_cast<int16_t>(run.now.dayOfWeek));
    return ValueResult::kAppend;
}

ValueResult YearSince1900(const ValueSource&, const MacroSource& run, ValueBuffer& value) {
    PrintShort(value, static_cast<int16_t>(run.now.year - kYearBase));
    return ValueResult::kAppend;
}

ValueResult Year(const ValueSource&, const MacroSource& run, ValueBuffer& value) {
    PrintShort(value, static_cast<int16_t>(run.now.year));
    return ValueResult::kAppend;
}

// New users per month.

ValueResult NewUsersOfMonth(const ValueSource& source, const MacroSource& run, ValueBuffer& value) {
    return NewUsersFigure(
        run, [&](const NewUsers& users) { PrintShort(value, users.count[source.month]); });
}

ValueResult NewUsersNow(const ValueSource&, const MacroSource& run, ValueBuffer& value) {
    return NewUsersFigure(
        run, [&](const NewUsers& users) { PrintShort(value, users.count[run.now.month]); });
}

ValueResult NewUsersPrevious(const ValueSource&, const MacroSource& run, ValueBuffer& value) {
    return NewUsersFigure(
        run, [&](const NewUsers& users) { PrintShort(value, users.count[run.now.month - 1]); });
}

ValueResult NewUsersMax(const ValueSource&, const MacroSource& run, ValueBuffer& value) {
    return NewUsersFigure(run, [&](const NewUsers& users) { PrintShort(value, users.max); });
}

ValueResult NewUsersMaxMonth(const ValueSource& source, const MacroSource& run,
                             ValueBuffer& value) {
    return NewUsersFigure(run, [&](const NewUsers& users) {
        if (users.maxMonth == 0) return;  // every month negative: no month to name
        TableName(run, run.names->monthLong[users.maxMonth - 1], source.textCase, value);
    });
}

// Page numbers as they stand when the token is met.

ValueResult TodayCallersPage(const ValueSource&, const MacroSource& run, ValueBuffer& value) {
    PrintShort(value, run.todayCallersPage);
    return ValueResult::kAppend;
}

ValueResult UserListPage(const ValueSource&, const MacroSource& run, ValueBuffer& value) {
    PrintShort(value, run.userListPage);
    return ValueResult::kAppend;
}

}  // namespace values
