#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "board_fixture.h"
#include "common/datetime.h"
#include "platform/profile.h"

namespace {

using DateText = BoardTest;
using TimeText = BoardTest;
using NameTables = BoardTest;

struct DateCase {
    const char* intl;  // lines of the "intl" section
    int year, month, day;
    const char* expected;
};

TEST_F(DateText, FollowsTheOrderAndSeparatorOfWinIni) {
    const DateCase cases[] = {
        {"", 1996, 5, 7, "5-07-96"},  // no settings: month-day-year, "-"
        {"iDate=0\n", 1996, 5, 7, "5-07-96"},
        {"iDate=1\n", 1996, 5, 7, "7-05-96"},
        {"iDate=2\n", 1996, 5, 7, "96-05-07"},
        {"iDate=5\n", 1996, 5, 7, "5-07-96"},               // an unknown order counts as 0
        {"iDate=2\n", 2003, 5, 7, "3-05-07"},               // the first number is not padded
        {"iDate=1\nsDate=./\n", 1996, 12, 31, "31.12.96"},  // only sDate's first character
        {"sDate=/\n", 2000, 1, 2, "1/02/00"},
        {"iDate=2\nsDate=.\n", 1999, 10, 3, "99.10.03"},
        // Numbers outside the calendar are written as they are, padded as
        // "%02d" pads (the sign counts toward the two places).
        {"", 1996, -5, 7, "-5-07-96"},
        {"", 1996, 5, -7, "5--7-96"},
        {"", -1996, 5, 123, "5-123--96"},
        {"iDate=2\n", 2005, 0, 0, "5-00-00"},
    };
    for (const DateCase& c : cases) {
        WriteIntl(c.intl);
        EXPECT_STREQ(FormatDate(c.year, c.month, c.day), c.expected) << "intl: " << c.intl;
    }
}

struct TimeCase {
    const char* intl;
    int hour, minute;
    const char* expected;
};

TEST_F(TimeText, FollowsTheClockOfWinIni) {
    const TimeCase cases[] = {
        {"", 0, 0, "12:00 AM"},  // midnight on the 12-hour dial
        {"", 12, 0, "12:00 PM"},
        {"", 9, 5, "9:05 AM"},
        {"", 12, 30, "12:30 PM"},
        {"", 23, 59, "11:59 PM"},
        {"iTime=2\n", 13, 0, "1:00 PM"},  // anything but 1 is the 12-hour clock
        {"iTime=1\n", 9, 5, "09:05"},
        {"iTime=1\n", 0, 0, "00:00"},
        {"iTime=1\nsTime=.\n", 23, 59, "23.59"},
        {"sTime=.;\ns1159=fm\ns2359=em\n", 13, 7, "1.07 em"},
        {"s1159=morning\n", 8, 0, "8:00 morn"},  // suffixes hold four characters
        {"s2359=\n", 15, 0, "3:00 "},            // an empty suffix is a value, not a default
        // Hours beyond the day are taken modulo 24.
        {"", 24, 0, "12:00 AM"},
        {"", 25, 10, "1:10 AM"},
        {"", -1, 0, "11:00 PM"},
        {"iTime=1\n", 49, 0, "01:00"},
        {"iTime=1\n", 7, -3, "07:-3"},
        {"", 7, 123, "7:123 AM"},
    };
    for (const TimeCase& c : cases) {
        WriteIntl(c.intl);
        EXPECT_STREQ(FormatTime(c.hour, c.minute), c.expected)
            << "intl: " << c.intl << " hour " << c.hour;
    }
}

TEST_F(TimeText, SettingsAreReadAgainAtEveryCall) {
    WriteIntl("iTime=1\niDate=1\n");
    EXPECT_STREQ(FormatTime(14, 5), "14:05");
    EXPECT_STREQ(FormatDate(1996, 5, 7), "7-05-96");
    WriteIntl("iTime=0\niDate=2\n");
    EXPECT_STREQ(FormatTime(14, 5), "2:05 PM");
    EXPECT_STREQ(FormatDate(1996, 5, 7), "96-05-07");
}

// A run reads the six settings together; each must be what reading its key
// alone gives, however the value is written.
TEST_F(TimeText, SettingsReadTogetherAreThoseReadKeyByKey) {
    const std::string longNumber = "iDate=" + std::string(200, '0') + "2\n";
    const std::string intls[] = {
        "",
        "iDate=1\nsDate=.\niTime=1\nsTime=.\ns1159=fm\ns2359=em\n",
        "iDate=+2\niTime=+1\n",
        "iDate=-1\niTime=1x\n",
        "iDate= 2 \niTime=01\n",  // trimmed, leading zeros
        "iDate=- 2\niTime=\n",    // no digits behind the sign; an empty value
        "iDate=99999999999\niTime=-99999999999\n",
        "IDATE=2\nITIME=1\nSDATE=/\n",  // keys without regard to case
        "iDate=x\ns1159=morning\ns2359=\n",
        longNumber,
    };
    for (const std::string& intl : intls) {
        WriteIntl(intl);
        const DateTimeSettings together = ReadDateTimeSettings();
        char text[8];
        EXPECT_EQ(together.dateOrder, win::GetProfileInt("intl", "iDate", 0)) << intl;
        EXPECT_EQ(together.clock24, win::GetProfileInt("intl", "iTime", 0) == 1) << intl;
        win::GetProfileString("intl", "sDate", "-", text, sizeof together.dateSeparator);
        EXPECT_STREQ(together.dateSeparator, text) << intl;
        win::GetProfileString("intl", "sTime", ":", text, sizeof together.timeSeparator);
        EXPECT_STREQ(together.timeSeparator, text) << intl;
        win::GetProfileString("intl", "s1159", "AM", text, sizeof together.morning);
        EXPECT_STREQ(together.morning, text) << intl;
        win::GetProfileString("intl", "s2359", "PM", text, sizeof together.afternoon);
        EXPECT_STREQ(together.afternoon, text) << intl;
        EXPECT_STREQ(FormatDate(1996, 5, 7, together), FormatDate(1996, 5, 7)) << intl;
        EXPECT_STREQ(FormatTime(14, 5, together), FormatTime(14, 5)) << intl;
    }
}

TEST_F(TimeText, TodayAndNowComeFromThePlatformClock) {
    setenv("KIV_NOW", "1996-05-07 21:05", 1);
    WriteIntl("");
    EXPECT_STREQ(TodayText(), "5-07-96");
    EXPECT_STREQ(NowText(), "9:05 PM");
    WriteIntl("iDate=2\nsDate=.\niTime=1\n");
    EXPECT_STREQ(TodayText(), "96.05.07");
    EXPECT_STREQ(NowText(), "21:05");

    setenv("KIV_NOW", "2003-01-31 00:59:30", 1);
    EXPECT_STREQ(TodayText(), "3.01.31");
    EXPECT_STREQ(NowText(), "00:59");
}

TEST_F(TimeText, EachRoutineKeepsItsOwnBuffer) {
    WriteIntl("");
    const char* date = FormatDate(1996, 5, 7);
    const char* time = FormatTime(9, 5);
    EXPECT_STREQ(date, "5-07-96");
    EXPECT_STREQ(time, "9:05 AM");
}

TEST_F(NameTables, HourLabelsFollowTheClock) {
    char hourLabel[24][kNameSize];

    WriteIntl("");
    FillHourLabels(hourLabel);
    const char* twelveHour[24] = {"12 AM", "1 AM", "2 AM", "3 AM", "4 AM",  "5 AM",
                                  "6 AM",  "7 AM", "8 AM", "9 AM", "10 AM", "11 AM",
                                  "12 PM", "1 PM", "2 PM", "3 PM", "4 PM",  "5 PM",
                                  "6 PM",  "7 PM", "8 PM", "9 PM", "10 PM", "11 PM"};
    for (int hour = 0; hour < 24; ++hour) EXPECT_STREQ(hourLabel[hour], twelveHour[hour]);

    WriteIntl("iTime=1\nsTime=.\n");  // the separator plays no part in a label
    FillHourLabels(hourLabel);
    for (int hour = 0; hour < 24; ++hour) {
        char expected[3];
        std::snprintf(expected, sizeof expected, "%02d", hour);
        EXPECT_STREQ(hourLabel[hour], expected);
    }

    WriteIntl("s1159=fm\ns2359=em\n");
    FillHourLabels(hourLabel);
    EXPECT_STREQ(hourLabel[0], "12 fm");
    EXPECT_STREQ(hourLabel[12], "12 em");
    EXPECT_STREQ(hourLabel[23], "11 em");
}

TEST_F(NameTables, MonthAndWeekdayNamesStartInEnglish) {
    char monthShort[12][kNameSize];
    char monthLong[12][kNameSize];
    char weekdayName[7][kNameSize];
    // Tables filled over earlier contents, as at the start of every run.
    std::memset(monthShort, 'x', sizeof monthShort);
    std::memset(monthLong, 'x', sizeof monthLong);
    std::memset(weekdayName, 'x', sizeof weekdayName);
    FillMonthShort(monthShort);
    FillMonthLong(monthLong);
    FillWeekdays(weekdayName);

    const char* shortNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* longNames[12] = {"January",   "February", "March",    "April",
                                 "May",       "June",     "July",     "August",
                                 "September", "October",  "November", "December"};
    const char* weekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                               "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 12; ++i) {
        EXPECT_STREQ(monthShort[i], shortNames[i]);
        EXPECT_STREQ(monthLong[i], longNames[i]);
    }
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(weekdayName[i], weekdays[i]);
}

}  // namespace
