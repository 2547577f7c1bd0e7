// The clock: local date and time, and the tick count.
#pragma once

#include <cstdint>

namespace win {

struct LocalTime {
    int year;       // four digits
    int month;      // 1-12
    int day;        // 1-31
    int dayOfWeek;  // 0 = Sunday
    int dayOfYear;  // 0-365
    int hour;       // 0-23
    int minute;
    int second;
};

// Local time from the system; KIV_NOW="YYYY-MM-DD HH:MM[:SS]" overrides it.
LocalTime Now();

// Milliseconds from a steady clock; never affected by KIV_NOW.
uint32_t GetTickCount();

}  // namespace win
