// The text plug-in's macro table: the screen plug-in's 158 names in the same
// positions, the list field names that take an entry number written with an
// opening parenthesis ('TOPDL.NAME('), and five names of its own after them.
#pragma once

#include <cstdint>

#include "macros/table.h"

// The names that follow the screen plug-in's last one.
enum class TextMacroId : int16_t {
    kKivProcess = kMacroCount,  // KIV.PROCESS(
    kKivFullpath,               // KIV.FULLPATH
    kKivUcase,                  // KIV.UCASE
    kKivLcase,                  // KIV.LCASE
    kKivNcase,                  // KIV.NCASE
};

inline constexpr int kTextMacroCount = kMacroCount + 5;

// caseMode of KivProTP, the selectors of the three case names.
inline constexpr int16_t kCaseUpper = 0;
inline constexpr int16_t kCaseLower = 1;
inline constexpr int16_t kCaseUnchanged = 2;

// The table, kTextMacroCount names in table order.
const MacroName* TextMacroNames();

// The position of a name of that table: below kMacroCount the MacroId of the
// screen plug-in's name in that place.
int TextMacroIndex(const MacroName& macro);
