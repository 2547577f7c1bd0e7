// The token scan shared by the macro engines of both plug-ins: one way of
// finding macro names between carets in a text, with each engine's own
// table of names and its own actions.
//
// A name ending in '=' is a token with a value ('^LCOL=12^'), a name ending
// in '(' one with an argument ('^TOPDL.NAME(3)^'); any other name is matched
// together with its closing caret ('^TODAY^'). No match text of a table is
// the beginning of another, so at most one name matches at any place.
#pragma once

#include <cstddef>
#include <cstdint>

// What an engine does with a recognised name. The first families are those
// of the screen plug-in's table; the text plug-in adds its own.
enum class MacroFamily : uint8_t {
    kValue,        // appends its value (variables.cpp)
    kRatioFigure,  // appends a transfer ratio figure (graphs.cpp)
    kSetting,      // changes a drawing setting of the instance
    kNameTable,    // replaces month, weekday or hour names
    kDefineBar,    // arms the capture of the next shape record
    kInclude,      // appends nothing
    // Drawing tokens replace the record with a list or graph.
    kGrowthGraph,
    kUsageGraph,
    kFileGraph,
    kUserRatioGraph,
    kUserList,
    kTodayCallersList,
    kTopCallersList,
    kTopDownloadList,
    kTopUploadList,
    kTopFilesList,
    kTopUploadFilesList,
    // The text plug-in's own names.
    kNestedProcess,  // KIV.PROCESS(: a nested template into its own output
    kFullPath,       // KIV.FULLPATH: the host gets the output's full path
    kCaseMode,       // KIV.UCASE, KIV.LCASE, KIV.NCASE: the selector is the case mode
};

struct MacroName {
    const char* name;
    MacroFamily family;
    // Lists: the field selector. Growth graphs: 0 line, 1 bar, 1 and 2 for
    // the cumulative line and bar. Usage graphs: 1 for the percent forms.
    // File graphs: the kind (2 bar, 1 line, 6 bar in percent, 5 line in
    // percent). Ratio graphs: 0 upload share, 1 download share.
    int16_t selector;
};

// The name of `table` whose match text begins at `text` (just behind an
// opening caret), or null. A name ending in '=' or '(' matches as a prefix
// (the rest of the token is its argument); any other name only when the
// caret closing the token follows it.
const MacroName* MatchMacro(const MacroName* table, int count, const char* text);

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
    virtual ScanStep Token(const MacroName& macro, const char* argument) = 0;
};

// Scans `text` for tokens: each caret is looked at in turn; the text before
// it goes to Literal; a caret that starts no name vanishes (the characters
// after it stay); a recognised token goes to Token, and the scan goes on
// behind the next caret after the opening one, or ends when there is none.
// The text is cut (a NUL) at the first recognised token's caret, so what
// remains of it is the text before that token. kStopped when an action asked
// to stop.
ScanEnd ScanMacros(char* text, const MacroName* table, int count, MacroActions& actions);
