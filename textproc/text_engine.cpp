// Expanding the tokens of one word of a text template.
//
// Values, ratio figures and name tables are the screen plug-in's, except that
// the .L and .U forms use the ANSI case mapping and the statistics files are
// opened under their lower-case names. Nothing here draws: graphs, paged
// lists, drawing settings and the page numbers are recognised and give no
// text. The top lists give one entry's field, picked by number.
#include "textproc/text_engine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/stats.h"
#include "macros/list_kinds.h"
#include "macros/scan.h"
#include "macros/table.h"
#include "platform/ansi.h"
#include "textproc/kivprotp.h"

namespace {

// The instance's name tables as they stand, no page counters (the page
// tokens give nothing here), the ANSI case mapping and the lower-case names
// of the statistics files.
MacroSource MacroSourceOf(KivProTP& instance) {
    return {instance.HostHandle(),
            &instance.names,
            0,
            0,
            win::AnsiLower,
            win::AnsiUpper,
            kStatsFileNameLower,
            kUserListFileNameLower,
            &instance.stats,
            instance.now,
            &instance.dateTime};
}

// The field of entry n of a top list, written at `out` (room for a line of
// the file); its end. Entry min(n, N) of the N in its section, entry 1 for n
// of 0 or below. Nothing when the file or the section is missing, the section
// is empty, or its entry lines end early.
char* ListEntry(StatsFileCache& stats, ListKind list, ListField field, int32_t n, char* out) {
    const ListSource& source = SourceOf(list);
    StatsFile file(kStatsFileNameLower, &stats);
    const std::optional<int16_t> count = file.FindCountedSection(source.tag);
    if (!count || *count <= 0) return out;
    const int32_t entry = std::clamp<int32_t>(n, 1, *count);
    if (file.SkipLines(entry - 1) != entry - 1) return out;
    Entry fields;
    if (!file.ReadEntry(*source.layout, fields)) return out;
    ListRowText(list, field, fields, out, kStatsLineSize);
    return out + std::strlen(out);
}

// KIV.PROCESS('s template name: the argument up to its ')' (or the token's
// closing caret), at most 79 characters.
void NestedName(const char* argument, char (&name)[kNestedNameSize]) {
    size_t length = std::strcspn(argument, ")^");
    if (length > kNestedNameSize - 1) length = kNestedNameSize - 1;
    std::memcpy(name, argument, length);
    name[length] = '\0';
}

// The length of a value just formatted, by a plain loop: the library's wide
// loads would wait for the stores that wrote it.
size_t ValueLength(const ValueBuffer& value) {
    size_t length = 0;
    while (length < sizeof value && value[length] != '\0') ++length;
    return length;
}

// The actions of the shared scan, for ExpandWord: literal text appended as
// the scan finds it, and each token's text as the expander gives it.
class TextActions : public MacroActions {
  public:
    TextActions(KivProTP& instance, std::string& text) : expander_(instance), text_(text) {}

    void Literal(const char* text, size_t length) override {
        if (length > 0) text_.append(text, length);
    }

    ScanStep Token(const MacroRow& macro, const char* argument) override {
        // The token's text as the expander writes it for its row, through a
        // buffer of one token's size.
        char out[kMaxTokenText];
        const char* end = expander_.TokenText(macro, argument, out);
        text_.append(out, static_cast<size_t>(end - out));
        return ScanStep::kContinue;
    }

  private:
    // Only for its tokens' texts.
    struct Expander : WordExpander {
        using WordExpander::WordExpander;
        char* TokenText(const MacroRow& macro, const char* argument, char* out) {
            return Token(macro, argument, out);
        }
    };
    Expander expander_;
    std::string& text_;
};

#if defined(__SSE2__)
// The bits of the bytes that are a caret or the word's zero.
[[gnu::always_inline]] inline uint32_t CaretOrEndBits(__m128i bytes) {
    const __m128i carets = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('^'));
    const __m128i zeros = _mm_cmpeq_epi8(bytes, _mm_setzero_si128());
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(carets, zeros)));
}
#endif

// Copies the text at `p` up to the next caret or the end of the word to
// `out`, 16 bytes at a time (a few bytes behind it may be written over), and
// returns where it stopped. Text between tokens is mostly a few characters.
[[gnu::always_inline]] inline const char* CopyToCaret(const char* p, char*& out) {
#if defined(__SSE2__)
    while (true) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
        if (const uint32_t stops = CaretOrEndBits(bytes); stops != 0) {
            const int at = __builtin_ctz(stops);
            out += at;
            return p + at;
        }
        p += 16;
        out += 16;
    }
#else
    while (*p != '^' && *p != '\0') *out++ = *p++;
    return p;
#endif
}

// The next caret or the end of the word from `p` on.
[[gnu::always_inline]] inline const char* CaretOrEnd(const char* p) {
#if defined(__SSE2__)
    while (true) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (const uint32_t stops = CaretOrEndBits(bytes); stops != 0)
            return p + __builtin_ctz(stops);
        p += 16;
    }
#else
    while (*p != '^' && *p != '\0') ++p;
    return p;
#endif
}

}  // namespace

WordExpander::WordExpander(KivProTP& instance)
    : instance_(instance),
      names_(NamesOf(TextMacros())),
      source_(MacroSourceOf(instance)),
      rows_(TextMacros().data()) {}

char* WordExpander::Expand(const char* word, char* out) {
    // The word is read 16 bytes at a time, up to the block holding its zero;
    // its buffer has that room behind it, and the output room for the
    // bytes a block writes over behind the text.
    const char* p = word;
    while (true) {
        const char* caret = CopyToCaret(p, out);
        if (*caret == '\0') return out;
        // The name runs up to the caret that closes it; the look-up needs no
        // search of its own for it.
        const char* name = caret + 1;
        const char* closing = CaretOrEnd(name);
        const MacroMatch match = FindMacro(names_, name, *closing == '^' ? closing : nullptr);
        if (match.macro == nullptr) {
            p = name;  // the caret vanishes, the characters behind it stay
            continue;
        }
        out = Token(*match.macro, name + match.nameLength, out);
        // Behind the caret that closes the token, else at the end of the word.
        if (match.closing == nullptr) return out;
        p = match.closing + 1;
    }
}

char* WordExpander::LearnValueName(KnownName& known, const NameText& text, const char* name,
                                   const char* closing, char* out) {
    const MacroRow* value = ValueRow(FindMacro(names_, name, closing));
    known = {text, value, RepeatedValue{}};
    if (value == nullptr) return nullptr;
    char* end = ValueOf(*value, out);
    // The row's value, once formatted to be repeated, is repeated from here.
    if (value->text != TextForm::kNothing) {
        if (const RepeatedValue* repeated = RepeatedOf(*value);
            repeated != nullptr && repeated->length >= 0)
            known.repeated = *repeated;
    }
    return end;
}

char* WordExpander::Token(const MacroRow& macro, const char* argument, char* out) {
    switch (macro.family) {
        case MacroFamily::kValue: {
            // The page numbers of the paged lists, which do not exist here, the
            // birthday flag, which is a screen's, and the comment give nothing.
            if (macro.text == TextForm::kNothing) break;
            return Value(macro, out);
        }
        case MacroFamily::kNameTable:
            ReplaceNameTable(instance_.names, macro.nameTable, argument);
            break;
        case MacroFamily::kList: {
            // Only the top lists give an entry; today's callers and the user
            // list give nothing. A name with '(' takes the number of its
            // argument; the state and file-count names the digits behind
            // their closing caret, which stay in the text.
            if (!SourceOf(macro.list).topList) break;
            const char last = macro.name[std::strlen(macro.name) - 1];
            const char* number = last == '(' ? argument : argument + 1;
            return ListEntry(instance_.stats, macro.list, macro.field, ParseNumber(number), out);
        }
        case MacroFamily::kNestedProcess: {
            char name[kNestedNameSize];
            NestedName(argument, name);
            instance_.ProcessNested(name);
            break;
        }
        case MacroFamily::kFullPath:
            instance_.fullPathOn = true;
            break;
        case MacroFamily::kCaseMode:
            instance_.caseMode = macro.caseMode;
            break;
        default:  // drawing settings, DEFINEBAR, INCLUDE:, graphs
            break;
    }
    return out;
}

char* WordExpander::Value(const MacroRow& macro, char* out) {
    RepeatedValue* repeated = RepeatedOf(macro);
    if (repeated != nullptr && repeated->length >= 0) return Repeat(*repeated, out);
    // A missing new-users section leaves the value empty, and the word goes
    // on. MacroValue empties the value first; it is formatted where it goes
    // out.
    auto& value = *reinterpret_cast<ValueBuffer*>(out);
    MacroValue(macro.value, source_, value);
    const size_t length = ValueLength(value);
    if (repeated != nullptr && repeated->length == kNotFormatted) {
        if (FixedForRun(macro.value) && length <= sizeof repeated->text) {
            std::memcpy(repeated->text, value, length);
            repeated->length = static_cast<int8_t>(length);
        } else {
            repeated->length = kEveryToken;
        }
    }
    return out + length;
}

void ExpandWord(KivProTP& instance, char* word, std::string& text) {
    TextActions actions(instance, text);
    ScanMacros(word, TextMacros(), actions);
}
