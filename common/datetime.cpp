#include "common/datetime.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/decimal.h"
#include "platform/clock.h"
#include "platform/profile.h"

namespace {

constexpr const char* kIntl = "intl";
// The separators are one character; the 12-hour suffixes up to four.
constexpr unsigned kSeparatorSize = 2;
constexpr unsigned kSuffixSize = 5;

constexpr int kOrderMonthDayYear = 0;
constexpr int kOrderDayMonthYear = 1;
constexpr int kOrderYearMonthDay = 2;
constexpr int kClock24 = 1;

constexpr const char* kMonthShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kMonthLong[12] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
constexpr const char* kWeekday[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// The hour on the 12-hour dial: 12 for hours 0 and 12.
int DialHour(int hour) {
    const int dial = hour % 12;
    return dial == 0 ? 12 : dial;
}

// Copies `text` into a name of the tables, cut to kNameSize - 1 characters.
// The tables are filled at the start of every run: plain copies, no format.
void CopyName(char* name, const char* text) {
    const std::size_t length = strnlen(text, kNameSize - 1);
    std::memcpy(name, text, length);
    name[length] = '\0';
}

// The date and time texts are written as printf's "%d" and "%02d" would
// write their numbers, without a format for every token: a number, its sign
// first, zero-padded to `width` characters in all.
char* PutNumber(char* out, int value, std::size_t width) {
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const char* p = digits;
    if (*p == '-') *out++ = *p++;
    for (auto length = static_cast<std::size_t>(end - digits); length < width; ++length)
        *out++ = '0';
    std::memcpy(out, p, static_cast<std::size_t>(end - p));
    return out + (end - p);
}

// A setting's text (a separator, a suffix: a few characters of a short field).
char* PutText(char* out, const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

template <int N>
void FillNames(char (&table)[N][kNameSize], const char* const (&names)[N]) {
    for (int i = 0; i < N; ++i) CopyName(table[i], names[i]);
}

}  // namespace

namespace {

// A whole value of the snapshot, however long: the buffer grows until the
// value fits, so a number is read from all of its digits.
std::string WholeValue(const win::ProfileSnapshot& profile, const char* key) {
    std::string value(64, '\0');
    while (true) {
        const uint32_t size = static_cast<uint32_t>(value.size());
        const uint32_t copied = profile.GetString(kIntl, key, "", value.data(), size);
        if (copied + 1 < size) {
            value.resize(copied);
            return value;
        }
        value.resize(value.size() * 2);
    }
}

// The number as GetProfileInt reads it from the same value (which comes
// trimmed): an optional sign, then the leading digits, the magnitude stopping
// at INT_MAX; the default for a missing key.
int ProfileNumber(const win::ProfileSnapshot& profile, const char* key, int defaultValue) {
    // No value holds a line feed, so only a missing key gives this default back.
    char probe[2];
    if (profile.GetString(kIntl, key, "\n", probe, sizeof probe) == 1 && probe[0] == '\n')
        return defaultValue;
    const std::string value = WholeValue(profile, key);
    std::string_view digits = value;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    const int number = base::LeadingDecimal<int>(
        digits, {base::Overflow::Saturate, base::LeadingBlanks::Keep, base::Sign::DigitsOnly});
    return negative ? -number : number;
}

}  // namespace

DateTimeSettings ReadDateTimeSettings() {
    // win.ini read once for the six keys: a run reads them together, and the
    // file need not be looked up six times.
    const win::ProfileSnapshot profile("win.ini");
    profile.ReportIfRefused();
    DateTimeSettings settings{};
    settings.dateOrder = ProfileNumber(profile, "iDate", kOrderMonthDayYear);
    profile.GetString(kIntl, "sDate", "-", settings.dateSeparator, sizeof settings.dateSeparator);
    settings.clock24 = ProfileNumber(profile, "iTime", 0) == kClock24;
    profile.GetString(kIntl, "sTime", ":", settings.timeSeparator, sizeof settings.timeSeparator);
    profile.GetString(kIntl, "s1159", "AM", settings.morning, sizeof settings.morning);
    profile.GetString(kIntl, "s2359", "PM", settings.afternoon, sizeof settings.afternoon);
    return settings;
}

namespace {

// Only what the date needs is read: the collector formats dates by the ten thousand.
DateTimeSettings ReadDateSettings() {
    DateTimeSettings settings{};
    settings.dateOrder = win::GetProfileInt(kIntl, "iDate", kOrderMonthDayYear);
    win::GetProfileString(kIntl, "sDate", "-", settings.dateSeparator,
                          sizeof settings.dateSeparator);
    return settings;
}

DateTimeSettings ReadTimeSettings() {
    DateTimeSettings settings{};
    settings.clock24 = win::GetProfileInt(kIntl, "iTime", 0) == kClock24;
    win::GetProfileString(kIntl, "sTime", ":", settings.timeSeparator,
                          sizeof settings.timeSeparator);
    win::GetProfileString(kIntl, "s1159", "AM", settings.morning, sizeof settings.morning);
    win::GetProfileString(kIntl, "s2359", "PM", settings.afternoon, sizeof settings.afternoon);
    return settings;
}

}  // namespace

const char* FormatDate(int year, int month, int day) {
    return FormatDate(year, month, day, ReadDateSettings());
}

const char* FormatDate(int year, int month, int day, const DateTimeSettings& settings) {
    static char text[40];
    const int order = settings.dateOrder;
    const char* separator = settings.dateSeparator;

    const int y = year % 100;
    int first = month, second = day, third = y;
    if (order == kOrderDayMonthYear) {
        first = day;
        second = month;
    } else if (order == kOrderYearMonthDay) {
        first = y;
        second = month;
        third = day;
    }
    char* out = PutNumber(text, first, 1);
    out = PutText(out, separator);
    out = PutNumber(out, second, 2);
    out = PutText(out, separator);
    out = PutNumber(out, third, 2);
    *out = '\0';
    return text;
}

const char* TodayText() {
    const win::LocalTime now = win::Now();
    return FormatDate(now.year, now.month, now.day);
}

const char* FormatTime(int hour, int minute) {
    return FormatTime(hour, minute, ReadTimeSettings());
}

const char* FormatTime(int hour, int minute, const DateTimeSettings& settings) {
    static char text[40];
    // The suffix table has two entries only; an hour beyond the day wraps into it.
    hour = ((hour % 24) + 24) % 24;
    char* out = PutNumber(text, settings.clock24 ? hour : DialHour(hour), settings.clock24 ? 2 : 1);
    out = PutText(out, settings.timeSeparator);
    out = PutNumber(out, minute, 2);
    if (!settings.clock24) {
        *out++ = ' ';
        out = PutText(out, hour < 12 ? settings.morning : settings.afternoon);
    }
    *out = '\0';
    return text;
}

const char* NowText() {
    const win::LocalTime now = win::Now();
    return FormatTime(now.hour, now.minute);
}

void FillMonthShort(char (&monthShort)[12][kNameSize]) { FillNames(monthShort, kMonthShort); }

void FillMonthLong(char (&monthLong)[12][kNameSize]) { FillNames(monthLong, kMonthLong); }

void FillHourLabels(char (&hourLabel)[24][kNameSize]) {
    FillHourLabels(hourLabel, ReadTimeSettings());
}

void FillHourLabels(char (&hourLabel)[24][kNameSize], const DateTimeSettings& settings) {
    // "00" to "23", or the dial's hour, a blank and the suffix ("12 AM"), cut
    // to the name's size.
    for (int hour = 0; hour < 24; ++hour) {
        char* label = hourLabel[hour];
        if (settings.clock24) {
            label[0] = static_cast<char>('0' + hour / 10);
            label[1] = static_cast<char>('0' + hour % 10);
            label[2] = '\0';
        } else {
            const int dial = DialHour(hour);
            std::size_t length = 0;
            if (dial >= 10) label[length++] = '1';
            label[length++] = static_cast<char>('0' + dial % 10);
            label[length++] = ' ';
            CopyName(label + length, hour < 12 ? settings.morning : settings.afternoon);
        }
    }
}

void FillWeekdays(char (&weekdayName)[7][kNameSize]) { FillNames(weekdayName, kWeekday); }
