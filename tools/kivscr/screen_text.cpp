// Dumping screen files to their text form and building them back.
#include "tools/kivscr/screen_text.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/decimal.h"
#include "base/endian.h"
#include "screenfile/reader.h"
#include "screenfile/writer.h"

namespace kivscr {
namespace {

using Bytes = std::string;  // raw bytes, one char each

using screenfile::RecordType;
using screenfile::RecordView;

// The cast matters where char is signed: without it a byte of 0x80 or more would turn negative,
// and 0xFF would be formatted as ffffffff instead of ff.
uint8_t At(std::string_view bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

uint8_t TypeByte(RecordType type) { return static_cast<uint8_t>(type); }

// ---------------------------------------------------------------- dumping

std::string Quote(std::string_view text) {
    // Escaping keeps the dump line-based and plain ASCII: a newline becomes \x0a, a NUL \x00 and
    // the Latin-1 byte 0xE9 \xe9. LineParser::ReadString undoes each of these forms, so a quoted
    // string comes back with the same bytes.
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // Five chars hold the backslash, the x, two digits and the terminating NUL.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        }
    }
    return out + "\"";
}

// Hex bytes separated by blanks, or run together (for tail=).
std::string Hex(std::string_view bytes, bool separated = true) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char pair[4];
        // No blank before the first pair, so "AB" gives "41 42", or "4142" when not separated. A
        // tail needs the joined form because a blank would end its token when the line is read
        // back.
        std::snprintf(pair, sizeof pair, i == 0 || !separated ? "%02x" : " %02x", At(bytes, i));
        out += pair;
    }
    return out;
}

// Two consecutive 16-bit words, x first and y two bytes after it. The caller must already have
// checked that the record reaches offset + 3.
std::string Point(const RecordView& record, int offset) {
    return std::to_string(record.Word(offset)) + "," + std::to_string(record.Word(offset + 2));
}

// Two points back to back, eight bytes in all; RectField and List read the same order x1,y1,x2,y2.
std::string Rect(const RecordView& record, int offset) {
    return Point(record, offset) + "," + Point(record, offset + 4);
}

// Quoted NUL-terminated strings of `rest`, then the bytes after the last NUL.
std::string Strings(std::string_view rest) {
    // Each piece brings its own leading blank, so callers append the result directly. The bytes
    // 'A' 00 00 01 give ` "A" "" tail=01`: two adjacent NULs make an empty string, and what
    // follows the last NUL is kept as the tail.
    std::string out;
    size_t start = 0;
    for (size_t nul = rest.find('\0'); nul != std::string_view::npos;
         nul = rest.find('\0', start)) {
        out += " " + Quote(rest.substr(start, nul - start));
        start = nul + 1;
    }
    if (start < rest.size()) out += " tail=" + Hex(rest.substr(start), false);
    return out;
}

// The named form of a whole record, or nothing when its type has none or
// the record does not fit it.
std::optional<std::string> NamedForm(const RecordView& record) {
    using namespace screenfile;  // the record layouts
    // Bits that the masks below drop are not reported here. DumpScreen rebuilds each named form
    // and discards it when the bytes differ, so this function may be lossy but must not read past
    // the record.
    const RecordType type = record.Type();
    const std::string_view bytes = record.Bytes();
    const std::string colourFill = [&] {
        // This runs for every record type, before the switch has looked at the length, so a record
        // too short for the fields ahead of the rectangle has to be stopped here. The empty result
        // is used only by the box and pie cases, which test their exact length first.
        if (record.size() < kFillRectOffset + 1) return std::string();
        // One byte carries both colours: the background is the high four bits, so 0x2F gives bg=2.
        const uint8_t colours = record.Byte(kFillColoursOffset);
        return "outline=" + std::to_string(record.Byte(kFillOutlineColourOffset) & kColourMask) +
               " width=" +
               std::to_string(record.Byte(kFillOutlineWidthOffset) &
                              (type == RecordType::kPieSlice ? kPieWidthMask : 0xFF)) +
               " pattern=" + std::to_string(record.Byte(kFillPatternOffset) & kPatternMask) +
               " fg=" + std::to_string(colours & kColourMask) +
               " bg=" + std::to_string(colours >> 4);
    }();
    // Lines, boxes and pies have a fixed length and must match it exactly, since their text form
    // has no place for extra bytes. Text, button and library records are open-ended: they need a
    // minimum length, and surplus bytes go to tail=.
    switch (type) {
        case RecordType::kLine:
            if (record.size() != kLineRecordLength) return std::nullopt;
            return "line colour=" + std::to_string(record.Byte(kLineColourOffset) & kColourMask) +
                   " width=" + std::to_string(record.Byte(kLineWidthOffset)) +
                   " from=" + Point(record, kLineFromOffset) +
                   " to=" + Point(record, kLineToOffset);
        case RecordType::kBox:
            if (record.size() != kBoxRecordLength) return std::nullopt;
            return "box " + colourFill + " rect=" + Rect(record, kFillRectOffset);
        case RecordType::kPieSlice:
            if (record.size() != kPieSliceRecordLength) return std::nullopt;
            return "pie " + colourFill + " rect=" + Rect(record, kFillRectOffset) +
                   " start=" + Point(record, kPieStartOffset) +
                   " end=" + Point(record, kPieEndOffset);
        case RecordType::kText: {
            // At least one byte must follow the fixed part, because even an empty text has its NUL
            // there.
            if (record.size() <= static_cast<size_t>(kTextOffset)) return std::nullopt;
            std::string_view rest = bytes.substr(kTextOffset);
            size_t nul = rest.find('\0');
            // The builder ends the text with a NUL in every case, so a record without one could
            // not be rebuilt from a named form and is left to the hex form.
            if (nul == std::string_view::npos) return std::nullopt;
            const uint8_t attribute = record.Byte(kTextAttributeOffset);
            std::string out = "text font=";
            for (int i = 0; i < kTextFontSize; ++i) {
                if (i > 0) out += ",";
                out += std::to_string(record.Byte(kTextFontOffset + i));
            }
            out += " colour=" + std::to_string(attribute & kTextColourMask);
            // Flags appear as bare words and only when set; BuildNamed sets the same bits from the
            // same words, in whatever order they stand.
            if (attribute & kTextCentred) out += " centre";
            if (attribute & kTextRightAligned) out += " right";
            if (attribute & kTextFlag6) out += " flag6";
            if (attribute & kTextFlag7) out += " flag7";
            out += " rect=" + Rect(record, kTextRectOffset) + " " + Quote(rest.substr(0, nul));
            // Only the first NUL ends the text. Later bytes, even if they look like another
            // string, become the tail, because a text line takes exactly one string.
            if (nul + 1 < rest.size()) out += " tail=" + Hex(rest.substr(nul + 1), false);
            return out;
        }
        case RecordType::kButton:
            // A button may end right after its action byte: with no strings at all the length
            // equals kButtonTextOffset, hence < here and not <= as for text.
            if (record.size() < static_cast<size_t>(kButtonTextOffset)) return std::nullopt;
            return "button tag=" + std::to_string(record.Byte(kButtonTagOffset)) +
                   " action=" + std::to_string(record.Byte(kButtonActionOffset)) +
                   Strings(bytes.substr(kButtonTextOffset));
        case RecordType::kDisplayLibrary: {
            if (record.size() < static_cast<size_t>(kDisplayLibraryParameterOffset))
                return std::nullopt;
            // The name lies in a fixed-width field and must end within it. Bytes between its NUL
            // and the end of the field are not shown; if one of them is not zero, the rebuilt
            // record differs and DumpScreen falls back to the hex form.
            std::string_view field =
                bytes.substr(kDisplayLibraryNameOffset, kDisplayLibraryNameField);
            size_t nul = field.find('\0');
            if (nul == std::string_view::npos) return std::nullopt;
            return "library " + Quote(field.substr(0, nul)) +
                   Strings(bytes.substr(kDisplayLibraryParameterOffset));
        }
        default:
            return std::nullopt;
    }
}

// ---------------------------------------------------------------- building

int HexDigit(char c) {
    // Returns 0 to 15, or -1 for a character that is no hex digit; callers test the sign before
    // using the value.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One word of a line: a bare word, key=value, or a quoted string.
struct Token {
    std::string key;    // empty for strings and bare words
    std::string value;  // the word, the value, or the string's bytes
    // Tells the string "box" from the word box. Both have an empty key, so code that looks for a
    // bare word must test this as well as the key.
    bool quoted = false;
};

// Splits one line into tokens without judging what they mean. It holds only a view of the line, so
// the text must outlive the parser. Strings end up as raw Latin-1 bytes, the form in which they go
// into a record.
class LineParser {
  public:
    explicit LineParser(std::string_view line) : line_(line) {}

    // Splits the line into tokens; false with error() on a malformed string.
    bool Tokenize(std::vector<Token>& tokens) {
        size_t i = 0;
        while (true) {
            // The carriage return counts as a blank, so text with CRLF line ends parses like text
            // with LF.
            while (i < line_.size() && (line_[i] == ' ' || line_[i] == '\t' || line_[i] == '\r'))
                ++i;
            // A '#' between tokens starts a comment to the end of the line. An empty or
            // comment-only line therefore succeeds with no tokens, and BuildScreen skips it.
            if (i >= line_.size() || line_[i] == '#') return true;
            Token token;
            if (line_[i] == '"') {
                if (!ReadString(i, token.value)) return false;
                token.quoted = true;
            } else {
                size_t start = i;
                // A '#' also ends a word, so `width=3#thin` reads as width=3 and a comment. Blanks
                // end it too, which is why number lists must be written as 1,2 without a blank
                // after the comma.
                while (i < line_.size() && line_[i] != ' ' && line_[i] != '\t' &&
                       line_[i] != '\r' && line_[i] != '#') {
                    // A quote inside a word, as in `name="x"`, is refused: values of key=value are
                    // plain words, and strings are told apart by position alone.
                    if (line_[i] == '"') {
                        error_ = "a string must stand on its own";
                        return false;
                    }
                    ++i;
                }
                std::string word(line_.substr(start, i - start));
                // The first '=' divides the word; later ones stay in the value, so a=b=c has the
                // key a and the value b=c.
                size_t equals = word.find('=');
                if (equals != std::string::npos) {
                    token.key = word.substr(0, equals);
                    token.value = word.substr(equals + 1);
                } else {
                    token.value = word;
                }
            }
            tokens.push_back(std::move(token));
        }
    }

    // Meaningful only after Tokenize has returned false.
    const std::string& error() const { return error_; }

  private:
    // A string from the opening quote at i; the bytes are Latin-1. Escapes:
    // \\, \" and \xNN; other bytes stand for themselves, and UTF-8 letters up
    // to U+00FF become their Latin-1 byte.
    bool ReadString(size_t& i, std::string& out) {
        // Steps over the opening quote. From here on i moves past whatever has been consumed, and
        // on success it is left just behind the closing quote, where Tokenize goes on.
        ++i;
        while (i < line_.size()) {
            unsigned char c = static_cast<unsigned char>(line_[i]);
            if (c == '"') {
                ++i;
                // The closing quote must be followed by a blank, a comment or the end of the line,
                // so `"a""b"` is an error and not two strings.
                if (i < line_.size() && line_[i] != ' ' && line_[i] != '\t' && line_[i] != '\r' &&
                    line_[i] != '#') {
                    error_ = "a string must stand on its own";
                    return false;
                }
                return true;
            }
            if (c == '\\') {
                // The bounds test comes first: a backslash as the last character of the line has
                // nothing after it to look at and falls through to the escape error.
                if (i + 1 < line_.size() && (line_[i + 1] == '\\' || line_[i + 1] == '"')) {
                    out += line_[i + 1];
                    i += 2;
                    continue;
                }
                // Exactly two digits are taken, so \x414 is the byte 0x41 followed by the
                // character 4. The value is at most 255 and fits one byte.
                if (i + 3 < line_.size() && line_[i + 1] == 'x' && HexDigit(line_[i + 2]) >= 0 &&
                    HexDigit(line_[i + 3]) >= 0) {
                    out += static_cast<char>(HexDigit(line_[i + 2]) * 16 + HexDigit(line_[i + 3]));
                    i += 4;
                    continue;
                }
                error_ = "bad escape in string (use \\\\, \\\" or \\xNN)";
                return false;
            }
            if (c < 0x80) {
                out += static_cast<char>(c);
                ++i;
                continue;
            }
            // UTF-8 of U+0080 to U+00FF is C2 or C3 followed by one continuation byte.
            if ((c == 0xC2 || c == 0xC3) && i + 1 < line_.size() &&
                (static_cast<unsigned char>(line_[i + 1]) & 0xC0) == 0x80) {
                // The low two bits of the lead byte become the top two of the result. For é, C3
                // A9, that is 3 << 6 = 0xC0, joined with 0x29 to make 0xE9.
                out += static_cast<char>(((c & 0x03) << 6) |
                                         (static_cast<unsigned char>(line_[i + 1]) & 0x3F));
                i += 2;
                continue;
            }
            error_ = "a character outside Latin-1 in string (write it as \\xNN)";
            return false;
        }
        error_ = "unterminated string";
        return false;
    }

    std::string_view line_;
    // Set just before each return of false, and not cleared otherwise.
    std::string error_;
};

// A number of the text form: decimal, or hexadecimal after "0x", either of them
// with a '-' before it, and at most 0xFFFFFF.
std::optional<long> ParseNumber(const std::string& text) {
    constexpr long kLargest = 0xFFFFFF;
    std::string_view digits = text;
    // The sign is taken off first, so the same limit applies to both directions and -0x10 is read
    // as -16.
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    long value = 0;
    // More than two characters are required, so a lone "0x" is not taken for a hexadecimal number
    // with no digits.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        for (const char c : digits.substr(2)) {
            const int digit = HexDigit(c);
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
            // Checked after every digit, not at the end: the value stays so small that the next
            // multiplication by 16 cannot overflow even a 32-bit long, however many digits follow.
            if (value > kLargest) return std::nullopt;
        }
    } else {
        const base::DecimalResult<long> decimal = base::ParseDecimal<long>(
            digits, {.blanks = base::LeadingBlanks::Keep, .sign = base::Sign::DigitsOnly});
        // The whole text must have been used, so a number with something behind it, such as 12px,
        // is refused and not cut short.
        if (!decimal.digits || decimal.used != digits.size() || decimal.value > kLargest)
            return std::nullopt;
        value = decimal.value;
    }
    return negative ? -value : value;
}

// Hex bytes, in pairs; blanks between pairs are optional.
std::optional<Bytes> ParseHex(const std::vector<Token>& tokens, size_t first, std::string& error) {
    // Reading starts at token `first`, behind the item name and its number. "4142" and "41 42"
    // give the same two bytes, and no tokens at all give an empty result, which is valid.
    Bytes out;
    for (size_t t = first; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        // Pairs may not straddle a blank: "4 1" is refused, because each token must hold an even
        // number of digits.
        if (token.quoted || !token.key.empty() || token.value.size() % 2 != 0) {
            error = "expected hex bytes, found '" + token.value + "'";
            return std::nullopt;
        }
        for (size_t i = 0; i < token.value.size(); i += 2) {
            // With the prefix in front, both characters have to be hex digits; a sign inside the
            // pair is rejected, so the result is between 0 and 255.
            auto byte = ParseNumber("0x" + token.value.substr(i, 2));
            if (!byte) {
                error = "expected hex bytes, found '" + token.value + "'";
                return std::nullopt;
            }
            out += static_cast<char>(*byte);
        }
    }
    return out;
}

// The fields of one named record line, checked and converted.
class Fields {
  public:
    // Token 0 is the item name and is skipped. The rest is sorted into three stores, from which
    // the field methods remove what they use; Finished then reports whatever is left. The caller's
    // error string is shared by reference and must start out empty, as Finished takes any text in
    // it for a failure.
    Fields(const std::vector<Token>& tokens, std::string& error) : error_(error) {
        for (size_t i = 1; i < tokens.size(); ++i) {
            const Token& token = tokens[i];
            if (token.quoted)
                strings_.push_back(token.value);
            else if (token.key.empty())
                words_.push_back(token.value);
            else
                values_.emplace_back(token.key, token.value);
        }
    }

    // A number field (default 0) within [low, high].
    std::optional<long> Number(const char* key, long low, long high) {
        // An absent field yields 0 without a range check, and an empty optional is kept for
        // failure. Callers must therefore test the optional, not the number.
        std::optional<std::string> text = Take(key);
        if (!text) return 0;
        auto value = ParseNumber(*text);
        if (!value || *value < low || *value > high) {
            Fail(std::string(key) + " must be a number from " + std::to_string(low) + " to " +
                 std::to_string(high));
            return std::nullopt;
        }
        return value;
    }

    // A list of n comma-separated numbers (default all 0), bytes or 16-bit words.
    std::optional<std::vector<long>> Numbers(const char* key, int n, bool words) {
        std::optional<std::string> text = Take(key);
        std::vector<std::string> parts;
        if (!text) {
            parts.assign(n, "0");
        } else {
            size_t start = 0;
            while (true) {
                size_t comma = text->find(',', start);
                // Without a further comma the length runs past the end and substr stops at the end
                // of the text. A trailing comma counts as one more, empty part: "1,2," has three.
                parts.push_back(text->substr(start, comma - start));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
        if (static_cast<int>(parts.size()) != n) {
            Fail(std::string(key) + " needs " + std::to_string(n) + " numbers separated by commas");
            return std::nullopt;
        }
        std::vector<long> numbers;
        for (const std::string& part : parts) {
            auto value = ParseNumber(part);
            // Words may be written signed or unsigned, from -32768 to 65535, and both notations
            // reach the same 16 bits. Bytes accept 0 to 255 only.
            long low = words ? -32768 : 0, high = words ? 65535 : 255;
            if (!value || *value < low || *value > high) {
                Fail(std::string(key) + ": '" + part + "' is not a " +
                     (words ? "16-bit number" : "byte"));
                return std::nullopt;
            }
            numbers.push_back(*value);
        }
        return numbers;
    }

    // The same appended to `out` as bytes or little-endian words.
    bool List(const char* key, int n, bool words, Bytes& out) {
        // The whole list is checked before the first byte is appended, so `out` is untouched on
        // failure. With words, 258 is written as 02 01, and both -1 and 65535 as FF FF.
        const std::optional<std::vector<long>> numbers = Numbers(key, n, words);
        if (!numbers) return false;
        for (const long value : *numbers) {
            if (words) {
                base::AppendLE16(out, static_cast<uint16_t>(value));
            } else {
                out += static_cast<char>(value);
            }
        }
        return true;
    }

    // X,Y as a point of a record (65535 is the word -1).
    std::optional<screenfile::Point> PointField(const char* key) {
        const std::optional<std::vector<long>> xy = Numbers(key, 2, true);
        if (!xy) return std::nullopt;
        // The cast folds the upper half of the unsigned range onto the negative numbers: 65535
        // becomes -1 and 32768 becomes -32768.
        return screenfile::Point{static_cast<int16_t>((*xy)[0]), static_cast<int16_t>((*xy)[1])};
    }

    // X1,Y1,X2,Y2 as a rectangle of a record.
    std::optional<screenfile::Rect> RectField(const char* key) {
        const std::optional<std::vector<long>> r = Numbers(key, 4, true);
        if (!r) return std::nullopt;
        return screenfile::Rect{static_cast<int16_t>((*r)[0]), static_cast<int16_t>((*r)[1]),
                                static_cast<int16_t>((*r)[2]), static_cast<int16_t>((*r)[3])};
    }

    // The bytes of tail=, or an empty string when there is none; nothing is returned only for
    // malformed hex.
    std::optional<Bytes> Tail() {
        std::optional<std::string> text = Take("tail");
        if (!text) return Bytes();
        // ParseHex works on a token list, so the value is wrapped as token 1, with an unused token
        // 0 standing where a line has its item name.
        std::vector<Token> tokens(2);
        tokens[1].value = *text;
        auto bytes = ParseHex(tokens, 1, error_);
        return bytes;
    }

    // Takes one occurrence only. A flag written twice leaves the second behind, and Finished
    // reports it as unknown.
    bool Word(const char* word) {
        for (auto it = words_.begin(); it != words_.end(); ++it) {
            if (*it == word) {
                words_.erase(it);
                return true;
            }
        }
        return false;
    }

    // Strings are not removed when used, and Finished does not look at them. Each kind of record
    // has to check their number itself where it matters.
    std::vector<std::string>& Strings() { return strings_; }

    // Everything has been taken: no unknown field or word is left over.
    bool Finished() {
        // An earlier failure wins over leftovers. This is what lets BuildNamed call Fail without
        // returning at once: the message waits here and stops the record.
        if (!error_.empty()) return false;
        if (!values_.empty()) return Fail("unknown field '" + values_.front().first + "'");
        if (!words_.empty()) return Fail("unknown word '" + words_.front() + "'");
        return true;
    }

    // Keeps the first message, so a later complaint does not hide the cause. The constant false
    // lets callers write `return Fail(...)`.
    bool Fail(const std::string& message) {
        if (error_.empty()) error_ = message;
        return false;
    }

  private:
    // Removes the first field of that name and returns its value. In `width=1 width=2` the 1 is
    // used and the second stays for Finished to report.
    std::optional<std::string> Take(const char* key) {
        for (auto it = values_.begin(); it != values_.end(); ++it) {
            if (it->first == key) {
                std::string value = it->second;
                values_.erase(it);
                return value;
            }
        }
        return std::nullopt;
    }

    // A list and not a map, so that repeated keys survive and the first leftover in line order is
    // the one reported.
    std::vector<std::pair<std::string, std::string>> values_;
    std::vector<std::string> words_;
    std::vector<std::string> strings_;
    std::string& error_;
};

// The body (type byte first) of a named record line.
std::optional<Bytes> BuildNamed(const std::string& kind, const std::vector<Token>& tokens,
                                std::string& error) {
    Fields fields(tokens, error);
    Bytes body;
    auto joinStrings = [&](size_t from) {
        Bytes out;
        // Every string gets its own NUL, so "OK" adds 4F 4B 00 and an empty string a single 00.
        for (size_t i = from; i < fields.Strings().size(); ++i) out += fields.Strings()[i] + '\0';
        return out;
    };
    // Lines, boxes and pie slices are the records the screen plug-in writes:
    // composed by the same writers.
    screenfile::ByteSink record;
    if (kind == "line") {
        auto colour = fields.Number("colour", 0, 15);
        auto width = fields.Number("width", 0, 255);
        // Both fields are fetched before the test; if both are bad, the message is that of the
        // colour, since Fail keeps the first.
        if (!colour || !width) return std::nullopt;
        auto from = fields.PointField("from");
        if (!from) return std::nullopt;
        auto to = fields.PointField("to");
        if (!to) return std::nullopt;
        WriteLineRecord(record, static_cast<uint8_t>(*colour), static_cast<uint8_t>(*width), *from,
                        *to);
        // The writer's output begins with the byte in front of the type. It is cut off because
        // BuildScreen puts the length before every body itself.
        body = record.bytes.substr(1);
        if (!fields.Strings().empty()) fields.Fail("a line record has no text");
    } else if (kind == "box" || kind == "pie") {
        const bool pie = kind == "pie";
        auto outline = fields.Number("outline", 0, 15);
        // A pie has one bit less for its width, matching the mask NamedForm applies to pies; the
        // top bit of that byte is not part of the number.
        auto width = fields.Number("width", 0, pie ? 127 : 255);
        auto pattern = fields.Number("pattern", 0, 63);
        auto fg = fields.Number("fg", 0, 15);
        auto bg = fields.Number("bg", 0, 15);
        if (!outline || !width || !pattern || !fg || !bg) return std::nullopt;
        auto rect = fields.RectField("rect");
        if (!rect) return std::nullopt;
        // The cast loses nothing: Number has already limited every value to a byte, and the
        // optionals were tested above.
        const auto byte = [](std::optional<long> value) { return static_cast<uint8_t>(*value); };
        if (pie) {
            auto start = fields.PointField("start");
            if (!start) return std::nullopt;
            auto end = fields.PointField("end");
            if (!end) return std::nullopt;
            WritePieSliceRecord(record, byte(outline), byte(width), byte(pattern), byte(fg),
                                byte(bg), *rect, *start, *end);
        } else {
            WriteBoxRecord(record, byte(outline), byte(width), byte(pattern), byte(fg), byte(bg),
                           *rect);
        }
        body = record.bytes.substr(1);
        if (!fields.Strings().empty()) fields.Fail("a " + kind + " record has no text");
    } else if (kind == "text") {
        body += static_cast<char>(TypeByte(RecordType::kText));
        // From here the calls append straight to the body, so their order is the record layout:
        // type, font, attribute, rectangle, text. Moving one would shift the bytes after it.
        if (!fields.List("font", 4, false, body)) return std::nullopt;
        auto colour = fields.Number("colour", 0, 15);
        if (!colour) return std::nullopt;
        uint8_t attribute = static_cast<uint8_t>(*colour);
        if (fields.Word("centre")) attribute |= screenfile::kTextCentred;
        if (fields.Word("right")) attribute |= screenfile::kTextRightAligned;
        if (fields.Word("flag6")) attribute |= screenfile::kTextFlag6;
        if (fields.Word("flag7")) attribute |= screenfile::kTextFlag7;
        body += static_cast<char>(attribute);
        if (!fields.List("rect", 4, true, body)) return std::nullopt;
        // The string is required even when the text is empty; it is then written as "".
        if (fields.Strings().size() != 1) {
            fields.Fail("a text record takes exactly one string");
            return std::nullopt;
        }
        body += joinStrings(0);
    } else if (kind == "button") {
        auto tag = fields.Number("tag", 0, 255);
        auto action = fields.Number("action", 0, 255);
        if (!tag || !action) return std::nullopt;
        body += static_cast<char>(TypeByte(RecordType::kButton));
        body += static_cast<char>(*tag);
        body += static_cast<char>(*action);
        body += joinStrings(0);
    } else if (kind == "library") {
        // The strict comparison leaves room for at least one NUL in the field, without which
        // NamedForm could not find the end of the name.
        if (fields.Strings().empty() ||
            fields.Strings()[0].size() >= screenfile::kDisplayLibraryNameField) {
            fields.Fail("a library record starts with a name of at most 12 characters");
            return std::nullopt;
        }
        body += static_cast<char>(TypeByte(RecordType::kDisplayLibrary));
        Bytes name = fields.Strings()[0];
        // Pads with NULs to the full field width, so the parameters start at a fixed offset
        // whatever the length of the name. They are the remaining strings, hence joinStrings(1).
        name.resize(screenfile::kDisplayLibraryNameField, '\0');
        body += name;
        body += joinStrings(1);
    } else {
        error = "unknown item '" + kind + "'";
        return std::nullopt;
    }
    auto tail = fields.Tail();
    if (!tail) return std::nullopt;
    // An empty `tail=` passes for every kind; only actual bytes are refused where the record has a
    // fixed length.
    if (!tail->empty() && kind != "text" && kind != "button" && kind != "library") {
        fields.Fail("a " + kind + " record has no tail");
        return std::nullopt;
    }
    body += *tail;
    // Must come after every field has been taken, tail included, or a valid field would be
    // reported as unknown.
    if (!fields.Finished()) return std::nullopt;
    return body;
}

}  // namespace

// Turns every item of the file into one line that BuildScreen can read. Empty input gives empty
// text, and empty text builds an empty screen again.
std::string DumpScreen(std::string_view screen) {
    std::string out;
    screenfile::Reader reader(screen);
    if (reader.Empty()) return out;
    out += "screen " + std::to_string(reader.Lead()) + "\n";
    RecordView record;
    for (screenfile::Reader::Item item;
         (item = reader.Next(record)) != screenfile::Reader::Item::kEnd;) {
        if (item == screenfile::Reader::Item::kEmpty) {
            out += "empty\n";
            continue;
        }
        if (item == screenfile::Reader::Item::kTruncated) {
            std::string rest = Hex(record.Bytes().substr(1));
            // The count is the one the file claims, followed by the bytes actually there: 05 01 02
            // at the end of a file becomes "truncated 5 01 02". Nothing can follow, so the loop
            // ends.
            out += "truncated " + std::to_string(record.Count()) +
                   (rest.empty() ? "" : " " + rest) + "\n";
            break;
        }
        // Drops the count byte; the body starts with the type byte and is not empty, since a count
        // of 0 was handled as an empty item.
        const std::string_view body = record.Bytes().substr(1);
        std::string line;
        // The named form only where it gives back exactly these bytes.
        if (auto named = NamedForm(record)) {
            // The candidate line is built as a one-record screen whose lead value does not matter.
            // The first two bytes of the result, lead and count, are skipped before comparing. A
            // box with a stray bit outside its pattern mask fails this test and is dumped as hex,
            // so no bit is lost.
            BuildResult check = BuildScreen("screen 0\n" + *named + "\n");
            if (check.ok && check.screen.substr(2) == body) line = *named;
        }
        if (line.empty()) {
            std::string rest = Hex(body.substr(1));
            // The general form fits any type and content: the body 05 0A FF becomes "record 5 0a
            // ff".
            line = "record " + std::to_string(record.TypeByte()) + (rest.empty() ? "" : " " + rest);
        }
        out += line + "\n";
    }
    return out;
}

// Builds the file line by line and stops at the first error, reported with its line number counted
// from 1. The bytes gather in a local string and reach the result only on success, so a failed
// build hands out no partial screen.
BuildResult BuildScreen(std::string_view text) {
    BuildResult result;
    Bytes screen;
    bool haveLead = false;
    bool truncatedSeen = false;
    int lineNumber = 0;
    size_t start = 0;
    // Returns a copy of the result as it stands, so itemLines still lists the items begun before
    // the error.
    auto fail = [&](const std::string& message) {
        result.ok = false;
        result.line = lineNumber;
        result.error = message;
        return result;
    };
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // For a last line without a newline this goes one past the size, which ends the loop; a
        // final newline does not produce an extra line.
        start = end + 1;
        ++lineNumber;

        LineParser parser(line);
        std::vector<Token> tokens;
        if (!parser.Tokenize(tokens)) return fail(parser.error());
        // Blank and comment lines are skipped after being counted, so reported line numbers match
        // the text as the user sees it. They may also stand before the screen line or after a
        // truncated record.
        if (tokens.empty()) continue;
        const Token& head = tokens[0];
        if (head.quoted || !head.key.empty()) return fail("a line starts with an item name");
        // A reader would take bytes placed after a truncated record for its missing ones, so no
        // item may come later.
        if (truncatedSeen) return fail("nothing may follow a truncated record");

        const std::string& kind = head.value;
        if (kind == "screen") {
            if (haveLead) return fail("the screen line comes once, first");
            if (tokens.size() != 2 || !tokens[1].key.empty() || tokens[1].quoted)
                return fail("screen takes the leading byte");
            auto lead = ParseNumber(tokens[1].value);
            if (!lead || *lead < 0 || *lead > 255)
                return fail("the leading byte must be a number from 0 to 255");
            // The leading byte is the first of the file and stands alone, without a count.
            screen += static_cast<char>(*lead);
            haveLead = true;
            continue;
        }
        if (!haveLead) return fail("the first line must be 'screen LEAD'");

        std::string error;
        // One entry per item, in file order, with the screen line left out; it is added before the
        // item is checked, so a faulty item has its entry too.
        result.itemLines.push_back(lineNumber);
        if (kind == "empty") {
            if (tokens.size() != 1) return fail("empty takes nothing");
            // An empty item is just a count of 0, with no type byte behind it.
            screen += '\0';
        } else if (kind == "record" || kind == "truncated") {
            if (tokens.size() < 2 || !tokens[1].key.empty() || tokens[1].quoted)
                return fail(kind + " takes a number, then hex bytes");
            auto number = ParseNumber(tokens[1].value);
            auto bytes = ParseHex(tokens, 2, error);
            if (!bytes) return fail(error);
            if (kind == "record") {
                if (!number || *number < 0 || *number > 255)
                    return fail("the record type must be a number from 0 to 255");
                // The count is a single byte and includes the type byte, so at most 254 hex bytes
                // fit. "record 5 0a ff" is written as 03 05 0A FF.
                if (bytes->size() + 1 > 255) return fail("a record holds at most 255 bytes");
                screen += static_cast<char>(bytes->size() + 1);
                screen += static_cast<char>(*number);
                screen += *bytes;
            } else {
                if (!number || *number < 1 || *number > 255)
                    return fail("the count must be a number from 1 to 255");
                // With as many bytes as its count the record would be complete and would read back
                // as an ordinary one, so the number must be larger.
                if (bytes->size() >= static_cast<size_t>(*number))
                    return fail("a truncated record has fewer bytes than its count");
                screen += static_cast<char>(*number);
                screen += *bytes;
                truncatedSeen = true;
            }
        } else {
            auto body = BuildNamed(kind, tokens, error);
            if (!body) return fail(error);
            // Strings and tail can be of any length, so the limit is checked once the body is
            // complete; a larger size would not fit the count byte written next.
            if (body->size() > 255) return fail("a record holds at most 255 bytes");
            screen += static_cast<char>(body->size());
            screen += *body;
        }
    }
    // Text without any item lines also ends here: "screen 7" alone builds a file of one byte.
    result.ok = true;
    result.screen = std::move(screen);
    return result;
}

}  // namespace kivscr
