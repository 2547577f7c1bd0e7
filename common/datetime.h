// Date and time texts in the Windows international settings, and the name tables.
#pragma once

inline constexpr int kNameSize = 50;  // one name-table entry: up to 49 characters

// The "intl" section of win.ini (iDate, sDate, iTime, sTime, s1159, s2359) is read
// at every call, never cached. The returned texts live in one buffer per routine
// that the next call of the same routine overwrites: copy before calling again.

// "%d%s%02d%s%02d" in the order iDate asks (0 and any other value month-day-year,
// 1 day-month-year, 2 year-month-day), with the first character of sDate between
// the numbers; only the last two digits of the year are used ('5-07-96').
const char* FormatDate(int year, int month, int day);
// The intl settings of the date and time texts, as win.ini holds them when
// read: a run of a plug-in reads them once for all its date and time tokens.
struct DateTimeSettings {
    int dateOrder;          // iDate
    char dateSeparator[2];  // sDate, its first character
    bool clock24;           // iTime 1
    char timeSeparator[2];  // sTime
    char morning[5];        // s1159: hours 0 to 11
    char afternoon[5];      // s2359: hours 12 to 23
};
DateTimeSettings ReadDateTimeSettings();
// FormatDate and FormatTime with settings read before.
const char* FormatDate(int year, int month, int day, const DateTimeSettings& settings);
const char* FormatTime(int hour, int minute, const DateTimeSettings& settings);

// FormatDate of today's local date (the platform clock; KIV_NOW fixes it).
const char* TodayText();
// iTime 1: "%02d%s%02d" ('09:05'); otherwise the 12-hour dial with the s1159 or
// s2359 suffix ('9:05 AM', '12:30 PM'). An hour outside 0-23 is taken modulo 24.
const char* FormatTime(int hour, int minute);
// FormatTime of the local time of day (hour and minute).
const char* NowText();

// Start values of an instance's name tables: English month and weekday names
// (January and Sunday first); hour labels "00" to "23" on the 24-hour clock, else
// '12 AM', '1 AM' ... '11 PM' with the suffixes of win.ini as they are now.
void FillMonthShort(char (&monthShort)[12][kNameSize]);
void FillMonthLong(char (&monthLong)[12][kNameSize]);
void FillHourLabels(char (&hourLabel)[24][kNameSize]);
// The same with the settings read before.
void FillHourLabels(char (&hourLabel)[24][kNameSize], const DateTimeSettings& settings);
void FillWeekdays(char (&weekdayName)[7][kNameSize]);
