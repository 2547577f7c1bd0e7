// Values of the value tokens: the caller's record and the board from the
// host, the clock, the settings file and the statistics files.
//
// Each value is formatted into the engine's 300-byte buffer, which starts
// empty; an empty buffer appends nothing. Nothing is cached: every token asks
// the host, the clock or the files again.
#include "macros/values.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

#include "common/datetime.h"
#include "common/stats.h"
#include "config/settings.h"
#include "platform/clock.h"
#include "plugin/alchemw.h"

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

// The caller's texts that the host copies into a buffer. An empty one
// becomes one blank.
using HostTextCopy = void (*)(uint32_t, char*, uint16_t);

void PaddedHostText(uint32_t handle, HostTextCopy read, ValueBuffer& value) {
    read(handle, value, sizeof value);
    if (value[0] == '\0') CopyValue(value, " ");
}

// The name-table entry as stored, or converted where it stands with the
// plug-in's case mapping (the converted form stays in the table for the rest
// of the run).
enum class Case { kStored, kLower, kUpper };

void TableName(const MacroSource& source, char* entry, Case conversion, ValueBuffer& value) {
    if (conversion == Case::kLower) source.lowerCase(entry);
    if (conversion == Case::kUpper) source.upperCase(entry);
    CopyValue(value, entry);
}

// Paging hours come as minutes after midnight; a figure outside the day is
// taken into it, so the minute is never negative.
void PageTime(int16_t minutes, ValueBuffer& value) {
    const int m = ((minutes % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
    CopyValue(value, FormatTime(m / kMinutesPerHour, m % kMinutesPerHour));
}

struct Date {
    int16_t year = 0;
    int16_t month = 0;
    int16_t day = 0;
};

Date Unpacked(uint32_t handle, int32_t dateValue) {
    Date date;
    UnpackDate(handle, dateValue, &date.year, &date.month, &date.day);
    return date;
}

void DateText(uint32_t handle, int32_t dateValue, ValueBuffer& value) {
    const Date date = Unpacked(handle, dateValue);
    CopyValue(value, FormatDate(date.year, date.month, date.day));
}

// The flag is set on the caller's birthday: the month and day of the birth
// date are today's. The year is not compared, or the flag would be set only
// for a caller born today.
void BirthdayFlag(uint32_t handle) {
    const Date birth = Unpacked(handle, UserBirthDate(handle));
    const win::LocalTime today = win::Now();
    if (birth.month == today.month && birth.day == today.day)
        SetScreenFlag(handle, kBirthdayFlag);
    else
        ClearScreenFlag(handle, kBirthdayFlag);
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

std::optional<NewUsers> ReadNewUsers(const char* fileName) {
    NewUsers users;
    if (!ReadSectionValues(kTagBbsGrow, users.count, kGrowthValueCount, fileName))
        return std::nullopt;
    for (int month = 1; month <= 12; ++month) {
        if (users.count[month] > users.max) {
            users.max = users.count[month];
            users.maxMonth = month;
        }
    }
    return users;
}

// The NEWUSERS.* tokens. A missing file or section stops the record.
ValueResult NewUsersValue(const MacroSource& source, MacroId id, ValueBuffer& value) {
    const std::optional<NewUsers> users = ReadNewUsers(source.statsFileName);
    if (!users) return ValueResult::kStopRecord;
    const int month = win::Now().month;
    const int index = static_cast<int>(id);
    if (index >= static_cast<int>(MacroId::kNewusersJan) &&
        index <= static_cast<int>(MacroId::kNewusersDec)) {
        PrintShort(value, users->count[index - static_cast<int>(MacroId::kNewusersJan) + 1]);
        return ValueResult::kAppend;
    }
    switch (id) {
        case MacroId::kNewusersNow:
            PrintShort(value, users->count[month]);
            break;
        case MacroId::kNewusersPrev:
            PrintShort(value, users->count[month - 1]);
            break;
        case MacroId::kNewusersMax:
            PrintShort(value, users->max);
            break;
        case MacroId::kNewusersMaxMonth:
        case MacroId::kNewusersMaxMonthL:
        case MacroId::kNewusersMaxMonthU:
            if (users->maxMonth == 0) break;  // every month negative: no month to name
            TableName(source, source.names->monthLong[users->maxMonth - 1],
                      id == MacroId::kNewusersMaxMonthL   ? Case::kLower
                      : id == MacroId::kNewusersMaxMonthU ? Case::kUpper
                                                          : Case::kStored,
                      value);
            break;
        default:
            break;
    }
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

ValueResult MacroValue(const MacroSource& source, MacroId id, ValueBuffer& value) {
    value[0] = '\0';
    const uint32_t handle = source.hostHandle;
    switch (id) {
        // The board.
        case MacroId::kBbsName:
            BbsName(handle, value, sizeof value);
            break;
        case MacroId::kBbsScreendir:
            CopyValue(value, ScreenDirectory(handle));
            break;
        case MacroId::kBbsSerial:
            CopyValue(value, BbsSerial(handle));
            break;
        case MacroId::kBbsTotalcalls:
            PrintIfRead(ReadTotalCalls(source.statsFileName), value);
            break;
        case MacroId::kBbsTotalusers:
            PrintIfRead(ReadTotalUsers(source.userListFileName), value);
            break;
        case MacroId::kBbsTotalfiles:
            PrintIfRead(ReadHeaderValue(kTagTotalFiles, source.statsFileName), value);
            break;
        case MacroId::kBbsTotaldl:
            PrintIfRead(ReadHeaderValue(kTagTotalDls, source.statsFileName), value);
            break;
        case MacroId::kTodayCalls:
            PrintIfRead(ReadHeaderValue(kTagTodaysCallers, source.statsFileName), value);
            break;
        case MacroId::kUsageDate:
            // Read anew at every expansion: the statistics program rewrites it.
            settings::Read(settings::plugins::kDateOfStats, value, sizeof value);
            break;
        case MacroId::kBbsPagefrom:
            PageTime(PageFrom(handle), value);
            break;
        case MacroId::kBbsPageto:
            PageTime(PageTo(handle), value);
            break;

        // Today.
        case MacroId::kToday:
            CopyValue(value, TodayText());
            break;
        case MacroId::kNow:
            CopyValue(value, NowText());
            break;
        case MacroId::kTodayMonth:
            TableName(source, source.names->monthLong[win::Now().month - 1], Case::kStored, value);
            break;
        case MacroId::kTodayMonthL:
            TableName(source, source.names->monthLong[win::Now().month - 1], Case::kLower, value);
            break;
        case MacroId::kTodayMonthU:
            TableName(source, source.names->monthLong[win::Now().month - 1], Case::kUpper, value);
            break;
        case MacroId::kTodayWeekday:
            TableName(source, source.names->weekdayName[win::Now().dayOfWeek], Case::kStored,
                      value);
            break;
        case MacroId::kTodayWeekdayL:
            TableName(source, source.names->weekdayName[win::Now().dayOfWeek], Case::kLower, value);
            break;
        case MacroId::kTodayWeekdayU:
            TableName(source, source.names->weekdayName[win::Now().dayOfWeek], Case::kUpper, value);
            break;
        // The weekday's number (0 Sunday), not the day of the month.
        case MacroId::kTodayDay:
            PrintShort(value, static_cast<int16_t>(win::Now().dayOfWeek));
            break;
        case MacroId::kTodayYy:
            PrintShort(value, static_cast<int16_t>(win::Now().year - kYearBase));
            break;
        case MacroId::kTodayYyyy:
            PrintShort(value, static_cast<int16_t>(win::Now().year));
            break;

        // New users per month.
        case MacroId::kNewusersJan:
        case MacroId::kNewusersFeb:
        case MacroId::kNewusersMar:
        case MacroId::kNewusersApr:
        case MacroId::kNewusersMay:
        case MacroId::kNewusersJun:
        case MacroId::kNewusersJul:
        case MacroId::kNewusersAug:
        case MacroId::kNewusersSep:
        case MacroId::kNewusersOct:
        case MacroId::kNewusersNov:
        case MacroId::kNewusersDec:
        case MacroId::kNewusersNow:
        case MacroId::kNewusersPrev:
        case MacroId::kNewusersMax:
        case MacroId::kNewusersMaxMonth:
        case MacroId::kNewusersMaxMonthL:
        case MacroId::kNewusersMaxMonthU:
            return NewUsersValue(source, id, value);

        // The caller's texts: an empty one becomes a blank ...
        case MacroId::kUserMiddle:
            PaddedHostText(handle, UserMiddle, value);
            break;
        case MacroId::kUserTitle:
            PaddedHostText(handle, UserTitle, value);
            break;
        case MacroId::kUserAdress1:
            PaddedHostText(handle, UserAddress1, value);
            break;
        case MacroId::kUserAdress2:
            PaddedHostText(handle, UserAddress2, value);
            break;
        case MacroId::kUserPostal:
            PaddedHostText(handle, UserPostal, value);
            break;
        case MacroId::kUserCity:
            PaddedHostText(handle, UserCity, value);
            break;
        case MacroId::kUserState:
            PaddedHostText(handle, UserState, value);
            break;
        case MacroId::kUserCompany:
            PaddedHostText(handle, UserCompany, value);
            break;
        case MacroId::kUserTelHome:
            PaddedHostText(handle, UserTelHome, value);
            break;
        case MacroId::kUserTelWork:
            PaddedHostText(handle, UserTelWork, value);
            break;
        case MacroId::kUserTelBbs:
            PaddedHostText(handle, UserTelBbs, value);
            break;
        case MacroId::kUserTelFax:
            PaddedHostText(handle, UserTelFax, value);
            break;
        // ... and those the host keeps stay as they are, empty or not.
        case MacroId::kUserHandle:
            CopyValue(value, UserHandle(handle));
            break;
        case MacroId::kUserPosition:
            CopyValue(value, UserPosition(handle));
            break;
        case MacroId::kUserCountry:
            CopyValue(value, UserCountry(handle));
            break;
        case MacroId::kUserLocalnet:
            CopyValue(value, UserLocalNet(handle));
            break;
        case MacroId::kUserNetid:
            CopyValue(value, UserNetId(handle));
            break;

        // The caller's figures and dates.
        case MacroId::kUserId:
            PrintLong(value, UserId(handle));
            break;
        case MacroId::kUserCalls:
            PrintShort(value, UserCalls(handle));
            break;
        // The host gives the file counts as unsigned 16-bit counts, so a
        // count above 32767 shows as itself, not as a negative number.
        case MacroId::kUserDlfiles:
            PrintNumber(value, static_cast<uint16_t>(UserDownloadFiles(handle)));
            break;
        case MacroId::kUserUlfiles:
            PrintNumber(value, static_cast<uint16_t>(UserUploadFiles(handle)));
            break;
        case MacroId::kUserDlbytes:
            PrintLong(value, UserDownloadBytes(handle));
            break;
        case MacroId::kUserUlbytes:
            PrintLong(value, UserUploadBytes(handle));
            break;
        case MacroId::kUserDlleftToday: {
            const int32_t left = UserDownloadLeftToday(handle);
            if (left < 0)
                CopyValue(value, kNotApplicable);
            else
                PrintLong(value, left);
            break;
        }
        case MacroId::kUserBirthdate:
            DateText(handle, UserBirthDate(handle), value);
            break;
        case MacroId::kUserLastcall:
            DateText(handle, UserLastCall(handle), value);
            break;
        case MacroId::kUserFirstcall:
            DateText(handle, UserFirstCall(handle), value);
            break;
        case MacroId::kUserIsbirthday:
            BirthdayFlag(handle);
            break;
        case MacroId::kUserComment:
            break;

        // Page numbers as they stand when the token is met.
        case MacroId::kTodaycallersPage:
            PrintShort(value, source.todayCallersPage);
            break;
        case MacroId::kUserlistPage:
        case MacroId::kMorePage:
            PrintShort(value, source.userListPage);
            break;

        default:
            break;
    }
    return ValueResult::kAppend;
}
