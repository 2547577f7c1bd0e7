/*
 * Turns the host's upload and download figures into the text of a percentage or a ratio. The value
 * readers at the end fetch both figures through the run's host handle, have the functions above
 * them work out and write the text, and answer kAppend. All text leaves through two helpers that
 * cut it to the buffer and end it with a NUL. Nothing is kept between calls.
 */
#include "macros/ratio.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "macros/values.h"
#include "plugin/alchemw.h"

namespace {

// snprintf(text, size, "%d" followed by `suffix`) without stdio's cost: the
// ratio figures of a text template are formatted by the thousand.
void PrintFigure(char* text, std::size_t size, long number, const char* suffix) {
    if (size == 0) return;
    char figure[32];
    // The digits may use only the first 24 bytes; the last 8 are held back for the suffix, which
    // is copied without a length check and so must not exceed 8 characters.
    char* end = std::to_chars(figure, figure + sizeof figure - 8, number).ptr;
    while (*suffix != '\0') *end++ = *suffix++;
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::size_t>(end - figure), size - 1);
    std::memcpy(text, figure, length);
    text[length] = '\0';
}

void CopyFigure(char* text, std::size_t size, const char* figure) {
    if (size == 0) return;
    const std::size_t length = strnlen(figure, size - 1);
    std::memcpy(text, figure, length);
    text[length] = '\0';
}

}  // namespace

int RatioPercent(int64_t up, int64_t down, RatioShare share) {
    if (up + down == 0) up = down = 100;
    const double upPercent = static_cast<double>(up) / static_cast<double>(up + down) * 100.0;
    const double value = share == RatioShare::Upload ? upPercent : 100.0 - upPercent;
    // The step through float can round up to a whole number: 999999999 up and 1 down is 99.9999999
    // percent, which single precision holds as 100.
    return static_cast<int>(static_cast<float>(value));
}

void FormatByteRatio(char* text, std::size_t size, int32_t up, int32_t down) {
    if (up == 0 || down == 0) {
        CopyFigure(text, size, "n/a");
        return;
    }
    // 64 bits: the most negative count divided by -1 does not overflow.
    auto quotient = static_cast<int16_t>(static_cast<int64_t>(down) / up);
    if (quotient == 0) quotient = 1;
    PrintFigure(text, size, quotient, ":1");
}

void FormatFileRatio(char* text, std::size_t size, uint16_t up, uint16_t down) {
    if (up == 0 || down == 0) {
        CopyFigure(text, size, "n/a");
        return;
    }
    // The quotient is at most 65535, so the cast loses nothing. 35 up and 10 down divide to 0 and
    // are shown as "1:1".
    auto quotient = static_cast<uint16_t>(down / up);
    if (quotient == 0) quotient = 1;
    PrintFigure(text, size, quotient, ":1");
}

namespace values {

// The shares in percent, of the bytes or of the 16-bit unsigned file counts.
ValueResult BytePercent(const ValueSource& source, const MacroSource& run, ValueBuffer& value) {
    PrintFigure(value, sizeof value,
                RatioPercent(UserUploadBytes(run.hostHandle), UserDownloadBytes(run.hostHandle),
                             source.share),
                "");
    return ValueResult::kAppend;
}

ValueResult FilePercent(const ValueSource& source, const MacroSource& run, ValueBuffer& value) {
    // The casts keep both counts within 0 to 65535 before they widen to 64 bits, so their sum is
    // zero only when both are zero.
    PrintFigure(
        value, sizeof value,
        RatioPercent(static_cast<uint16_t>(UserUploadFiles(run.hostHandle)),
                     static_cast<uint16_t>(UserDownloadFiles(run.hostHandle)), source.share),
        "");
    return ValueResult::kAppend;
}

ValueResult ByteRatio(const ValueSource&, const MacroSource& run, ValueBuffer& value) {
    FormatByteRatio(value, sizeof value, UserUploadBytes(run.hostHandle),
                    UserDownloadBytes(run.hostHandle));
    return ValueResult::kAppend;
}

ValueResult FileRatio(const ValueSource&, const MacroSource& run, ValueBuffer& value) {
    FormatFileRatio(value, sizeof value, static_cast<uint16_t>(UserUploadFiles(run.hostHandle)),
                    static_cast<uint16_t>(UserDownloadFiles(run.hostHandle)));
    return ValueResult::kAppend;
}

}  // namespace values
