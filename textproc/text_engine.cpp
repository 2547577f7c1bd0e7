// Expanding the tokens of one word of a text template.
//
// Values, ratio figures and name tables are the screen plug-in's, except that
// the .L and .U forms use the ANSI case mapping and the statistics files are
// opened under their lower-case names. Nothing here draws: graphs, paged
// lists, drawing settings and the page numbers are recognised and give no
// text. The top lists give one entry's field, picked by number.
#include "textproc/text_engine.h"

#include <algorithm>
#include <cstring>
#include <optional>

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

// Text between tokens up to this length is copied byte by byte.
constexpr int kShortLiteral = 16;

}  // namespace

WordExpander::WordExpander(KivProTP& instance)
    : instance_(instance),
      names_(NamesOf(TextMacros())),
      source_(MacroSourceOf(instance)),
      rows_(TextMacros().data()) {}

char* WordExpander::Expand(const char* word, char* out) {
    const char* p = word;
    while (true) {
        // The text up to the caret, or to the end of the word: mostly a few
        // characters between tokens, copied as they are looked at; a longer
        // text through the library.
        const char* caret = p;
        for (const char* shortEnd = p + kShortLiteral; caret < shortEnd; ++caret) {
            if (*caret == '^' || *caret == '\0') break;
            *out++ = *caret;
        }
        if (*caret != '^' && *caret != '\0') {
            const char* longEnd = strchrnul(caret, '^');
            const auto length = static_cast<size_t>(longEnd - caret);
            std::memcpy(out, caret, length);
            out += length;
            caret = longEnd;
        }
        if (*caret == '\0') return out;
        const MacroMatch match = FindMacro(names_, caret + 1);
        if (match.macro == nullptr) {
            p = caret + 1;  // the caret vanishes, the characters behind it stay
            continue;
        }
        out = Token(*match.macro, caret + 1 + match.nameLength, out);
        // Behind the caret that closes the token, else at the end of the word.
        if (match.closing == nullptr) return out;
        p = match.closing + 1;
    }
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
    const auto row = static_cast<size_t>(&macro - rows_);
    RepeatedValue* repeated = row < repeated_.size() ? &repeated_[row] : nullptr;
    if (repeated != nullptr && repeated->length >= 0) {
        // The whole of the text's room, a fixed size the compiler copies in
        // two moves; the token's room at `out` holds it.
        static_assert(sizeof repeated->text <= kMaxTokenText);
        std::memcpy(out, repeated->text, sizeof repeated->text);
        return out + repeated->length;
    }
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
