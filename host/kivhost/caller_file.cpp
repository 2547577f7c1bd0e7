// Reading the caller file.
#include "host/kivhost/caller_file.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "base/decimal.h"
#include "platform/profile.h"

namespace {

constexpr const char* kSection = "caller";
constexpr const char* kMissing = "\x01";  // no caller file value is this byte alone

// Every key is looked up in the file as read once, at the start.
struct Reader {
    const std::string& path;
    std::string& error;
    const win::ProfileSnapshot& file;

    // The key's text, or nothing when the key is missing or empty.
    bool Text(const char* key, std::string& value) {
        char buffer[kAlHostTextSize];
        file.GetString(kSection, key, kMissing, buffer, sizeof buffer);
        if (std::string(buffer) == kMissing || buffer[0] == '\0') return false;
        value = buffer;
        return true;
    }

    bool Fail(const char* key, const std::string& value, const char* expected) {
        error = path + ": " + key + "=" + value + ": " + expected;
        return false;
    }

    template <typename Number>
    bool Integer(const char* key, Number& field, long long low, long long high) {
        std::string value;
        if (!Text(key, value)) return true;
        // White space before the number and blanks after it are allowed; a number
        // too large for 64 bits is out of range like any other.
        std::string_view rest = value;
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
            rest.remove_prefix(1);
        const base::DecimalResult<long long> number =
            base::ParseDecimal<long long>(rest, {.blanks = base::LeadingBlanks::Keep});
        rest.remove_prefix(number.used);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        if (!number.digits || number.overflowed || !rest.empty() || number.value < low ||
            number.value > high)
            return Fail(key, value, "not a number in range");
        field = static_cast<Number>(number.value);
        return true;
    }

    bool Date(const char* key, int32_t& field) {
        std::string value;
        if (!Text(key, value)) return true;
        int year = 0, month = 0, day = 0;
        char tail = 0;
        if (std::sscanf(value.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3 ||
            AlHostPackDate(year, month, day) == 0)
            return Fail(key, value, "not a date (YYYY-MM-DD)");
        field = AlHostPackDate(year, month, day);
        return true;
    }

    bool Minutes(const char* key, int16_t& field) {
        std::string value;
        if (!Text(key, value)) return true;
        int hour = 0, minute = 0;
        char tail = 0;
        if (std::sscanf(value.c_str(), "%d:%d%c", &hour, &minute, &tail) == 2) {
            if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
                return Fail(key, value, "not a time of day (HH:MM)");
            field = static_cast<int16_t>(hour * 60 + minute);
            return true;
        }
        return Integer(key, field, -32768, 32767);
    }

    template <size_t N>
    bool Copy(const char* key, char (&field)[N]) {
        std::string value;
        if (Text(key, value)) std::snprintf(field, N, "%s", value.c_str());
        return true;
    }
};

}  // namespace

bool ReadCallerFile(const std::string& path, AlHostCaller& caller, std::string& error) {
    AlHostDefaultCaller(&caller);
    // Read as the profile service reads settings files: only a regular file
    // of at most 64 KiB, so a FIFO or /dev/zero named as the caller file is
    // refused at once rather than waited on or read without end.
    const win::ProfileSnapshot file(path.c_str());
    if (file.Read() != win::ProfileRead::kRead) {
        error = "cannot read the caller file " + path + " (" +
                win::DescribeProfileRead(file.Read()) + ")";
        return false;
    }
    Reader r{path, error, file};
    constexpr long long kMin32 = -2147483648LL, kMax32 = 2147483647LL;
    constexpr long long kMin16 = -32768, kMax16 = 32767;
    return r.Integer("FileNumber", caller.fileNumber, kMin32, kMax32) &&
           r.Integer("LineNumber", caller.lineNumber, kMin16, kMax16) &&
           r.Integer("UserId", caller.userId, kMin32, kMax32) &&
           r.Integer("UserUploadBytes", caller.userUploadBytes, kMin32, kMax32) &&
           r.Integer("UserDownloadBytes", caller.userDownloadBytes, kMin32, kMax32) &&
           // The file counts are 16-bit; 0 to 65535 reads as the unsigned count.
           r.Integer("UserUploadFiles", caller.userUploadFiles, kMin16, 65535) &&
           r.Integer("UserDownloadFiles", caller.userDownloadFiles, kMin16, 65535) &&
           r.Integer("UserCalls", caller.userCalls, kMin16, kMax16) &&
           r.Integer("UserDownloadLeftToday", caller.userDownloadLeftToday, kMin32, kMax32) &&
           r.Date("UserLastCall", caller.userLastCall) &&
           r.Date("UserFirstCall", caller.userFirstCall) &&
           r.Date("UserBirthDate", caller.userBirthDate) &&
           r.Minutes("PageFrom", caller.pageFrom) && r.Minutes("PageTo", caller.pageTo) &&
           r.Copy("UserMiddle", caller.userMiddle) && r.Copy("UserTitle", caller.userTitle) &&
           r.Copy("UserCompany", caller.userCompany) &&
           r.Copy("UserAddress1", caller.userAddress1) &&
           r.Copy("UserAddress2", caller.userAddress2) && r.Copy("UserCity", caller.userCity) &&
           r.Copy("UserState", caller.userState) && r.Copy("UserPostal", caller.userPostal) &&
           r.Copy("UserTelHome", caller.userTelHome) && r.Copy("UserTelWork", caller.userTelWork) &&
           r.Copy("UserTelFax", caller.userTelFax) && r.Copy("UserTelBbs", caller.userTelBbs) &&
           r.Copy("BbsName", caller.bbsName) && r.Copy("UserHandle", caller.userHandle) &&
           r.Copy("UserPosition", caller.userPosition) &&
           r.Copy("UserCountry", caller.userCountry) &&
           r.Copy("UserLocalNet", caller.userLocalNet) && r.Copy("UserNetId", caller.userNetId) &&
           r.Copy("BbsSerial", caller.bbsSerial) &&
           r.Copy("ScreenDirectory", caller.screenDirectory);
}
