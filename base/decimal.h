// The one reader of decimal numbers at the start of a text. The board's
// texts hold numbers the way the old C library read them: optional blanks,
// an optional sign, then digits up to the first other character; what
// happens to a number too large for its type is the caller's named choice,
// because the 16-bit host wraps where the settings service saturates.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

namespace base {

// What a number too large for the result type becomes.
enum class Overflow {
    Wrap,      // the low bits, as unsigned arithmetic of that width gives them
    Saturate,  // the largest (or, negative, the smallest) value of the type
};
enum class LeadingBlanks { Skip, Keep };
enum class Sign { Accept, DigitsOnly };

struct DecimalOptions {
    Overflow overflow = Overflow::Saturate;
    LeadingBlanks blanks = LeadingBlanks::Skip;
    Sign sign = Sign::Accept;
};

template <typename T>
struct DecimalResult {
    T value = 0;
    size_t used = 0;       // characters consumed, blanks and sign included
    bool digits = false;   // at least one digit was read
    bool overflowed = false;
};

// Reads the number that starts `text`. Blanks are spaces and tabs. A text
// without digits gives 0 with `digits` false.
template <typename T>
DecimalResult<T> ParseDecimal(std::string_view text, DecimalOptions options = {}) {
    static_assert(std::is_integral_v<T>);
    using Unsigned = std::make_unsigned_t<T>;
    DecimalResult<T> result;
    size_t at = 0;
    if (options.blanks == LeadingBlanks::Skip) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    }
    bool negative = false;
    if (options.sign == Sign::Accept && at < text.size() && (text[at] == '-' || text[at] == '+')) {
        // A sign without a digit after it is no number: nothing is consumed.
        if (at + 1 >= text.size() || text[at + 1] < '0' || text[at + 1] > '9') return result;
        negative = text[at] == '-';
        ++at;
    }
    // The magnitude that still fits: for a negative signed number one more.
    Unsigned limit = static_cast<Unsigned>(std::numeric_limits<T>::max());
    if (negative && std::is_signed_v<T>) limit = static_cast<Unsigned>(limit + 1u);
    Unsigned wrapped = 0;
    Unsigned magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const auto digit = static_cast<Unsigned>(text[at] - '0');
        result.digits = true;
        wrapped = static_cast<Unsigned>(wrapped * 10u + digit);
        if (!result.overflowed) {
            if (magnitude > static_cast<Unsigned>((limit - digit) / 10u)) {
                result.overflowed = true;
            } else {
                magnitude = static_cast<Unsigned>(magnitude * 10u + digit);
            }
        }
    }
    if (!result.digits) return DecimalResult<T>{};
    result.used = at;
    if (options.overflow == Overflow::Wrap) {
        const Unsigned bits = negative ? static_cast<Unsigned>(Unsigned{0} - wrapped) : wrapped;
        result.value = static_cast<T>(bits);
    } else if (result.overflowed) {
        result.value = negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    } else if (negative) {
        result.value = static_cast<T>(Unsigned{0} - magnitude);
    } else {
        result.value = static_cast<T>(magnitude);
    }
    return result;
}

// The value alone, for callers that only need the number.
template <typename T>
T LeadingDecimal(std::string_view text, DecimalOptions options = {}) {
    return ParseDecimal<T>(text, options).value;
}

}  // namespace base
