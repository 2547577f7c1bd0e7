// Date and time texts in the Windows international settings, and the name tables.
#pragma once

inline constexpr int kNameSize = 50;  // one name-table entry: up to 49 characters

// The "intl" section of win.ini is read at every call. The returned texts live
// in one buffer per routine that the next call of the same routine overwrites.
const char* FormatDate(int year, int month, int day);
const char* TodayText();
const char* FormatTime(int hour, int minute);
const char* NowText();

// Start values of an instance's name tables.
void FillMonthShort(char (&monthShort)[12][kNameSize]);
void FillMonthLong(char (&monthLong)[12][kNameSize]);
void FillHourLabels(char (&hourLabel)[24][kNameSize]);
void FillWeekdays(char (&weekdayName)[7][kNameSize]);
