// The 158 names of the macro table, in table order.
#include "screengen/macro_table.h"

#include <cstring>

// Maps the token names a template may hold to families, and finds those tokens in a text.
// ScanMacros walks the text from caret to caret and asks MatchMacro for the row whose name
// follows; the row and the text behind the name then go to the caller's MacroActions, which does
// the actual work. Nothing is kept between calls, but the scan writes into the caller's text, so
// that must be a modifiable, NUL-terminated buffer. The number behind each row is its index, and a
// row inserted in the middle shifts the index of those after it.
const MacroName kMacroNames[kMacroCount] = {
    {"GRAPH.GROWTH.LINE", MacroFamily::kGrowthGraph, 0},  // 0
    {"GRAPH.GROWTH.BAR", MacroFamily::kGrowthGraph, 1},  // 1
    {"USERLIST.NAME", MacroFamily::kUserList, 1},  // 2
    {"USERLIST.HANDLE", MacroFamily::kUserList, 2},  // 3
    {"USERLIST.CITY", MacroFamily::kUserList, 3},  // 4
    {"TODAYCALLERS.NAME", MacroFamily::kTodayCallersList, 1},  // 5
    {"TODAYCALLERS.HANDLE", MacroFamily::kTodayCallersList, 2},  // 6
    {"TODAYCALLERS.CITY", MacroFamily::kTodayCallersList, 3},  // 7
    {"TODAYCALLERS.LOGIN", MacroFamily::kTodayCallersList, 5},  // 8
    {"TODAYCALLERS.LOGOUT", MacroFamily::kTodayCallersList, 6},  // 9
    {"BBS.NAME", MacroFamily::kValue, 0},  // 10
    {"BBS.TOTALCALLS", MacroFamily::kValue, 0},  // 11
    {"BBS.TOTALUSERS", MacroFamily::kValue, 0},  // 12
    {"BBS.SCREENDIR", MacroFamily::kValue, 0},  // 13
    {"BBS.SERIAL", MacroFamily::kValue, 0},  // 14
    {"BBS.PAGEFROM", MacroFamily::kValue, 0},  // 15
    {"BBS.PAGETO", MacroFamily::kValue, 0},  // 16
    {"TODAY", MacroFamily::kValue, 0},  // 17
    {"NOW", MacroFamily::kValue, 0},  // 18
    {"NEWUSERS.JAN", MacroFamily::kValue, 0},  // 19
    {"NEWUSERS.FEB", MacroFamily::kValue, 0},  // 20
    {"NEWUSERS.MAR", MacroFamily::kValue, 0},  // 21
    {"NEWUSERS.APR", MacroFamily::kValue, 0},  // 22
    {"NEWUSERS.MAY", MacroFamily::kValue, 0},  // 23
    {"NEWUSERS.JUN", MacroFamily::kValue, 0},  // 24
    {"NEWUSERS.JUL", MacroFamily::kValue, 0},  // 25
    {"NEWUSERS.AUG", MacroFamily::kValue, 0},  // 26
    {"NEWUSERS.SEP", MacroFamily::kValue, 0},  // 27
    {"NEWUSERS.OCT", MacroFamily::kValue, 0},  // 28
    {"NEWUSERS.NOV", MacroFamily::kValue, 0},  // 29
    {"NEWUSERS.DEC", MacroFamily::kValue, 0},  // 30
    {"NEWUSERS.NOW", MacroFamily::kValue, 0},  // 31
    {"NEWUSERS.PREV", MacroFamily::kValue, 0},  // 32
    {"NEWUSERS.MAX.MONTH.L", MacroFamily::kValue, 0},  // 33
    {"NEWUSERS.MAX.MONTH.U", MacroFamily::kValue, 0},  // 34
    {"NEWUSERS.MAX.MONTH", MacroFamily::kValue, 0},  // 35
    {"NEWUSERS.MAX", MacroFamily::kValue, 0},  // 36
    {"TODAY.MONTH.L", MacroFamily::kValue, 0},  // 37
    {"TODAY.MONTH.U", MacroFamily::kValue, 0},  // 38
    {"TODAY.MONTH", MacroFamily::kValue, 0},  // 39
    {"TODAY.WEEKDAY.L", MacroFamily::kValue, 0},  // 40
    {"TODAY.WEEKDAY.U", MacroFamily::kValue, 0},  // 41
    {"TODAY.WEEKDAY", MacroFamily::kValue, 0},  // 42
    {"TODAY.DAY", MacroFamily::kValue, 0},  // 43
    {"TODAY.YY", MacroFamily::kValue, 0},  // 44
    {"TODAY.YYYY", MacroFamily::kValue, 0},  // 45
    {"USER.MIDDLE", MacroFamily::kValue, 0},  // 46
    {"USER.TITLE", MacroFamily::kValue, 0},  // 47
    {"USER.ADRESS1", MacroFamily::kValue, 0},  // 48
    {"USER.ADRESS2", MacroFamily::kValue, 0},  // 49
    {"USER.POSTAL", MacroFamily::kValue, 0},  // 50
    {"USER.CITY", MacroFamily::kValue, 0},  // 51
    {"USER.STATE", MacroFamily::kValue, 0},  // 52
    {"USER.COMPANY", MacroFamily::kValue, 0},  // 53
    {"USER.TEL.HOME", MacroFamily::kValue, 0},  // 54
    {"USER.TEL.WORK", MacroFamily::kValue, 0},  // 55
    {"USER.TEL.BBS", MacroFamily::kValue, 0},  // 56
    {"USER.TEL.FAX", MacroFamily::kValue, 0},  // 57
    {"USER.BIRTHDATE", MacroFamily::kValue, 0},  // 58
    {"USER.ISBIRTHDAY", MacroFamily::kValue, 0},  // 59
    {"USER.CALLS", MacroFamily::kValue, 0},  // 60
    {"USER.DLBYTES", MacroFamily::kValue, 0},  // 61
    {"USER.DLFILES", MacroFamily::kValue, 0},  // 62
    {"USER.ULBYTES", MacroFamily::kValue, 0},  // 63
    {"USER.ULFILES", MacroFamily::kValue, 0},  // 64
    {"USER.LASTCALL", MacroFamily::kValue, 0},  // 65
    {"USER.DLLEFT.TODAY", MacroFamily::kValue, 0},  // 66
    {"USER.HANDLE", MacroFamily::kValue, 0},  // 67
    {"USER.ID", MacroFamily::kValue, 0},  // 68
    {"USER.POSITION", MacroFamily::kValue, 0},  // 69
    {"USER.COUNTRY", MacroFamily::kValue, 0},  // 70
    {"USER.LOCALNET", MacroFamily::kValue, 0},  // 71
    {"USER.NETID", MacroFamily::kValue, 0},  // 72
    {"USER.COMMENT", MacroFamily::kValue, 0},  // 73
    {"USER.FIRSTCALL", MacroFamily::kValue, 0},  // 74
    {"TODAYCALLERS.PAGE", MacroFamily::kValue, 0},  // 75
    {"USERLIST.PAGE", MacroFamily::kValue, 0},  // 76
    {"MORE.PAGE", MacroFamily::kValue, 0},  // 77
    {"GRAPH.USER.RATIO", MacroFamily::kUserRatioGraph, 0},  // 78
    {"LCOL=", MacroFamily::kSetting, 0},  // 79
    {"FILLPAT=", MacroFamily::kSetting, 0},  // 80
    {"FGCOL=", MacroFamily::kSetting, 0},  // 81
    {"BGCOL=", MacroFamily::kSetting, 0},  // 82
    {"SHDEPTH=", MacroFamily::kSetting, 0},  // 83
    {"LWIDTH=", MacroFamily::kSetting, 0},  // 84
    {"BARWIDTH=", MacroFamily::kSetting, 0},  // 85
    {"AXIS=", MacroFamily::kSetting, 0},  // 86
    {"AXISCOL=", MacroFamily::kSetting, 0},  // 87
    {"AXISWIDTH=", MacroFamily::kSetting, 0},  // 88
    {"SHFGCOL=", MacroFamily::kSetting, 0},  // 89
    {"SHBGCOL=", MacroFamily::kSetting, 0},  // 90
    {"SHFPAT=", MacroFamily::kSetting, 0},  // 91
    {"SHLCOL=", MacroFamily::kSetting, 0},  // 92
    {"SHLWIDTH=", MacroFamily::kSetting, 0},  // 93
    {"TOPCALLERS.NAME", MacroFamily::kTopCallersList, 1},  // 94
    {"TOPCALLERS.HANDLE", MacroFamily::kTopCallersList, 2},  // 95
    {"TOPCALLERS.CITY", MacroFamily::kTopCallersList, 3},  // 96
    {"TOPCALLERS.CALLS", MacroFamily::kTopCallersList, 7},  // 97
    {"USER.ULBYTEPERCENT", MacroFamily::kRatioFigure, 0},  // 98
    {"USER.BYTERATIO", MacroFamily::kRatioFigure, 0},  // 99
    {"USER.ULFILEPERCENT", MacroFamily::kRatioFigure, 0},  // 100
    {"USER.FILERATIO", MacroFamily::kRatioFigure, 0},  // 101
    {"USER.DLFILEPERCENT", MacroFamily::kRatioFigure, 0},  // 102
    {"USER.DLBYTEPERCENT", MacroFamily::kRatioFigure, 0},  // 103
    {"TOPDL.NAME", MacroFamily::kTopDownloadList, 1},  // 104
    {"TOPDL.HANDLE", MacroFamily::kTopDownloadList, 2},  // 105
    {"TOPDL.CITY", MacroFamily::kTopDownloadList, 3},  // 106
    {"TOPDL.BYTES", MacroFamily::kTopDownloadList, 8},  // 107
    {"TOPUL.NAME", MacroFamily::kTopUploadList, 1},  // 108
    {"TOPUL.HANDLE", MacroFamily::kTopUploadList, 2},  // 109
    {"TOPUL.CITY", MacroFamily::kTopUploadList, 3},  // 110
    {"TOPUL.BYTES", MacroFamily::kTopUploadList, 8},  // 111
    {"TODAY.CALLS", MacroFamily::kValue, 0},  // 112
    {"GRAPH.USER.RATIO.UL", MacroFamily::kUserRatioGraph, 0},  // 113
    {"GRAPH.USER.RATIO.DL", MacroFamily::kUserRatioGraph, 1},  // 114
    {"TOPDL.STATE", MacroFamily::kTopDownloadList, 4},  // 115
    {"TOPDL.FILES", MacroFamily::kTopDownloadList, 9},  // 116
    {"TOPUL.STATE", MacroFamily::kTopUploadList, 4},  // 117
    {"TOPUL.FILES", MacroFamily::kTopUploadList, 9},  // 118
    {"TOPCALLERS.STATE", MacroFamily::kTopCallersList, 4},  // 119
    {"USERLIST.STATE", MacroFamily::kUserList, 4},  // 120
    {"USAGE.DATE", MacroFamily::kValue, 0},  // 121
    {"GRAPH.USAGE.TOTAL.LINE", MacroFamily::kUsageGraph, 0},  // 122
    {"GRAPH.USAGE.TOTAL.BAR", MacroFamily::kUsageGraph, 0},  // 123
    {"GRAPH.USAGE.TODAY.LINE", MacroFamily::kUsageGraph, 0},  // 124
    {"GRAPH.USAGE.TODAY.BAR", MacroFamily::kUsageGraph, 0},  // 125
    {"GRAPH.USAGE.TOTAL.LINE%", MacroFamily::kUsageGraph, 1},  // 126
    {"GRAPH.USAGE.TOTAL.BAR%", MacroFamily::kUsageGraph, 1},  // 127
    {"GRAPH.USAGE.TODAY.LINE%", MacroFamily::kUsageGraph, 1},  // 128
    {"GRAPH.USAGE.TODAY.BAR%", MacroFamily::kUsageGraph, 1},  // 129
    {"TEXT.MONTHS.SHORT=", MacroFamily::kNameTable, 0},  // 130
    {"TEXT.TIME=", MacroFamily::kNameTable, 0},  // 131
    {"INCLUDE:", MacroFamily::kInclude, 0},  // 132
    {"TEXT.MONTHS.LONG=", MacroFamily::kNameTable, 0},  // 133
    {"TEXT.WEEKDAY=", MacroFamily::kNameTable, 0},  // 134
    {"GRAPH.GROWTH.LINE+", MacroFamily::kGrowthGraph, 1},  // 135
    {"GRAPH.GROWTH.BAR+", MacroFamily::kGrowthGraph, 2},  // 136
    {"VGRID=", MacroFamily::kSetting, 0},  // 137
    {"GRIDCOL=", MacroFamily::kSetting, 0},  // 138
    {"GRIDWIDTH=", MacroFamily::kSetting, 0},  // 139
    {"HGRID=", MacroFamily::kSetting, 0},  // 140
    {"DEFINEBAR", MacroFamily::kDefineBar, 0},  // 141
    {"GRAPH.FILE.BAR=", MacroFamily::kFileGraph, 2},  // 142
    {"GRAPH.FILE.LINE=", MacroFamily::kFileGraph, 1},  // 143
    {"GRAPH.FILE.BAR%=", MacroFamily::kFileGraph, 6},  // 144
    {"GRAPH.FILE.LINE%=", MacroFamily::kFileGraph, 5},  // 145
    {"DATA=", MacroFamily::kSetting, 0},  // 146
    {"AXISGRID=", MacroFamily::kSetting, 0},  // 147
    {"TOPFILES.ALL.NAME", MacroFamily::kTopFilesList, 0},  // 148
    {"TOPFILES.ALL.TITLE", MacroFamily::kTopFilesList, 1},  // 149
    {"TOPFILES.ALL.HANDLE", MacroFamily::kTopFilesList, 2},  // 150
    {"TOPFILES.ALL.DL", MacroFamily::kTopFilesList, 3},  // 151
    {"TOPFILES.UL.NAME", MacroFamily::kTopUploadFilesList, 0},  // 152
    {"TOPFILES.UL.TITLE", MacroFamily::kTopUploadFilesList, 1},  // 153
    {"TOPFILES.UL.HANDLE", MacroFamily::kTopUploadFilesList, 2},  // 154
    {"TOPFILES.UL.DL", MacroFamily::kTopUploadFilesList, 3},  // 155
    {"BBS.TOTALFILES", MacroFamily::kValue, 0},  // 156
    {"BBS.TOTALDL", MacroFamily::kValue, 0},  // 157
};

// Tells the drawing families from the others by their position in the enum, not by a list of
// names.
bool IsDrawingFamily(MacroFamily family) {
    // The comparison follows the declaration order of MacroFamily: kGrowthGraph and whatever is
    // declared after it count as drawing. Moving a family across that point changes the answer
    // without any compile error.
    return family >= MacroFamily::kGrowthGraph;
}

// Returns the first row in table order whose name starts the text, or null if there is none. The
// text must begin just behind the opening caret. Case counts, so "today^" does not match TODAY.
// The result points into the table and stays valid as long as the table does.
const MacroName* MatchMacro(const MacroName* table, int count, const char* text) {
    for (int i = 0; i < count; ++i) {
        const MacroName& macro = table[i];
        // A name must have at least one character, because its last one is read at length - 1
        // below.
        size_t length = std::strlen(macro.name);
        // Compares only as many characters as the name has, so whatever follows the name in the
        // text is left for the check below.
        if (std::strncmp(text, macro.name, length) != 0) continue;
        char last = macro.name[length - 1];
        // A name ending in '=' or '(' matches as a prefix, since its value follows directly:
        // "LCOL=4^" matches LCOL=. Other names need the closing caret right behind them. Without
        // that, "TODAY.DAY^" would stop at TODAY; here text[5] is '.', so the search goes on to
        // TODAY.DAY. Likewise "GRAPH.GROWTH.LINE+^" passes row 0 and matches row 135. The index
        // stays within the text, because the comparison has already matched that many characters.
        if (last == '=' || last == '(' || text[length] == '^') return &macro;
    }
    return nullptr;
}

// Passes the text to the actions in order, as literal stretches and recognised tokens. For
// "A^TODAY^B" that is Literal "A", Token with the TODAY row, then Literal "B", and kFinished. The
// buffer then holds a NUL in place of the first caret, so read as a string it is just "A". A Token
// that answers kStop ends the scan at once, and the rest of the text is not passed on.
ScanEnd ScanMacros(char* text, const MacroName* table, int count, MacroActions& actions) {
    char* p = text;
    while (true) {
        char* caret = std::strchr(p, '^');
        if (caret == nullptr) {
            // The rest of the text, which is empty when it ended with a token, so Literal must
            // accept a length of 0.
            actions.Literal(p, std::strlen(p));
            return ScanEnd::kFinished;
        }
        // The stretch is not NUL-terminated yet, hence the explicit length. It is empty when two
        // tokens stand side by side, and it leaves out the caret.
        actions.Literal(p, static_cast<size_t>(caret - p));
        // The text ends at the caret while the token is looked at; an
        // unknown name gets its caret back, a recognised token keeps the cut.
        *caret = '\0';
        // Looks behind the cut, so the name and its closing caret are still whole.
        const MacroName* macro = MatchMacro(table, count, caret + 1);
        if (macro == nullptr) {
            *caret = '^';
            // Goes on just behind this caret, not behind the next one, because the caret that ends
            // an unknown name may open a real token. In "5^6^TODAY^" the first caret matches
            // nothing, "6" becomes a literal and the second caret opens TODAY.
            p = caret + 1;
            continue;
        }
        // The argument starts behind the name and runs to the end of the whole text, not to the
        // closing caret, so an action has to find the end of its value itself. For "^LCOL=4^x" it
        // is "4^x"; for a plain name it starts with the closing caret.
        if (actions.Token(*macro, caret + 1 + std::strlen(macro->name)) == ScanStep::kStop)
            return ScanEnd::kStopped;
        // Behind the caret that closes the token (or ends its value), else at
        // the end of the text.
        char* closing = std::strchr(caret + 1, '^');
        // The value itself is skipped and never becomes a literal. If no caret follows, everything
        // up to the end counts as part of the token: after "^LCOL=4 text" only an empty literal is
        // left.
        p = closing != nullptr ? closing + 1 : caret + 1 + std::strlen(caret + 1);
    }
}
