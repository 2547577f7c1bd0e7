// The macro table of the screen templates: 158 names, numbered 0 to 157.
//
// This is the screen plug-in's table; the text plug-in keeps its own table
// of the same families and scans it with the same MatchMacro and ScanMacros.
//
// A name ending in '=' is a token with a value ('^LCOL=12^'); any other name
// is matched together with its closing caret ('^TODAY^'). No match text is
// the beginning of another, so at most one name matches at any place.
#pragma once

#include <cstddef>
#include <cstdint>

enum class MacroId : int16_t {
    kGraphGrowthLine = 0,  // GRAPH.GROWTH.LINE
    kGraphGrowthBar = 1,  // GRAPH.GROWTH.BAR
    kUserlistName = 2,  // USERLIST.NAME
    kUserlistHandle = 3,  // USERLIST.HANDLE
    kUserlistCity = 4,  // USERLIST.CITY
    kTodaycallersName = 5,  // TODAYCALLERS.NAME
    kTodaycallersHandle = 6,  // TODAYCALLERS.HANDLE
    kTodaycallersCity = 7,  // TODAYCALLERS.CITY
    kTodaycallersLogin = 8,  // TODAYCALLERS.LOGIN
    kTodaycallersLogout = 9,  // TODAYCALLERS.LOGOUT
    kBbsName = 10,  // BBS.NAME
    kBbsTotalcalls = 11,  // BBS.TOTALCALLS
    kBbsTotalusers = 12,  // BBS.TOTALUSERS
    kBbsScreendir = 13,  // BBS.SCREENDIR
    kBbsSerial = 14,  // BBS.SERIAL
    kBbsPagefrom = 15,  // BBS.PAGEFROM
    kBbsPageto = 16,  // BBS.PAGETO
    kToday = 17,  // TODAY
    kNow = 18,  // NOW
    kNewusersJan = 19,  // NEWUSERS.JAN
    kNewusersFeb = 20,  // NEWUSERS.FEB
    kNewusersMar = 21,  // NEWUSERS.MAR
    kNewusersApr = 22,  // NEWUSERS.APR
    kNewusersMay = 23,  // NEWUSERS.MAY
    kNewusersJun = 24,  // NEWUSERS.JUN
    kNewusersJul = 25,  // NEWUSERS.JUL
    kNewusersAug = 26,  // NEWUSERS.AUG
    kNewusersSep = 27,  // NEWUSERS.SEP
    kNewusersOct = 28,  // NEWUSERS.OCT
    kNewusersNov = 29,  // NEWUSERS.NOV
    kNewusersDec = 30,  // NEWUSERS.DEC
    kNewusersNow = 31,  // NEWUSERS.NOW
    kNewusersPrev = 32,  // NEWUSERS.PREV
    kNewusersMaxMonthL = 33,  // NEWUSERS.MAX.MONTH.L
    kNewusersMaxMonthU = 34,  // NEWUSERS.MAX.MONTH.U
    kNewusersMaxMonth = 35,  // NEWUSERS.MAX.MONTH
    kNewusersMax = 36,  // NEWUSERS.MAX
    kTodayMonthL = 37,  // TODAY.MONTH.L
    kTodayMonthU = 38,  // TODAY.MONTH.U
    kTodayMonth = 39,  // TODAY.MONTH
    kTodayWeekdayL = 40,  // TODAY.WEEKDAY.L
    kTodayWeekdayU = 41,  // TODAY.WEEKDAY.U
    kTodayWeekday = 42,  // TODAY.WEEKDAY
    kTodayDay = 43,  // TODAY.DAY
    kTodayYy = 44,  // TODAY.YY
    kTodayYyyy = 45,  // TODAY.YYYY
    kUserMiddle = 46,  // USER.MIDDLE
    kUserTitle = 47,  // USER.TITLE
    kUserAdress1 = 48,  // USER.ADRESS1
    kUserAdress2 = 49,  // USER.ADRESS2
    kUserPostal = 50,  // USER.POSTAL
    kUserCity = 51,  // USER.CITY
    kUserState = 52,  // USER.STATE
    kUserCompany = 53,  // USER.COMPANY
    kUserTelHome = 54,  // USER.TEL.HOME
    kUserTelWork = 55,  // USER.TEL.WORK
    kUserTelBbs = 56,  // USER.TEL.BBS
    kUserTelFax = 57,  // USER.TEL.FAX
    kUserBirthdate = 58,  // USER.BIRTHDATE
    kUserIsbirthday = 59,  // USER.ISBIRTHDAY
    kUserCalls = 60,  // USER.CALLS
    kUserDlbytes = 61,  // USER.DLBYTES
    kUserDlfiles = 62,  // USER.DLFILES
    kUserUlbytes = 63,  // USER.ULBYTES
    kUserUlfiles = 64,  // USER.ULFILES
    kUserLastcall = 65,  // USER.LASTCALL
    kUserDlleftToday = 66,  // USER.DLLEFT.TODAY
    kUserHandle = 67,  // USER.HANDLE
    kUserId = 68,  // USER.ID
    kUserPosition = 69,  // USER.POSITION
    kUserCountry = 70,  // USER.COUNTRY
    kUserLocalnet = 71,  // USER.LOCALNET
    kUserNetid = 72,  // USER.NETID
    kUserComment = 73,  // USER.COMMENT
    kUserFirstcall = 74,  // USER.FIRSTCALL
    kTodaycallersPage = 75,  // TODAYCALLERS.PAGE
    kUserlistPage = 76,  // USERLIST.PAGE
    kMorePage = 77,  // MORE.PAGE
    kGraphUserRatio = 78,  // GRAPH.USER.RATIO
    kLcol = 79,  // LCOL=
    kFillpat = 80,  // FILLPAT=
    kFgcol = 81,  // FGCOL=
    kBgcol = 82,  // BGCOL=
    kShdepth = 83,  // SHDEPTH=
    kLwidth = 84,  // LWIDTH=
    kBarwidth = 85,  // BARWIDTH=
    kAxis = 86,  // AXIS=
    kAxiscol = 87,  // AXISCOL=
    kAxiswidth = 88,  // AXISWIDTH=
    kShfgcol = 89,  // SHFGCOL=
    kShbgcol = 90,  // SHBGCOL=
    kShfpat = 91,  // SHFPAT=
    kShlcol = 92,  // SHLCOL=
    kShlwidth = 93,  // SHLWIDTH=
    kTopcallersName = 94,  // TOPCALLERS.NAME
    kTopcallersHandle = 95,  // TOPCALLERS.HANDLE
    kTopcallersCity = 96,  // TOPCALLERS.CITY
    kTopcallersCalls = 97,  // TOPCALLERS.CALLS
    kUserUlbytepercent = 98,  // USER.ULBYTEPERCENT
    kUserByteratio = 99,  // USER.BYTERATIO
    kUserUlfilepercent = 100,  // USER.ULFILEPERCENT
    kUserFileratio = 101,  // USER.FILERATIO
    kUserDlfilepercent = 102,  // USER.DLFILEPERCENT
    kUserDlbytepercent = 103,  // USER.DLBYTEPERCENT
    kTopdlName = 104,  // TOPDL.NAME
    kTopdlHandle = 105,  // TOPDL.HANDLE
    kTopdlCity = 106,  // TOPDL.CITY
    kTopdlBytes = 107,  // TOPDL.BYTES
    kTopulName = 108,  // TOPUL.NAME
    kTopulHandle = 109,  // TOPUL.HANDLE
    kTopulCity = 110,  // TOPUL.CITY
    kTopulBytes = 111,  // TOPUL.BYTES
    kTodayCalls = 112,  // TODAY.CALLS
    kGraphUserRatioUl = 113,  // GRAPH.USER.RATIO.UL
    kGraphUserRatioDl = 114,  // GRAPH.USER.RATIO.DL
    kTopdlState = 115,  // TOPDL.STATE
    kTopdlFiles = 116,  // TOPDL.FILES
    kTopulState = 117,  // TOPUL.STATE
    kTopulFiles = 118,  // TOPUL.FILES
    kTopcallersState = 119,  // TOPCALLERS.STATE
    kUserlistState = 120,  // USERLIST.STATE
    kUsageDate = 121,  // USAGE.DATE
    kGraphUsageTotalLine = 122,  // GRAPH.USAGE.TOTAL.LINE
    kGraphUsageTotalBar = 123,  // GRAPH.USAGE.TOTAL.BAR
    kGraphUsageTodayLine = 124,  // GRAPH.USAGE.TODAY.LINE
    kGraphUsageTodayBar = 125,  // GRAPH.USAGE.TODAY.BAR
    kGraphUsageTotalLinePercent = 126,  // GRAPH.USAGE.TOTAL.LINE%
    kGraphUsageTotalBarPercent = 127,  // GRAPH.USAGE.TOTAL.BAR%
    kGraphUsageTodayLinePercent = 128,  // GRAPH.USAGE.TODAY.LINE%
    kGraphUsageTodayBarPercent = 129,  // GRAPH.USAGE.TODAY.BAR%
    kTextMonthsShort = 130,  // TEXT.MONTHS.SHORT=
    kTextTime = 131,  // TEXT.TIME=
    kInclude = 132,  // INCLUDE:
    kTextMonthsLong = 133,  // TEXT.MONTHS.LONG=
    kTextWeekday = 134,  // TEXT.WEEKDAY=
    kGraphGrowthLinePlus = 135,  // GRAPH.GROWTH.LINE+
    kGraphGrowthBarPlus = 136,  // GRAPH.GROWTH.BAR+
    kVgrid = 137,  // VGRID=
    kGridcol = 138,  // GRIDCOL=
    kGridwidth = 139,  // GRIDWIDTH=
    kHgrid = 140,  // HGRID=
    kDefinebar = 141,  // DEFINEBAR
    kGraphFileBar = 142,  // GRAPH.FILE.BAR=
    kGraphFileLine = 143,  // GRAPH.FILE.LINE=
    kGraphFileBarPercent = 144,  // GRAPH.FILE.BAR%=
    kGraphFileLinePercent = 145,  // GRAPH.FILE.LINE%=
    kData = 146,  // DATA=
    kAxisgrid = 147,  // AXISGRID=
    kTopfilesAllName = 148,  // TOPFILES.ALL.NAME
    kTopfilesAllTitle = 149,  // TOPFILES.ALL.TITLE
    kTopfilesAllHandle = 150,  // TOPFILES.ALL.HANDLE
    kTopfilesAllDl = 151,  // TOPFILES.ALL.DL
    kTopfilesUlName = 152,  // TOPFILES.UL.NAME
    kTopfilesUlTitle = 153,  // TOPFILES.UL.TITLE
    kTopfilesUlHandle = 154,  // TOPFILES.UL.HANDLE
    kTopfilesUlDl = 155,  // TOPFILES.UL.DL
    kBbsTotalfiles = 156,  // BBS.TOTALFILES
    kBbsTotaldl = 157,  // BBS.TOTALDL
};

inline constexpr int kMacroCount = 158;

// What the engine does with a recognised name.
enum class MacroFamily : uint8_t {
    kValue,           // appends its value (variables.cpp)
    kRatioFigure,     // appends a transfer ratio figure (graphs.cpp)
    kSetting,         // changes a drawing setting of the instance
    kNameTable,       // replaces month, weekday or hour names
    kDefineBar,       // arms the capture of the next shape record
    kInclude,         // appends nothing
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

extern const MacroName kMacroNames[kMacroCount];

// True for the families that write records in place of the text record.
bool IsDrawingFamily(MacroFamily family);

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

inline MacroId IdOf(const MacroName& macro) {
    return static_cast<MacroId>(&macro - kMacroNames);
}
