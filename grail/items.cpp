#include "grail/items.h"

#include <cstdio>
#include <cstring>

#include "base/endian.h"

namespace grail {
namespace {

constexpr uint32_t kMinutesPerYear = 525949;
constexpr uint32_t kMinutesPerDay = 1440;

// The collector's case pairs: A-Z and Ä Å É Ö Ø; it leaves Æ and æ alone.
struct CasePair {
    unsigned char upper, lower;
};
constexpr CasePair kNordicPairs[] = {
    {0xC4, 0xE4}, {0xC5, 0xE5}, {0xC9, 0xE9}, {0xD6, 0xF6}, {0xD8, 0xF8},
};

char NameLower(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u - 'A' + 'a');
    for (const CasePair& pair : kNordicPairs) {
        if (u == pair.upper) return static_cast<char>(pair.lower);
    }
    return c;
}

char NameUpper(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 'a' + 'A');
    for (const CasePair& pair : kNordicPairs) {
        if (u == pair.lower) return static_cast<char>(pair.upper);
    }
    return c;
}

bool IsSeparator(char c) { return c == ' ' || c == '-' || c == '_' || c == '&'; }

}  // namespace

void FormatItem(char* buffer, uint32_t size, const char* format, int32_t id) {
    std::snprintf(buffer, size, format, static_cast<long>(id));
}

int32_t Record::Int32(uint32_t offset) const { return static_cast<int32_t>(UInt32(offset)); }

uint32_t Record::UInt32(uint32_t offset) const {
    if (offset > size_ || size_ - offset < 4) return 0;
    return base::ReadLE32(data_ + offset);
}

int16_t Record::Int16(uint32_t offset) const {
    if (offset > size_ || size_ - offset < 2) return 0;
    return base::ReadLE16Signed(data_ + offset);
}

uint8_t Record::Byte(uint32_t offset) const {
    if (offset >= size_) return 0;
    return static_cast<uint8_t>(data_[offset]);
}

std::string_view Record::TextView(uint32_t offset, uint32_t width) const {
    if (offset >= size_) return {};
    uint32_t limit = size_ - offset;
    if (width > 0 && width - 1 < limit) limit = width - 1;
    const char* start = data_ + offset;
    const void* zero = std::memchr(start, '\0', limit);
    return std::string_view(
        start, zero ? static_cast<size_t>(static_cast<const char*>(zero) - start) : limit);
}

std::string Record::Text(uint32_t offset, uint32_t width) const {
    return std::string(TextView(offset, width));
}

void Record::CopyText(uint32_t offset, uint32_t width, char* buffer, uint32_t size) const {
    if (buffer == nullptr || size == 0) return;
    const std::string_view text = TextView(offset, width);
    const size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

int32_t RowPart::Count() const { return Record(data_, size_).Int32(0); }

uint32_t RowPart::Rows(uint32_t recordSize) const {
    const int32_t count = Count();
    if (count <= 0 || recordSize == 0 || size_ < kRowsOffset) return 0;
    // A count larger than the block's rows stops at the block's end.
    const uint32_t room = (size_ - kRowsOffset) / recordSize;
    return static_cast<uint32_t>(count) < room ? static_cast<uint32_t>(count) : room;
}

Record RowPart::Row(uint32_t index, uint32_t recordSize) const {
    if (index >= Rows(recordSize)) return {};
    return Record(data_ + kRowsOffset + index * recordSize, recordSize);
}

StampDate DecodeTimeStamp(uint32_t stamp) {
    static const int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    StampDate date{};
    date.year = stamp / kMinutesPerYear;
    const uint32_t rest = stamp - date.year * kMinutesPerYear;
    int day = static_cast<int>(rest / kMinutesPerDay);
    int month = 0;
    // The last month takes whatever is left.
    while (month < 11) {
        const int length = (month == 1 && date.year % 4 == 0) ? 29 : kLength[month];
        if (length >= day) break;
        day -= length;
        ++month;
    }
    date.month = month + 1;
    date.day = day;
    return date;
}

char* CaseName(char* text) {
    for (char* c = text; *c != '\0'; ++c) *c = NameLower(*c);
    if (*text == '\0') return text;
    text[0] = NameUpper(text[0]);
    // A separator raises the character after it and the walk goes on after
    // that one: of two separators in a row the second is "raised", not the
    // letter that follows it.
    size_t i = 0;
    while (text[i] != '\0') {
        if (IsSeparator(text[i])) {
            ++i;
            if (text[i] == '\0') break;
            text[i] = NameUpper(text[i]);
        }
        ++i;
    }
    return text;
}

std::string CaseName(std::string text) {
    CaseName(text.data());
    return text;
}

bool DescriptionMissing(const char* description) {
    return std::strncmp(description, "???", 3) == 0;
}

}  // namespace grail
