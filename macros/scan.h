// The token scan shared by the macro engines of both plug-ins: one way of
// finding macro names between carets in a text, with each engine's own
// table of names (table.h) and its own actions.
//
// A name ending in '=' is a token with a value ('^LCOL=12^'), a name ending
// in '(' one with an argument ('^TOPDL.NAME(3)^'); any other name is matched
// together with its closing caret ('^TODAY^'). No match text of a table is
// the beginning of another, so at most one name matches at any place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "macros/table.h"

// The actions of one engine for what the scan finds in a text.
enum class ScanStep { kContinue, kStop };
enum class ScanEnd { kFinished, kStopped };

class MacroActions {
  public:
    virtual ~MacroActions() = default;
    // Text between tokens (carets of unknown names left out).
    virtual void Literal(const char* text, size_t length) = 0;
    // A recognised token; `argument` is the text right behind its name, up
    // to the end of the text (the value of '=' names, the rest of the items).
    virtual ScanStep Token(const MacroRow& macro, const char* argument) = 0;
};

// Scans `text` for tokens: each caret is looked at in turn; the text before
// it goes to Literal; a caret that starts no name vanishes (the characters
// after it stay); a recognised token goes to Token, and the scan goes on
// behind the next caret after the opening one, or ends when there is none.
// The text is cut (a NUL) at the first recognised token's caret, so what
// remains of it is the text before that token. kStopped when an action asked
// to stop.
ScanEnd ScanMacros(char* text, std::span<const MacroRow> table, MacroActions& actions);

// The look-up the scan makes at each caret, for an engine that walks its text
// itself: the names of a table arranged once (kept as long as the library),
// and the name at a place. Both plug-ins' scans so find the same names.
class MacroNames;
const MacroNames& NamesOf(std::span<const MacroRow> table);

struct MacroMatch {
    const MacroRow* macro = nullptr;  // null: no name starts here
    size_t nameLength = 0;            // the length of its match text
    const char* closing = nullptr;    // the next caret (null when there is none)
};
// The name at `text`, the NUL-terminated text right behind a caret.
MacroMatch FindMacro(const MacroNames& names, const char* text);
// The same where the caller has found the next caret behind the opening one:
// `closing` (null when the text has none), which the match then gives back.
MacroMatch FindMacro(const MacroNames& names, const char* text, const char* closing);
