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

// The field of entry n of a top list: entry min(n, N) of the N in its
// section, entry 1 for n of 0 or below. Nothing when the file or the section
// is missing, the section is empty, or its entry lines end early.
void AppendListEntry(StatsFileCache& stats, ListKind list, ListField field, int32_t n,
                     std::string& text) {
    const ListSource& source = SourceOf(list);
    StatsFile file(kStatsFileNameLower, &stats);
    const std::optional<int16_t> count = file.FindCountedSection(source.tag);
    if (!count || *count <= 0) return;
    const int32_t entry = std::clamp<int32_t>(n, 1, *count);
    if (file.SkipLines(entry - 1) != entry - 1) return;
    Entry fields;
    if (!file.ReadEntry(*source.layout, fields)) return;
    char row[kStatsLineSize];
    ListRowText(list, field, fields, row, sizeof row);
    text += row;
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

class TextActions : public MacroActions {
  public:
    TextActions(KivProTP& instance, std::string& text) : instance_(instance), text_(text) {}

    void Literal(const char* text, size_t length) override {
        if (length > 0) text_.append(text, length);  // most tokens stand alone in their word
    }

    ScanStep Token(const MacroRow& macro, const char* argument) override {
        switch (macro.family) {
            case MacroFamily::kValue: {
                // The page numbers of the paged lists, which do not exist here, the
                // birthday flag, which is a screen's, and the comment give nothing.
                if (macro.text == TextForm::kNothing) break;
                // A missing new-users section leaves the value empty, and the
                // word goes on. MacroValue empties the value first.
                ValueBuffer value;
                MacroValue(macro.value, MacroSourceOf(instance_), value);
                text_.append(value, ValueLength(value));
                break;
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
                AppendListEntry(instance_.stats, macro.list, macro.field, ParseNumber(number),
                                text_);
                break;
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
        return ScanStep::kContinue;
    }

  private:
    KivProTP& instance_;
    std::string& text_;
};

}  // namespace

void ExpandWord(KivProTP& instance, char* word, std::string& text) {
    TextActions actions(instance, text);
    ScanMacros(word, TextMacros(), actions);
}
