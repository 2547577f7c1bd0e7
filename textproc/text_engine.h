// The text plug-in's macro engine: the screen engine's table and look-up on
// one word of plain text, with actions that produce plain text only.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "common/stats.h"
#include "macros/scan.h"
#include "macros/table.h"
#include "macros/values.h"

class KivProTP;

// The most one token adds to a word: a value, or a top list's entry.
inline constexpr size_t kMaxTokenText = std::max<size_t>(kValueSize, kStatsLineSize);

// The most the expansion of a word of `length` characters can hold: its own
// characters, and a token's text for every two of them (a token is a caret
// and a name at least), and one more.
constexpr size_t MaxExpansion(size_t length) { return length + (length / 2 + 1) * kMaxTokenText; }

// The bytes the expansion of a word may read behind its terminating zero,
// 16 at a time: the buffers that hold the words have this room behind them.
inline constexpr size_t kWordReadRoom = 16;

// The words of one template expanded in one pass each, straight into the
// output: the table's names and what the values read are set up once, as
// they stay the same for every word of the run.
class WordExpander {
  public:
    explicit WordExpander(KivProTP& instance);

    // Writes the expansion of `word` (NUL-terminated, left as it is, with
    // kWordReadRoom readable bytes behind its zero) at `out`, which has room
    // for MaxExpansion of the word's length, and returns the end of what it
    // wrote. Literal text and values come in order; a caret that starts no
    // name vanishes. Bytes behind the end may be written over, within the
    // room.
    char* Expand(const char* word, char* out);

    // The text of a word's token whose name lies between `name` (right
    // behind the opening caret) and `closing`, the next caret, when it is a
    // value name: written at `out` (room for kMaxTokenText, which may be
    // written over), and its end returned. Null, with nothing that counts
    // written, for any other name or none: the word is then expanded whole.
    // The name has kWordReadRoom readable bytes from its start on.
    char* ValueToken(const char* name, const char* closing, char* out);

  protected:
    // The text of a recognised token at `out` (room for kMaxTokenText); its
    // end. `argument` is the text right behind the name.
    char* Token(const MacroRow& macro, const char* argument, char* out);

  private:
    // A value that stays the same for the run (FixedForRun): formatted the
    // first time its name is met, then repeated. Longer ones, and the values
    // that change, are formatted at every token.
    static constexpr int8_t kNotFormatted = -1;
    static constexpr int8_t kEveryToken = -2;
    struct RepeatedValue {
        int8_t length = kNotFormatted;  // else kEveryToken or the text's length
        char text[32];
    };
    // A repeated value's text at `out` (room for kMaxTokenText); its end. The
    // whole of the text's room is copied, a fixed size the compiler copies in
    // two moves.
    static char* Repeat(const RepeatedValue& repeated, char* out) {
        static_assert(sizeof repeated.text <= kMaxTokenText);
        std::memcpy(out, repeated.text, sizeof repeated.text);
        return out + repeated.length;
    }

    // A name between carets as ValueToken met it: its text (up to 24
    // characters, held whole in three words), the value row it names (null
    // for any other row or none) and a copy of that row's repeated value,
    // once it is formatted. A look-up gives the same for the same text, so
    // the names a template repeats are known again without it.
    static constexpr size_t kKnownNameLength = 24;
    static constexpr int kKnownNameBits = 8;
    struct NameText {
        size_t length = SIZE_MAX;  // none
        uint64_t head = 0;
        uint64_t middle = 0;
        uint64_t tail = 0;
        bool operator==(const NameText&) const = default;
    };
    struct KnownName {
        NameText text;
        const MacroRow* value = nullptr;
        RepeatedValue repeated;
    };
    // What the expander keeps for its template, on the heap: a nested
    // template has an expander of its own.
    struct Kept {
        std::array<RepeatedValue, kTextMacroCount> repeated{};
        std::array<KnownName, size_t{1} << kKnownNameBits> names{};  // by a hash of the text
    };

    // The name's text in three words: its first eight bytes (those behind
    // a shorter one cleared), for a longer one its last eight, and for one
    // longer still the eight behind the first. Only the first eight are
    // read beyond the name, within the room behind it.
    static NameText TextOf(const char* name, size_t length) {
        NameText text;
        text.length = length;
        std::memcpy(&text.head, name, sizeof text.head);
        if (length < sizeof text.head) text.head &= (uint64_t{1} << (8 * length)) - 1;
        if (length > sizeof text.head)
            std::memcpy(&text.tail, name + length - sizeof text.tail, sizeof text.tail);
        if (length > 2 * sizeof text.head)
            std::memcpy(&text.middle, name + sizeof text.head, sizeof text.middle);
        return text;
    }
    // The known name a text is kept in.
    KnownName& KnownNameOf(const NameText& text) {
        const uint64_t hash =
            ((text.head ^ (text.tail * 0xC2B2AE3D27D4EB4Fu) ^ (text.middle * 0x165667B19E3779F9u)) +
             text.length) *
            0x9E3779B97F4A7C15u;
        return kept_->names[hash >> (64 - kKnownNameBits)];
    }
    // A name not known yet (or pushed out): looked up and kept.
    char* LearnValueName(KnownName& known, const NameText& text, const char* name,
                         const char* closing, char* out);

    // The value of a value name at `out`; its end.
    char* Value(const MacroRow& macro, char* out);
    // The same for a row ValueToken found, which may give nothing in a text.
    char* ValueOf(const MacroRow& macro, char* out) {
        return macro.text == TextForm::kNothing ? out : Value(macro, out);
    }
    // The value row a look-up found, or null.
    static const MacroRow* ValueRow(const MacroMatch& match) {
        return match.macro != nullptr && match.macro->family == MacroFamily::kValue ? match.macro
                                                                                    : nullptr;
    }
    // The repeated value of a row, or null for a row beyond the text table.
    RepeatedValue* RepeatedOf(const MacroRow& macro) {
        const auto row = static_cast<size_t>(&macro - rows_);
        return row < kept_->repeated.size() ? &kept_->repeated[row] : nullptr;
    }

    KivProTP& instance_;
    const MacroNames& names_;
    MacroSource source_;
    // The text table's rows.
    const MacroRow* rows_;
    std::unique_ptr<Kept> kept_ = std::make_unique<Kept>();
};

// Inline, as the driver calls it for most tokens: a name it knows with a
// value formatted once is a few loads, a compare and a copy.
[[gnu::always_inline]] inline char* WordExpander::ValueToken(const char* name, const char* closing,
                                                             char* out) {
    const auto length = static_cast<size_t>(closing - name);
    if (length > kKnownNameLength) {
        const MacroRow* value = ValueRow(FindMacro(names_, name, closing));
        return value != nullptr ? ValueOf(*value, out) : nullptr;
    }
    static_assert(sizeof(uint64_t) <= kWordReadRoom);
    const NameText text = TextOf(name, length);
    KnownName& known = KnownNameOf(text);
    if (!(known.text == text)) return LearnValueName(known, text, name, closing, out);
    if (known.repeated.length >= 0) return Repeat(known.repeated, out);
    return known.value != nullptr ? ValueOf(*known.value, out) : nullptr;
}

// Expands the tokens of `word` (NUL-terminated; the scan cuts it) with the
// shared token scan and appends literal text and values, in order, to `text`.
void ExpandWord(KivProTP& instance, char* word, std::string& text);
