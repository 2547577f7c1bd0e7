/*
 * Converts between 8-bit Windows-1252 texts and QString one character at a time, and changes
 * letter case within that character set. ByteToChar and CharToByte read the same table in opposite
 * directions, which is what makes a round trip exact. The public functions loop over these
 * helpers, and the buffer form of FromQt goes through the string form before it cuts the result.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kivui {
namespace {

// Bytes 0x80 to 0x9F of code page 1252. The five bytes the code page leaves
// undefined keep their Latin-1 control character, so that they round-trip too.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QChar ByteToChar(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return QChar(kHighControls[byte - 0x80]);
    return QChar(byte);
}

char CharToByte(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
    // The table index gives the byte: U+2019 stands at index 18, so it becomes 0x80 + 18 = 0x92.
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == u) return static_cast<char>(0x80 + i);
    }
    return '?';
}

bool In1252(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return true;
    return std::find(kHighControls.begin(), kHighControls.end(), u) != kHighControls.end();
}

template <class F>
QString MapCase(const QString& text, F change) {
    QString result = text;
    for (QChar& c : result) {
        // QChar maps one character to one character, so the length cannot change. The capital of
        // 0xFF is U+0178, which is in the table and is therefore taken.
        const QChar changed = change(c);
        if (In1252(changed)) c = changed;
    }
    return result;
}

}  // namespace

QString ToLower1252(const QString& text) {
    return MapCase(text, [](QChar c) { return c.toLower(); });
}

QString ToUpper1252(const QString& text) {
    return MapCase(text, [](QChar c) { return c.toUpper(); });
}

QString ToQt(const char* text) {
    if (text == nullptr) return QString();
    return ToQt(std::string_view(text));
}

QString ToQt(std::string_view text) {
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text) result.append(ByteToChar(static_cast<unsigned char>(c)));
    return result;
}

std::string FromQt(const QString& text) {
    std::string result;
    result.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) result.push_back(CharToByte(c));
    return result;
}

int FromQt(const QString& text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    const std::string bytes = FromQt(text);
    // One byte is kept back for the terminator: "Hello" with size 4 copies "Hel" and returns 3.
    const int n = static_cast<int>(std::min<size_t>(bytes.size(), static_cast<size_t>(size - 1)));
    std::memcpy(buffer, bytes.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

}  // namespace kivui
