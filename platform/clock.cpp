#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace win {

namespace {

// Fills the weekday and the day of the year from the calendar date.
bool CompleteDate(LocalTime& t) {
    using namespace std::chrono;
    const year_month_day date{year{t.year}, month{static_cast<unsigned>(t.month)},
                              day{static_cast<unsigned>(t.day)}};
    if (!date.ok()) return false;
    const sys_days days{date};
    t.dayOfWeek = static_cast<int>(weekday{days}.c_encoding());
    t.dayOfYear = (days - sys_days{year_month_day{year{t.year}, January, day{1}}}).count();
    return true;
}

// "YYYY-MM-DD HH:MM[:SS]"; a 'T' may stand for the blank.
std::optional<LocalTime> ParseNow(const char* text) {
    LocalTime t{};
    char separator = 0;
    int consumed = 0;
    const int fields = std::sscanf(text, "%4d-%2d-%2d%c%2d:%2d%n", &t.year, &t.month, &t.day,
                                   &separator, &t.hour, &t.minute, &consumed);
    if (fields != 6 || (separator != ' ' && separator != 'T')) return std::nullopt;
    const char* rest = text + consumed;
    if (*rest == ':') {
        int secondConsumed = 0;
        if (std::sscanf(rest, ":%2d%n", &t.second, &secondConsumed) != 1) return std::nullopt;
        rest += secondConsumed;
    }
    if (*rest != '\0') return std::nullopt;
    if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
        t.second > 59 || t.year < 1 || t.year > 9999) {
        return std::nullopt;
    }
    if (!CompleteDate(t)) return std::nullopt;
    return t;
}

}  // namespace

LocalTime Now() {
    // An unreadable KIV_NOW is ignored: the system clock is the sound fallback.
    if (const char* fixed = std::getenv("KIV_NOW"); fixed != nullptr && *fixed != '\0') {
        if (std::optional<LocalTime> parsed = ParseNow(fixed)) return *parsed;
    }
    // The conversion of the last second asked for is kept: a text template
    // reads the clock for every date token, thousands of times within one
    // second, and the conversion to local time is the dear part. localtime_r
    // takes the time zone as it was first read, so the kept second is what
    // it would give again.
    const std::time_t now = std::time(nullptr);
    thread_local std::time_t convertedSecond = static_cast<std::time_t>(-1);
    thread_local std::tm converted{};
    if (now != convertedSecond || now == static_cast<std::time_t>(-1)) {
        converted = std::tm{};
        convertedSecond = localtime_r(&now, &converted) != nullptr ? now : -1;
    }
    const std::tm& parts = converted;
    LocalTime t{};
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.dayOfWeek = parts.tm_wday;
    t.dayOfYear = parts.tm_yday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
    return t;
}

uint32_t GetTickCount() {
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    // Wraps after about 49.7 days, as the Windows tick count does.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace win
