// The name tables of a run: the month, weekday and hour names that dates,
// the graphs' labels and the TODAY.* and NEWUSERS.* tokens show, and the
// TEXT.*= tokens that replace them.
#pragma once

#include <cstdint>

#include "common/datetime.h"

// 12 short and 12 long month names, 24 hour labels and 7 weekday names
// (Sunday first), 49 characters each. Both plug-ins refill them at the start
// of every run; TEXT.*= tokens replace entries for the rest of the run.
struct NameTables {
    char monthShort[12][kNameSize];
    char monthLong[12][kNameSize];
    char hourLabel[24][kNameSize];
    char weekdayName[7][kNameSize];  // Sunday first
};

// The start values, from the Windows settings as they are now.
void FillNameTables(NameTables& tables);
// The same with the date and time formats a run has read.
void FillNameTables(NameTables& tables, const DateTimeSettings& settings);

// The table a TEXT.*= token replaces.
enum class NameTableKind : uint8_t { kMonthsShort, kMonthsLong, kWeekdays, kHours };

// TEXT.MONTHS.SHORT=, TEXT.MONTHS.LONG=, TEXT.WEEKDAY= and TEXT.TIME=.
// `items` is the text after the '=' up to the end of the text being
// expanded: comma-separated items, item k for entry k; a trailing caret of an
// item is removed and an item holds at most 49 characters. Entries without an
// item keep their names. TEXT.TIME= keeps the old label for an empty item,
// the others store it.
void ReplaceNameTable(NameTables& tables, NameTableKind kind, const char* items);
