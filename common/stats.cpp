#include "common/stats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/path.h"

namespace {

// Copies [begin, end) into a buffer of `size` bytes, cut to size - 1 characters.
void CopyBounded(const char* begin, const char* end, char* out, std::size_t size) {
    if (size == 0) return;
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::size_t>(end - begin), size - 1);
    std::memcpy(out, begin, length);
    out[length] = '\0';
}

}  // namespace

int32_t ParseNumber(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    // Unsigned arithmetic so that a run of digits too long for 32 bits wraps instead
    // of overflowing.
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<uint32_t>(*p - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

int32_t HeaderNumber(const char* header, const char* tag) {
    const std::size_t tagLength = std::strlen(tag);
    // The separator after the tag is skipped unseen; a header that is the tag alone
    // has no number at all.
    if (std::strlen(header) <= tagLength) return 0;
    return ParseNumber(header + tagLength + 1);
}

const char* Entry::Field(int number) const {
    if (number < 1 || number > kMaxEntryFields) return "";
    return field[number - 1];
}

void ParseEntry(const char* line, const EntryLayout& layout, Entry& entry) {
    entry.leading[0] = '\0';
    for (auto& f : entry.field) f[0] = '\0';
    const std::size_t fieldSize = std::min(layout.lineSize, kStatsLineSize);

    const char* blank = std::strchr(line, ' ');
    const char* lineEnd = line + std::strlen(line);
    CopyBounded(line, blank != nullptr ? blank : lineEnd, entry.leading, fieldSize);

    const char* p = line;
    for (int i = 0; i < layout.leadingColumns && *p != '\0'; ++i) ++p;

    const int fieldCount = std::clamp(layout.fieldCount, 0, kMaxEntryFields);
    for (int i = 0; i < fieldCount; ++i) {
        const bool toEnd = layout.lastToEndOfLine && i == fieldCount - 1;
        const char* start = p;
        if (toEnd) {
            p = lineEnd;
        } else {
            while (*p != '\0' && *p != layout.delimiter) ++p;
        }
        CopyBounded(start, p, entry.field[i], fieldSize);
        if (*p == layout.delimiter && *p != '\0') ++p;
    }
}

bool LogoutIsTime(const char* logout) { return std::strlen(logout) >= 3 && logout[2] == ':'; }

char* UserDisplayName(const Entry& user, char* name, std::size_t size) {
    if (size == 0) return name;
    std::snprintf(name, size, "%s %s", user.Field(3), user.Field(2));
    return name;
}

char* TrimTrailingBlanks(char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
    text[length] = '\0';
    return text;
}

StatsFile::StatsFile(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') return;
    const std::filesystem::path path = win::TranslatePath(fileName);
    // Only a plain file: a device or a pipe of that name could block the open
    // or never end, and the host waits on every screen.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    // Binary mode: the reader itself drops the carriage return before a line feed.
    file.reset(std::fopen(path.c_str(), "rb"));
}

bool StatsFile::ReadLine(char* line, std::size_t size) {
    if (size > 0) line[0] = '\0';
    if (!file) return false;
    int c = std::getc(file.get());
    if (c == EOF) return false;

    std::size_t length = 0;
    bool whole = true;
    for (; c != EOF && c != '\n'; c = std::getc(file.get())) {
        if (length + 1 < size) {
            line[length++] = static_cast<char>(c);
        } else {
            whole = false;
        }
    }
    if (whole && length > 0 && line[length - 1] == '\r') --length;
    if (size > 0) line[length] = '\0';
    return true;
}

int StatsFile::SkipLines(int count) {
    int skipped = 0;
    char scratch[8];
    while (skipped < count && ReadLine(scratch, sizeof scratch)) ++skipped;
    return skipped;
}

std::optional<int32_t> StatsFile::ReadNumberLine(std::size_t lineSize) {
    char line[kValueLineSize];
    if (!ReadLine(line, std::min(lineSize, sizeof line))) return std::nullopt;
    return ParseNumber(line);
}

bool StatsFile::FindSection(const char* tag, char* header, std::size_t size) {
    const std::size_t tagLength = std::strlen(tag);
    while (ReadLine(header, size)) {
        if (std::strncmp(header, tag, tagLength) == 0) return true;
    }
    return false;
}

std::optional<int16_t> StatsFile::FindCountedSection(const char* tag) {
    char header[kStatsLineSize];
    if (!FindSection(tag, header, sizeof header)) return std::nullopt;
    return Low16(HeaderNumber(header, tag));
}

bool StatsFile::ReadEntry(const EntryLayout& layout, Entry& entry) {
    char line[kStatsLineSize];
    const bool read = ReadLine(line, std::min(layout.lineSize, sizeof line));
    ParseEntry(line, layout, entry);
    return read;
}

std::optional<int16_t> ReadHeaderValue(const char* tag, const char* fileName) {
    StatsFile file(fileName);
    return file.FindCountedSection(tag);
}

std::optional<int32_t> ReadTotalCalls(const char* fileName) {
    StatsFile file(fileName);
    char header[kStatsLineSize];
    if (!file.FindSection(kTagTotalCalls, header, sizeof header)) return std::nullopt;
    // The one header whose number starts right after the tag.
    return ParseNumber(header + std::strlen(kTagTotalCalls));
}

std::optional<int32_t> ReadTotalUsers(const char* fileName) {
    StatsFile file(fileName);
    return file.ReadNumberLine(kUserListLineSize);
}

bool ReadSectionValues(const char* tag, int16_t* values, int count, const char* fileName) {
    for (int i = 0; i < count; ++i) values[i] = 0;
    StatsFile file(fileName);
    char line[kValueLineSize];
    if (!file.FindSection(tag, line, sizeof line)) return false;
    for (int i = 0; i < count; ++i) {
        const std::optional<int32_t> value = file.ReadNumberLine(kValueLineSize);
        if (!value) break;
        values[i] = Low16(*value);
    }
    return true;
}
