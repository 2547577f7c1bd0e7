// The text plug-in's macro table, made from the screen plug-in's table.
#include "textproc/text_macro_table.h"

#include <array>
#include <cstdio>

namespace {

// The list fields read one entry at a time, by the number in parentheses
// behind the name. The state and file-count fields keep their names; they
// take the number from the text after the token.
constexpr MacroId kNumberedFields[] = {
    MacroId::kTopcallersName,   MacroId::kTopcallersHandle, MacroId::kTopcallersCity,
    MacroId::kTopcallersCalls,  MacroId::kTopdlName,        MacroId::kTopdlHandle,
    MacroId::kTopdlCity,        MacroId::kTopdlBytes,       MacroId::kTopulName,
    MacroId::kTopulHandle,      MacroId::kTopulCity,        MacroId::kTopulBytes,
    MacroId::kTopfilesAllName,  MacroId::kTopfilesAllTitle, MacroId::kTopfilesAllHandle,
    MacroId::kTopfilesAllDl,    MacroId::kTopfilesUlName,   MacroId::kTopfilesUlTitle,
    MacroId::kTopfilesUlHandle, MacroId::kTopfilesUlDl,
};

constexpr MacroName kTextNames[] = {
    {"KIV.PROCESS(", MacroFamily::kNestedProcess, 0},
    {"KIV.FULLPATH", MacroFamily::kFullPath, 0},
    {"KIV.UCASE", MacroFamily::kCaseMode, kCaseUpper},
    {"KIV.LCASE", MacroFamily::kCaseMode, kCaseLower},
    {"KIV.NCASE", MacroFamily::kCaseMode, kCaseUnchanged},
};
static_assert(std::size(kTextNames) == kTextMacroCount - kMacroCount);

constexpr int kNumberedNameSize = 32;  // the longest screen name and '('

class TextTable {
  public:
    TextTable() {
        for (int i = 0; i < kMacroCount; ++i) names_[i] = kMacroNames[i];
        for (MacroId id : kNumberedFields) {
            const int i = static_cast<int>(id);
            std::snprintf(numberedNames_[i], kNumberedNameSize, "%s(", kMacroNames[i].name);
            names_[i].name = numberedNames_[i];
        }
        for (int i = kMacroCount; i < kTextMacroCount; ++i) names_[i] = kTextNames[i - kMacroCount];
    }

    const MacroName* Names() const { return names_.data(); }

  private:
    std::array<MacroName, kTextMacroCount> names_{};
    char numberedNames_[kMacroCount][kNumberedNameSize] = {};
};

const TextTable& Table() {
    static const TextTable table;
    return table;
}

}  // namespace

const MacroName* TextMacroNames() { return Table().Names(); }

int TextMacroIndex(const MacroName& macro) { return static_cast<int>(&macro - TextMacroNames()); }
