// The values of the value names, shared by the engines of both plug-ins.
// Each row of the macro table names its value source: a reader and what it
// reads (a host operation, a statistics section, a month, a case form). Each
// engine describes its run with a MacroSource; the values themselves are the
// same in the screen and the text plug-in.
#pragma once

#include <cstdint>

#include "common/datetime.h"
#include "common/stats.h"
#include "macros/name_tables.h"
#include "macros/ratio.h"
#include "platform/clock.h"

// Values are formatted into a buffer of this size and appended to the text.
inline constexpr int kValueSize = 300;
using ValueBuffer = char[kValueSize];

enum class ValueResult {
    kAppend,      // append the buffer (possibly empty)
    kStopRecord,  // the new-users section is missing: the screen engine stops the record
};

// What the value names read of the run that expands them, read when the
// token is met.
struct MacroSource {
    uint32_t hostHandle;
    NameTables* names;
    int16_t todayCallersPage;
    int16_t userListPage;
    // The case mapping of the .L and .U forms: converts a name where it stands.
    char* (*lowerCase)(char*);
    char* (*upperCase)(char*);
    // The statistics files, under the names the plug-in opens them by, and
    // what the run has read of them.
    const char* statsFileName;
    const char* userListFileName;
    StatsFileCache* stats;
    // The clock as the run read it at its start: every date and time token of
    // the run shows the same moment, and the clock is not read per token.
    win::LocalTime now;
    // The date and time formats of win.ini, read once at the run's start.
    const DateTimeSettings* dateTime;
};

// How a month or weekday name is shown: as stored, or converted where it
// stands with the plug-in's case mapping (the converted form stays in the
// table for the rest of the run).
enum class TextCase : uint8_t { kStored, kLower, kUpper };

struct ValueSource;
using ValueReader = ValueResult (*)(const ValueSource& source, const MacroSource& run,
                                    ValueBuffer& value);

// The host operations a value can come from.
using HostCopy = void (*)(uint32_t handle, char* buffer, uint16_t size);
using HostText = const char* (*)(uint32_t handle);
using HostFigure16 = int16_t (*)(uint32_t handle);
using HostFigure32 = int32_t (*)(uint32_t handle);

// Where a value comes from: the reader, and what it reads, as its kind needs.
struct ValueSource {
    ValueReader read = nullptr;
    HostCopy copy = nullptr;
    HostText text = nullptr;
    HostFigure16 figure16 = nullptr;
    HostFigure32 figure32 = nullptr;
    const char* sectionTag = nullptr;  // a section of the statistics file
    int month = 0;                     // 1 to 12
    TextCase textCase = TextCase::kStored;
    RatioShare share = RatioShare::Upload;
};

// The value of `source`, formatted into `value`, which starts empty.
ValueResult MacroValue(const ValueSource& source, const MacroSource& run, ValueBuffer& value);

// Whether the value of `source` stays the same for the whole of a run, so
// that an engine may format it once and repeat it: the caller's and the
// board's texts and figures as the host gives them, and the clock and the
// date and time formats as the run read them at its start, read without any
// other effect. The name tables' values (which TEXT.*= tokens and the .L and
// .U forms change), the statistics and settings files (which the statistics
// program rewrites), the page counters and the birthday flag are read anew
// at every token.
bool FixedForRun(const ValueSource& source);

// The readers, one for each kind of value (values.cpp, ratio.cpp).
namespace values {
ValueResult Nothing(const ValueSource&, const MacroSource&, ValueBuffer&);
// Texts of the host: copied into the value, and the same with one blank for
// an empty text; and texts the host keeps.
ValueResult CopiedText(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult PaddedText(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult KeptText(const ValueSource&, const MacroSource&, ValueBuffer&);
// Figures of the host: "%d", "%ld", an unsigned 16-bit count, the download
// left today ("n/a" below 0), a date value as the date text, minutes after
// midnight as the time text.
ValueResult Figure16(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult Figure32(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult Count16(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult LeftToday(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult Date(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult PageTime(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult BirthdayFlag(const ValueSource&, const MacroSource&, ValueBuffer&);
// The statistics files and the settings file.
ValueResult TotalCalls(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult TotalUsers(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult SectionNumber(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult DateOfStats(const ValueSource&, const MacroSource&, ValueBuffer&);
// The clock and the name tables.
ValueResult TodayText(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult NowText(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult MonthName(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult WeekdayName(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult WeekdayNumber(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult YearSince1900(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult Year(const ValueSource&, const MacroSource&, ValueBuffer&);
// "<bbs grow>": one month, this month, the month before, the largest month's
// count and its name. A missing file or section stops the record.
ValueResult NewUsersOfMonth(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult NewUsersNow(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult NewUsersPrevious(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult NewUsersMax(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult NewUsersMaxMonth(const ValueSource&, const MacroSource&, ValueBuffer&);
// The page counters as they stand when the token is met.
ValueResult TodayCallersPage(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult UserListPage(const ValueSource&, const MacroSource&, ValueBuffer&);
// The caller's transfer ratio figures (ratio.cpp).
ValueResult BytePercent(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult FilePercent(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult ByteRatio(const ValueSource&, const MacroSource&, ValueBuffer&);
ValueResult FileRatio(const ValueSource&, const MacroSource&, ValueBuffer&);
}  // namespace values
