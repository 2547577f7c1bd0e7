// The value and name-table tokens, shared by the engines of both plug-ins:
// what a value token appends and how a TEXT.*= token replaces names. Each
// engine describes its instance with a MacroSource; the values themselves
// are the same in the screen and the text plug-in.
#pragma once

#include <cstdint>

#include "macros/name_tables.h"
#include "macros/table.h"

// Values are formatted into a buffer of this size and appended to the text.
inline constexpr int kValueSize = 300;
using ValueBuffer = char[kValueSize];

enum class ValueResult {
    kAppend,      // append the buffer (possibly empty)
    kStopRecord,  // the new-users section is missing: the screen engine stops the record
};

// What the value and name-table tokens read and change of the instance that
// expands them, read when the token is met.
struct MacroSource {
    uint32_t hostHandle;
    NameTables* names;
    int16_t todayCallersPage;
    int16_t userListPage;
    // The case mapping of the .L and .U forms: converts a name where it stands.
    char* (*lowerCase)(char*);
    char* (*upperCase)(char*);
    // The statistics files, under the names the plug-in opens them by.
    const char* statsFileName;
    const char* userListFileName;
};

// variables.cpp: the value of a token of the kValue family. `value` starts
// empty.
ValueResult MacroValue(const MacroSource& source, MacroId id, ValueBuffer& value);

// ratio.cpp: the transfer ratio figures (USER.ULBYTEPERCENT, USER.BYTERATIO,
// USER.ULFILEPERCENT, USER.FILERATIO, USER.DLFILEPERCENT, USER.DLBYTEPERCENT)
// of the caller the host reports for `hostHandle`.
void UserRatioFigure(uint32_t hostHandle, MacroId id, ValueBuffer& value);
