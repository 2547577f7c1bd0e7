// The macro table: every name of the macro language, listed once, with what it
// does. Both plug-ins' tables are made from this list.
#include "macros/table.h"

#include <iterator>

#include "common/stats.h"
#include "plugin/alchemw.h"

namespace {

// The row makers the list below is written with. Each gives the family of a
// name and what its action needs; the list adds the name.
namespace rows {

using D = DrawingSettings;
using enum GraphForm;
using enum Growth;
using enum GraphValues;
using enum ListKind;
using enum NameTableKind;
using enum RatioShare;
using enum TextCase;

// Every maker starts from here and then fills only the fields its family needs; the others keep
// the defaults of MacroRow. It has to be constexpr, like each maker built on it, because the
// tables below are constants worked out at compile time.
constexpr MacroRow Row(MacroFamily family) {
    MacroRow row;
    row.family = family;
    return row;
}

// Value names: the reader, and what it reads.
constexpr MacroRow Value(ValueReader read) {
    // The reader is the function that later produces the text; it is handed the row's ValueSource,
    // as the ratio readers are. The overloads below add one operand each, and the operand's type
    // picks the field that is filled. Nothing checks that the reader looks in that same field, so
    // a new maker must pair the two itself.
    MacroRow row = Row(MacroFamily::kValue);
    row.value.read = read;
    return row;
}
constexpr MacroRow Value(ValueReader read, HostCopy copy) {
    MacroRow row = Value(read);
    row.value.copy = copy;
    return row;
}
constexpr MacroRow Value(ValueReader read, HostText text) {
    MacroRow row = Value(read);
    row.value.text = text;
    return row;
}
constexpr MacroRow Value(ValueReader read, HostFigure16 figure) {
    MacroRow row = Value(read);
    row.value.figure16 = figure;
    return row;
}
constexpr MacroRow Value(ValueReader read, HostFigure32 figure) {
    MacroRow row = Value(read);
    row.value.figure32 = figure;
    return row;
}
constexpr MacroRow Value(ValueReader read, TextCase textCase) {
    MacroRow row = Value(read);
    row.value.textCase = textCase;
    return row;
}
constexpr MacroRow Value(ValueReader read, RatioShare share) {
    MacroRow row = Value(read);
    row.value.share = share;
    return row;
}

// A name with this reader still has a row, so the scan recognises its token and removes it.
// Without a row the scan would drop only the opening caret and leave the characters of the name in
// the output.
constexpr MacroRow NoValue() { return Value(&values::Nothing); }
// This maker and the next take the same kind of host function and differ only in the reader, so
// swapping them compiles without complaint. BBS.NAME uses this one, the USER. texts of the list
// the other.
constexpr MacroRow CopiedText(HostCopy copy) { return Value(&values::CopiedText, copy); }
constexpr MacroRow PaddedText(HostCopy copy) { return Value(&values::PaddedText, copy); }
// Once this maker is declared, plain HostText means the function in this namespace and hides the
// type of the same name. Its own parameter still finds the type, because a function's name only
// becomes known after its parameter list. Code that needs the type unqualified, such as the
// overload of Value for it, must therefore stay above this line.
constexpr MacroRow HostText(HostText text) { return Value(&values::KeptText, text); }
// Takes the same operand type as FileCount and PageTime; only the reader tells the three apart, so
// the compiler cannot notice a wrong choice. USER.CALLS goes through Figure16, the file counts
// through Count16.
constexpr MacroRow ShortFigure(HostFigure16 figure) { return Value(&values::Figure16, figure); }
constexpr MacroRow LongFigure(HostFigure32 figure) { return Value(&values::Figure32, figure); }
constexpr MacroRow FileCount(HostFigure16 figure) { return Value(&values::Count16, figure); }
constexpr MacroRow LeftToday() { return Value(&values::LeftToday); }
constexpr MacroRow DateText(HostFigure32 date) { return Value(&values::Date, date); }
constexpr MacroRow PageTime(HostFigure16 minutes) { return Value(&values::PageTime, minutes); }
constexpr MacroRow BirthdayFlag() { return Value(&values::BirthdayFlag); }
constexpr MacroRow TotalCalls() { return Value(&values::TotalCalls); }
constexpr MacroRow TotalUsers() { return Value(&values::TotalUsers); }
// The row keeps the pointer and not a copy of the tag, so the tag must live as long as the
// library. The constexpr tables enforce this, since they accept only pointers to objects of static
// lifetime.
constexpr MacroRow StatsNumber(const char* sectionTag) {
    MacroRow row = Value(&values::SectionNumber);
    row.value.sectionTag = sectionTag;
    return row;
}
constexpr MacroRow DateOfStats() { return Value(&values::DateOfStats); }
constexpr MacroRow TodayText() { return Value(&values::TodayText); }
constexpr MacroRow NowText() { return Value(&values::NowText); }
// One reader serves three names, with the case carried in the row: TODAY.MONTH.L passes kLower,
// TODAY.MONTH.U kUpper and plain TODAY.MONTH kStored. The weekday names and NEWUSERS.MAX.MONTH are
// built the same way.
constexpr MacroRow MonthName(TextCase textCase) { return Value(&values::MonthName, textCase); }
constexpr MacroRow WeekdayName(TextCase textCase) { return Value(&values::WeekdayName, textCase); }
constexpr MacroRow WeekdayNumber() { return Value(&values::WeekdayNumber); }
constexpr MacroRow YearSince1900() { return Value(&values::YearSince1900); }
constexpr MacroRow Year() { return Value(&values::Year); }
// The month counts from 1, so NEWUSERS.JAN carries 1 and NEWUSERS.DEC 12. The twelve names share
// one reader and differ only in this number.
constexpr MacroRow NewUsersOfMonth(int month) {
    MacroRow row = Value(&values::NewUsersOfMonth);
    row.value.month = month;
    return row;
}
constexpr MacroRow NewUsersNow() { return Value(&values::NewUsersNow); }
constexpr MacroRow NewUsersPrevious() { return Value(&values::NewUsersPrevious); }
constexpr MacroRow NewUsersMax() { return Value(&values::NewUsersMax); }
constexpr MacroRow NewUsersMaxMonth(TextCase textCase) {
    return Value(&values::NewUsersMaxMonth, textCase);
}
constexpr MacroRow TodayCallersPage() { return Value(&values::TodayCallersPage); }
constexpr MacroRow UserListPage() { return Value(&values::UserListPage); }
// The share reaches RatioPercent through the row, which lets one reader serve both the upload and
// the download name. With 10 bytes up and 30 down, USER.ULBYTEPERCENT gives 25 and
// USER.DLBYTEPERCENT 75.
constexpr MacroRow BytePercent(RatioShare share) { return Value(&values::BytePercent, share); }
constexpr MacroRow FilePercent(RatioShare share) { return Value(&values::FilePercent, share); }
constexpr MacroRow ByteRatio() { return Value(&values::ByteRatio); }
constexpr MacroRow FileRatio() { return Value(&values::FileRatio); }

// Setting names: the drawing setting they change, a number or a switch.
constexpr MacroRow Setting(uint8_t D::*setting) {
    // A pointer to member names the field without needing a settings object, so the row can be a
    // constant and still be applied to the settings of any run. Only a uint8_t field fits, which
    // limits a number setting to 0 to 255. For "^LCOL=12^" the scan finds the row of "LCOL=" and
    // passes the text from "12" on as the argument.
    MacroRow row = Row(MacroFamily::kSetting);
    row.byteSetting = setting;
    return row;
}
// Has the same family as Setting, so the family does not tell a switch from a number: the
// difference lies in which of the two member pointers is filled. A row must fill just one of them.
constexpr MacroRow Switch(bool D::*setting) {
    MacroRow row = Row(MacroFamily::kSetting);
    row.switchSetting = setting;
    return row;
}
// The kind also decides how empty items are treated in ReplaceNameTable: kHours keeps the old
// label, the other kinds store the empty name.
constexpr MacroRow NameTable(NameTableKind kind) {
    MacroRow row = Row(MacroFamily::kNameTable);
    row.nameTable = kind;
    return row;
}
constexpr MacroRow DefineBar() { return Row(MacroFamily::kDefineBar); }
constexpr MacroRow Include() { return Row(MacroFamily::kInclude); }

// List names: the list and what a row shows of an entry.
constexpr ListField Field(int number) { return {ListField::Kind::kField, number}; }
// The kind says everything for this field and the two that follow. The number stays 0, which is no
// valid field because fields count from 1.
constexpr ListField LoginTime() { return {ListField::Kind::kLoginTime, 0}; }
constexpr ListField LogoutTime() { return {ListField::Kind::kLogoutTime, 0}; }
constexpr ListField UserName() { return {ListField::Kind::kUserName, 0}; }
// A field number has a meaning only together with its list, since the entries are laid out
// differently. Field 4 is the handle in the user list, the calls in the top callers and the bytes
// in the top downloads, so a row copied to another list needs its number checked.
constexpr MacroRow List(ListKind list, ListField field) {
    MacroRow row = Row(MacroFamily::kList);
    row.list = list;
    row.field = field;
    return row;
}

// Graph names.
constexpr MacroRow Graph(MacroFamily family, GraphSpec graph) {
    // GraphSpec holds the operands of every graph family, and each maker below sets only those its
    // family needs. The designated initialisers must name the members in the order GraphSpec
    // declares them, and members left out take their defaults.
    MacroRow row = Row(family);
    row.graph = graph;
    return row;
}
constexpr MacroRow GrowthGraph(GraphForm form, Growth growth) {
    return Graph(MacroFamily::kGrowthGraph, {.form = form, .growth = growth});
}
constexpr MacroRow TotalUsage(GraphForm form, GraphValues values) {
    // Total and today's usage share one family and differ only in the section. A name ending in
    // '%' asks for kPerMille in place of kCounts: GRAPH.USAGE.TODAY.BAR% becomes kBar, kCallsToday
    // and kPerMille.
    return Graph(MacroFamily::kUsageGraph,
                 {.form = form, .section = UsageSection::kCallsTotal, .values = values});
}
constexpr MacroRow TodayUsage(GraphForm form, GraphValues values) {
    return Graph(MacroFamily::kUsageGraph,
                 {.form = form, .section = UsageSection::kCallsToday, .values = values});
}
constexpr MacroRow FileGraph(GraphForm form, GraphValues values) {
    // These names end in '=', so what follows the sign reaches the action as the token's argument
    // and is not part of the row. The section is left at its default.
    return Graph(MacroFamily::kFileGraph, {.form = form, .values = values});
}
constexpr MacroRow RatioGraph(RatioShare share) {
    // The share sits in the graph part of the row here, not in the value part that the percentages
    // use. GRAPH.USER.RATIO and GRAPH.USER.RATIO.UL both pass Upload and so draw from equal rows.
    return Graph(MacroFamily::kUserRatioGraph, {.share = share});
}

// How a name stands in the text plug-in's table when not as it is.
constexpr MacroRow Numbered(MacroRow row) {
    // Changes only the form, not the name; InText turns the form into a name later. In the screen
    // table the mark has no effect on the name, because Named does not look at it.
    row.text = TextForm::kNumbered;
    return row;
}
constexpr MacroRow ScreenOnly(MacroRow row) {
    // The row is not left out of the text table: InText gives it its plain name there, so the text
    // scan still recognises the token, and kNothing is the mark its action can go by. Both tables
    // therefore keep the same rows in the same places.
    row.text = TextForm::kNothing;
    return row;
}

// The text plug-in's own names.
constexpr MacroRow NestedProcess() { return Row(MacroFamily::kNestedProcess); }
constexpr MacroRow FullPath() { return Row(MacroFamily::kFullPath); }
// The three case names share a family, and the mode is all that separates them.
constexpr MacroRow CaseMode(int16_t mode) {
    MacroRow row = Row(MacroFamily::kCaseMode);
    row.caseMode = mode;
    return row;
}

// The name of a row: `name` as the screen templates write it, `textName` as
// the text plug-in's table has it (used for the numbered names).
constexpr MacroRow Named(MacroRow row, const char* name) {
    row.name = name;
    return row;
}
// Reads row.text, so Numbered must already have been applied to the row. TOPDL.NAME is numbered
// and enters the text table as "TOPDL.NAME(", which the scan matches as a name with an argument;
// TOPDL.STATE is not, and is matched as a whole token up to its closing caret.
constexpr MacroRow InText(MacroRow row, const char* name, const char* numberedName) {
    row.name = row.text == TextForm::kNumbered ? numberedName : name;
    return row;
}

// The macro table of the screen templates, in table order: M(name, row).
// clang-format off
#define KIV_MACROS(M) \
    M("GRAPH.GROWTH.LINE",       GrowthGraph(kLine, kMonthly)) \
    M("GRAPH.GROWTH.BAR",        GrowthGraph(kBar, kMonthly)) \
    M("USERLIST.NAME",           List(kUserList, UserName())) \
    M("USERLIST.HANDLE",         List(kUserList, Field(4))) \
    M("USERLIST.CITY",           List(kUserList, Field(5))) \
    M("TODAYCALLERS.NAME",       List(kTodayCallers, Field(1))) \
    M("TODAYCALLERS.HANDLE",     List(kTodayCallers, Field(2))) \
    M("TODAYCALLERS.CITY",       List(kTodayCallers, Field(3))) \
    M("TODAYCALLERS.LOGIN",      List(kTodayCallers, LoginTime())) \
    M("TODAYCALLERS.LOGOUT",     List(kTodayCallers, LogoutTime())) \
    M("BBS.NAME",                CopiedText(BbsName)) \
    M("BBS.TOTALCALLS",          TotalCalls()) \
    M("BBS.TOTALUSERS",          TotalUsers()) \
    M("BBS.SCREENDIR",           HostText(ScreenDirectory)) \
    M("BBS.SERIAL",              HostText(BbsSerial)) \
    M("BBS.PAGEFROM",            PageTime(PageFrom)) \
    M("BBS.PAGETO",              PageTime(PageTo)) \
    M("TODAY",                   TodayText()) \
    M("NOW",                     NowText()) \
    M("NEWUSERS.JAN",            NewUsersOfMonth(1)) \
    M("NEWUSERS.FEB",            NewUsersOfMonth(2)) \
    M("NEWUSERS.MAR",            NewUsersOfMonth(3)) \
    M("NEWUSERS.APR",            NewUsersOfMonth(4)) \
    M("NEWUSERS.MAY",            NewUsersOfMonth(5)) \
    M("NEWUSERS.JUN",            NewUsersOfMonth(6)) \
    M("NEWUSERS.JUL",            NewUsersOfMonth(7)) \
    M("NEWUSERS.AUG",            NewUsersOfMonth(8)) \
    M("NEWUSERS.SEP",            NewUsersOfMonth(9)) \
    M("NEWUSERS.OCT",            NewUsersOfMonth(10)) \
    M("NEWUSERS.NOV",            NewUsersOfMonth(11)) \
    M("NEWUSERS.DEC",            NewUsersOfMonth(12)) \
    M("NEWUSERS.NOW",            NewUsersNow()) \
    M("NEWUSERS.PREV",           NewUsersPrevious()) \
    M("NEWUSERS.MAX.MONTH.L",    NewUsersMaxMonth(kLower)) \
    M("NEWUSERS.MAX.MONTH.U",    NewUsersMaxMonth(kUpper)) \
    M("NEWUSERS.MAX.MONTH",      NewUsersMaxMonth(kStored)) \
    M("NEWUSERS.MAX",            NewUsersMax()) \
    M("TODAY.MONTH.L",           MonthName(kLower)) \
    M("TODAY.MONTH.U",           MonthName(kUpper)) \
    M("TODAY.MONTH",             MonthName(kStored)) \
    M("TODAY.WEEKDAY.L",         WeekdayName(kLower)) \
    M("TODAY.WEEKDAY.U",         WeekdayName(kUpper)) \
    M("TODAY.WEEKDAY",           WeekdayName(kStored)) \
    M("TODAY.DAY",               WeekdayNumber()) \
    M("TODAY.YY",                YearSince1900()) \
    M("TODAY.YYYY",              Year()) \
    M("USER.MIDDLE",             PaddedText(UserMiddle)) \
    M("USER.TITLE",              PaddedText(UserTitle)) \
    M("USER.ADRESS1",            PaddedText(UserAddress1)) \
    M("USER.ADRESS2",            PaddedText(UserAddress2)) \
    M("USER.POSTAL",             PaddedText(UserPostal)) \
    M("USER.CITY",               PaddedText(UserCity)) \
    M("USER.STATE",              PaddedText(UserState)) \
    M("USER.COMPANY",            PaddedText(UserCompany)) \
    M("USER.TEL.HOME",           PaddedText(UserTelHome)) \
    M("USER.TEL.WORK",           PaddedText(UserTelWork)) \
    M("USER.TEL.BBS",            PaddedText(UserTelBbs)) \
    M("USER.TEL.FAX",            PaddedText(UserTelFax)) \
    M("USER.BIRTHDATE",          DateText(UserBirthDate)) \
    M("USER.ISBIRTHDAY",         ScreenOnly(BirthdayFlag())) \
    M("USER.CALLS",              ShortFigure(UserCalls)) \
    M("USER.DLBYTES",            LongFigure(UserDownloadBytes)) \
    M("USER.DLFILES",            FileCount(UserDownloadFiles)) \
    M("USER.ULBYTES",            LongFigure(UserUploadBytes)) \
    M("USER.ULFILES",            FileCount(UserUploadFiles)) \
    M("USER.LASTCALL",           DateText(UserLastCall)) \
    M("USER.DLLEFT.TODAY",       LeftToday()) \
    M("USER.HANDLE",             HostText(UserHandle)) \
    M("USER.ID",                 LongFigure(UserId)) \
    M("USER.POSITION",           HostText(UserPosition)) \
    M("USER.COUNTRY",            HostText(UserCountry)) \
    M("USER.LOCALNET",           HostText(UserLocalNet)) \
    M("USER.NETID",              HostText(UserNetId)) \
    M("USER.COMMENT",            ScreenOnly(NoValue())) \
    M("USER.FIRSTCALL",          DateText(UserFirstCall)) \
    M("TODAYCALLERS.PAGE",       ScreenOnly(TodayCallersPage())) \
    M("USERLIST.PAGE",           ScreenOnly(UserListPage())) \
    M("MORE.PAGE",               ScreenOnly(UserListPage())) \
    M("GRAPH.USER.RATIO",        RatioGraph(Upload)) \
    M("LCOL=",                   Setting(&D::lineColour)) \
    M("FILLPAT=",                Setting(&D::fillPattern)) \
    M("FGCOL=",                  Setting(&D::fgColour)) \
    M("BGCOL=",                  Setting(&D::bgColour)) \
    M("SHDEPTH=",                Setting(&D::shadowDepth)) \
    M("LWIDTH=",                 Setting(&D::lineWidth)) \
    M("BARWIDTH=",               Setting(&D::barWidth)) \
    M("AXIS=",                   Switch(&D::axisOn)) \
    M("AXISCOL=",                Setting(&D::axisColour)) \
    M("AXISWIDTH=",              Setting(&D::axisWidth)) \
    M("SHFGCOL=",                Setting(&D::shadowFgColour)) \
    M("SHBGCOL=",                Setting(&D::shadowBgColour)) \
    M("SHFPAT=",                 Setting(&D::shadowFillPattern)) \
    M("SHLCOL=",                 Setting(&D::shadowLineColour)) \
    M("SHLWIDTH=",               Setting(&D::shadowLineWidth)) \
    M("TOPCALLERS.NAME",         Numbered(List(kTopCallers, Field(1)))) \
    M("TOPCALLERS.HANDLE",       Numbered(List(kTopCallers, Field(2)))) \
    M("TOPCALLERS.CITY",         Numbered(List(kTopCallers, Field(3)))) \
    M("TOPCALLERS.CALLS",        Numbered(List(kTopCallers, Field(4)))) \
    M("USER.ULBYTEPERCENT",      BytePercent(Upload)) \
    M("USER.BYTERATIO",          ByteRatio()) \
    M("USER.ULFILEPERCENT",      FilePercent(Upload)) \
    M("USER.FILERATIO",          FileRatio()) \
    M("USER.DLFILEPERCENT",      FilePercent(Download)) \
    M("USER.DLBYTEPERCENT",      BytePercent(Download)) \
    M("TOPDL.NAME",              Numbered(List(kTopDownload, Field(1)))) \
    M("TOPDL.HANDLE",            Numbered(List(kTopDownload, Field(2)))) \
    M("TOPDL.CITY",              Numbered(List(kTopDownload, Field(3)))) \
    M("TOPDL.BYTES",             Numbered(List(kTopDownload, Field(4)))) \
    M("TOPUL.NAME",              Numbered(List(kTopUpload, Field(1)))) \
    M("TOPUL.HANDLE",            Numbered(List(kTopUpload, Field(2)))) \
    M("TOPUL.CITY",              Numbered(List(kTopUpload, Field(3)))) \
    M("TOPUL.BYTES",             Numbered(List(kTopUpload, Field(4)))) \
    M("TODAY.CALLS",             StatsNumber(kTagTodaysCallers)) \
    M("GRAPH.USER.RATIO.UL",     RatioGraph(Upload)) \
    M("GRAPH.USER.RATIO.DL",     RatioGraph(Download)) \
    M("TOPDL.STATE",             List(kTopDownload, Field(5))) \
    M("TOPDL.FILES",             List(kTopDownload, Field(6))) \
    M("TOPUL.STATE",             List(kTopUpload, Field(5))) \
    M("TOPUL.FILES",             List(kTopUpload, Field(6))) \
    M("TOPCALLERS.STATE",        List(kTopCallers, Field(5))) \
    M("USERLIST.STATE",          List(kUserList, Field(6))) \
    M("USAGE.DATE",              DateOfStats()) \
    M("GRAPH.USAGE.TOTAL.LINE",  TotalUsage(kLine, kCounts)) \
    M("GRAPH.USAGE.TOTAL.BAR",   TotalUsage(kBar, kCounts)) \
    M("GRAPH.USAGE.TODAY.LINE",  TodayUsage(kLine, kCounts)) \
    M("GRAPH.USAGE.TODAY.BAR",   TodayUsage(kBar, kCounts)) \
    M("GRAPH.USAGE.TOTAL.LINE%", TotalUsage(kLine, kPerMille)) \
    M("GRAPH.USAGE.TOTAL.BAR%",  TotalUsage(kBar, kPerMille)) \
    M("GRAPH.USAGE.TODAY.LINE%", TodayUsage(kLine, kPerMille)) \
    M("GRAPH.USAGE.TODAY.BAR%",  TodayUsage(kBar, kPerMille)) \
    M("TEXT.MONTHS.SHORT=",      NameTable(kMonthsShort)) \
    M("TEXT.TIME=",              NameTable(kHours)) \
    M("INCLUDE:",                Include()) \
    M("TEXT.MONTHS.LONG=",       NameTable(kMonthsLong)) \
    M("TEXT.WEEKDAY=",           NameTable(kWeekdays)) \
    M("GRAPH.GROWTH.LINE+",      GrowthGraph(kLine, kCumulative)) \
    M("GRAPH.GROWTH.BAR+",       GrowthGraph(kBar, kCumulative)) \
    M("VGRID=",                  Switch(&D::vGridOn)) \
    M("GRIDCOL=",                Setting(&D::gridColour)) \
    M("GRIDWIDTH=",              Setting(&D::gridWidth)) \
    M("HGRID=",                  Switch(&D::hGridOn)) \
    M("DEFINEBAR",               DefineBar()) \
    M("GRAPH.FILE.BAR=",         FileGraph(kBar, kCounts)) \
    M("GRAPH.FILE.LINE=",        FileGraph(kLine, kCounts)) \
    M("GRAPH.FILE.BAR%=",        FileGraph(kBar, kPerMille)) \
    M("GRAPH.FILE.LINE%=",       FileGraph(kLine, kPerMille)) \
    M("DATA=",                   Switch(&D::dataOn)) \
    M("AXISGRID=",               Switch(&D::axisGridOn)) \
    M("TOPFILES.ALL.NAME",       Numbered(List(kTopFiles, Field(1)))) \
    M("TOPFILES.ALL.TITLE",      Numbered(List(kTopFiles, Field(2)))) \
    M("TOPFILES.ALL.HANDLE",     Numbered(List(kTopFiles, Field(3)))) \
    M("TOPFILES.ALL.DL",         Numbered(List(kTopFiles, Field(4)))) \
    M("TOPFILES.UL.NAME",        Numbered(List(kTopUploadFiles, Field(1)))) \
    M("TOPFILES.UL.TITLE",       Numbered(List(kTopUploadFiles, Field(2)))) \
    M("TOPFILES.UL.HANDLE",      Numbered(List(kTopUploadFiles, Field(3)))) \
    M("TOPFILES.UL.DL",          Numbered(List(kTopUploadFiles, Field(4)))) \
    M("BBS.TOTALFILES",          StatsNumber(kTagTotalFiles)) \
    M("BBS.TOTALDL",             StatsNumber(kTagTotalDls))
// clang-format on

// The text plug-in's own names, after the screen table's.
// clang-format off
#define KIV_TEXT_MACROS(M) \
    M("KIV.PROCESS(",  NestedProcess()) \
    M("KIV.FULLPATH",  FullPath()) \
    M("KIV.UCASE",     CaseMode(kCaseUpper)) \
    M("KIV.LCASE",     CaseMode(kCaseLower)) \
    M("KIV.NCASE",     CaseMode(kCaseUnchanged))
// clang-format on

#define KIV_SCREEN_ROW(name, row) Named(row, name),
// Adjacent string literals are joined by the compiler, so each name in the list must be a literal
// and not a variable. The commas inside a row such as List(kTopDownload, Field(1)) do not split it
// into more macro arguments because parentheses enclose them. The comma at the end lets two lists
// follow each other in one initialiser.
#define KIV_TEXT_ROW(name, row) InText(row, name, name "("),

// The order of the list is the order of the table, and the look-up depends on it: of several
// matching names the one with the lowest position wins.
constexpr MacroRow kScreenRows[] = {KIV_MACROS(KIV_SCREEN_ROW)};
// The shared names come first, so a shared name has the same position in both tables. The text
// plug-in's own names go through KIV_SCREEN_ROW, which takes them exactly as written; that is why
// "KIV.PROCESS(" carries its parenthesis in the list itself.
constexpr MacroRow kTextRows[] = {KIV_MACROS(KIV_TEXT_ROW) KIV_TEXT_MACROS(KIV_SCREEN_ROW)};

#undef KIV_SCREEN_ROW
#undef KIV_TEXT_ROW

// Adding or removing a name stops the build here until the counts agree again. A name in the
// shared list changes the size of both tables, one in the text plug-in's own list only that of the
// second.
static_assert(std::size(kScreenRows) == kMacroCount);
static_assert(std::size(kTextRows) == kTextMacroCount);

}  // namespace rows
}  // namespace

// The span points at a constant with static lifetime, so it stays valid and has the same address
// at every call. The scan relies on that: it recognises a table by address and count, and a table
// rebuilt for each call would get a new index each time, kept as long as the library.
std::span<const MacroRow> ScreenMacros() { return rows::kScreenRows; }

// Has its own address and size, so the scan arranges a separate index for it and never mixes its
// names with those of the screen table.
std::span<const MacroRow> TextMacros() { return rows::kTextRows; }
