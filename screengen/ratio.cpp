/*
 * Turns upload and download counts into the text of the ratio macros. UserRatioFigure fetches the
 * counts for `host`, and the macro id picks either RatioPercent, printed as a bare whole number,
 * or one of the formatters that give "n:1" or "n/a". No state is kept between calls.
 */
#include "screengen/ratio.h"

#include <cstdio>

#include "plugin/alchemw.h"
#include "screengen/macro_values.h"

int RatioPercent(int64_t up, int64_t down, RatioShare share) {
    // A zero sum would be a division by zero, so equal counts stand in and either share comes out
    // as 50.
    if (up + down == 0) up = down = 100;
    const double upPercent = static_cast<double>(up) / static_cast<double>(up + down) * 100.0;
    const double value = share == RatioShare::Upload ? upPercent : 100.0 - upPercent;
    // The cast cuts instead of rounding: 1 up and 2 down give 33 and 66, which do not add up to
    // 100. Going through float first lifts a value such as 99.9999999 to 100 before the cut.
    return static_cast<int>(static_cast<float>(value));
}

void FormatByteRatio(char* text, std::size_t size, int32_t up, int32_t down) {
    if (up == 0 || down == 0) {
        std::snprintf(text, size, "n/a");
        return;
    }
    // 64 bits: the most negative count divided by -1 does not overflow.
    auto quotient = static_cast<int16_t>(static_cast<int64_t>(down) / up);
    // Integer division drops the fraction: 3500 down for 1000 up gives 3:1, while 200 down for 500
    // up gives 0, shown as 1:1.
    if (quotient == 0) quotient = 1;
    std::snprintf(text, size, "%d:1", quotient);
}

void FormatFileRatio(char* text, std::size_t size, uint16_t up, uint16_t down) {
    if (up == 0 || down == 0) {
        std::snprintf(text, size, "n/a");
        return;
    }
    auto quotient = static_cast<uint16_t>(down / up);
    if (quotient == 0) quotient = 1;
    std::snprintf(text, size, "%u:1", static_cast<unsigned>(quotient));
}

void UserRatioFigure(uint32_t host, MacroId id, ValueBuffer& value) {
    // File counts are 16-bit and unsigned.
    const auto upFiles = static_cast<uint16_t>(UserUploadFiles(host));
    const auto downFiles = static_cast<uint16_t>(UserDownloadFiles(host));
    switch (id) {
        case MacroId::kUserUlbytepercent:
        case MacroId::kUserDlbytepercent:
            std::snprintf(value, sizeof value, "%d",
                          RatioPercent(UserUploadBytes(host), UserDownloadBytes(host),
                                       id == MacroId::kUserUlbytepercent ? RatioShare::Upload
                                                                         : RatioShare::Download));
            break;
        case MacroId::kUserUlfilepercent:
        case MacroId::kUserDlfilepercent:
            std::snprintf(value, sizeof value, "%d",
                          RatioPercent(upFiles, downFiles,
                                       id == MacroId::kUserUlfilepercent ? RatioShare::Upload
                                                                         : RatioShare::Download));
            break;
        case MacroId::kUserByteratio:
            FormatByteRatio(value, sizeof value, UserUploadBytes(host), UserDownloadBytes(host));
            break;
        case MacroId::kUserFileratio:
            FormatFileRatio(value, sizeof value, upFiles, downFiles);
            break;
        default:
            // Any other id yields empty text, so the buffer does not keep an earlier value.
            value[0] = '\0';
            break;
    }
}
