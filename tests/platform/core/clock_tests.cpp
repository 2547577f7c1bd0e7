/*
 * Checks that KIV_NOW sets the date and time that win::Now returns, that an unusable value gives
 * way to the system clock, and that the tick count doesn't follow it.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/clock.h"
#include "testing/temp_dir.h"

namespace {

TEST(Clock, KivNowFixesDateAndTime) {
    struct Case {
        const char* text;
        win::LocalTime expected;
    };
    // Weekdays count from Sunday as 0 and days of the year from 0. 1 March 2026 is a Sunday with
    // 31 + 28 = 59 days before it; 31 December of the leap year 2024 is day 365.
    const Case cases[] = {
        {"2026-03-01 09:05", {2026, 3, 1, 0, 59, 9, 5, 0}},
        {"2024-12-31 23:59:58", {2024, 12, 31, 2, 365, 23, 59, 58}},
        {"2000-02-29T00:00:01", {2000, 2, 29, 2, 59, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        kivtest::ScopedEnv now("KIV_NOW", c.text);
        const win::LocalTime t = win::Now();
        EXPECT_EQ(t.year, c.expected.year) << c.text;
        EXPECT_EQ(t.month, c.expected.month) << c.text;
        EXPECT_EQ(t.day, c.expected.day) << c.text;
        EXPECT_EQ(t.dayOfWeek, c.expected.dayOfWeek) << c.text;
        EXPECT_EQ(t.dayOfYear, c.expected.dayOfYear) << c.text;
        EXPECT_EQ(t.hour, c.expected.hour) << c.text;
        EXPECT_EQ(t.minute, c.expected.minute) << c.text;
        EXPECT_EQ(t.second, c.expected.second) << c.text;
    }
}

TEST(Clock, UnreadableKivNowFallsBackToTheSystemClock) {
    const std::time_t before = std::time(nullptr);
    std::tm parts{};
    localtime_r(&before, &parts);
    // In turn: no date at all, a day that February lacks, an hour past 23, and a date without a
    // time.
    for (const char* text : {"tomorrow", "2026-02-30 10:00", "2026-01-01 25:00", "2026-01-01"}) {
        kivtest::ScopedEnv now("KIV_NOW", text);
        EXPECT_EQ(win::Now().year, parts.tm_year + 1900) << text;
    }
}

TEST(Clock, TickCountIsSteadyAndIgnoresKivNow) {
    const uint32_t first = win::GetTickCount();
    kivtest::ScopedEnv now("KIV_NOW", "1999-01-01 00:00");
    const uint32_t second = win::GetTickCount();
    EXPECT_LE(second - first, 5000u);  // unsigned difference: correct across a wrap
}

}  // namespace
