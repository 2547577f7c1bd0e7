// The template checker: one small template for each kind of fault, with the
// place and the message the sysop reads; templates that are right though
// they look odd are clean; kivscr check as a program (exit status, JSON); the
// sample board passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "templatecheck/check.h"
#include "testing/run_program.h"
#include "testing/temp_dir.h"
#include "tools/kivscr/screen_text.h"

namespace {

namespace fs = std::filesystem;
using templatecheck::FileKind;
using templatecheck::Finding;
using templatecheck::FindingCode;
using templatecheck::Severity;

// A board directory with the statistics files, a graph data file, a chained
// screen (binary), one in text form and a nested text template.
class TemplateCheck : public kivtest::TempWindirTest {
  protected:
    // The base SetUp runs first, and the files go into its work directory after it. They are what
    // correct templates refer to, so a case of the fault table reports its own fault and not a
    // missing file besides.
    void SetUp() override {
        kivtest::TempWindirTest::SetUp();
        // With both statistics files present, a macro that reads them raises no missing-file
        // finding. The test of the missing-file messages removes KIVPROIO.KVB to provoke one.
        kivtest::WriteText(work / "KIVPROIO.KVB", "<calls total>\n");
        kivtest::WriteText(work / "KIVPROUL.KVB", "0\n");
        // AREAS.DAT holds label=value lines and can feed a graph. EMPTY.DAT exists but has no such
        // line, which must be reported with another message than a file that is not there.
        kivtest::WriteText(work / "AREAS.DAT", "Games=12\nTools=7\n");
        kivtest::WriteText(work / "EMPTY.DAT", "no entries here\n");
        // The lead byte alone, with no record behind it: the smallest binary screen that a button
        // can chain to and that the board check finds clean.
        kivtest::WriteText(work / "OTHER.SCR", std::string(1, '\1'));
        // There is no DRAFT.SCR beside it. A button that chains to DRAFT.SCR is still clean,
        // because the text form of the screen is accepted in its place.
        kivtest::WriteText(work / "DRAFT.txt", "screen 1\n");
        kivtest::WriteText(work / "NEWS.TXT", "news\n");
        // Chained screens, graph data files and nested templates are looked up here, and the
        // messages about missing ones quote this path.
        options.screenDirectory = work;
    }

    // Checks contents held in memory. "T" is only the name the findings carry, and no such file is
    // written. A screen in text form needs its "screen 1" line from the caller.
    std::vector<Finding> Check(FileKind kind, const std::string& contents) {
        return templatecheck::CheckContents(contents, kind, "T", options);
    }

    // Filled by SetUp. GoogleTest builds a new fixture object for each test, so a change made in
    // one test does not reach the next.
    templatecheck::CheckOptions options;
};

// The text records of the table are written on line 2 of a text-form screen,
// after this prefix; a case's column counts in its text from 1.
const std::string kTextPrefix = "text font=0,0,14,0 colour=15 rect=10,10,300,200 \"";

// Builds one text record with its line end. With the default rectangle it must begin exactly with
// kTextPrefix, since the kivscr check test derives its columns from that length. The rectangle is
// left, top, right, bottom: "10,10,33,200" is 33 - 10 = 23 units wide, and "10,10,300,20" is 10
// units high. The text goes in without escaping, so it must hold no double quote.
std::string TextRecord(const std::string& text, const std::string& rect = "10,10,300,200") {
    return "text font=0,0,14,0 colour=15 rect=" + rect + " \"" + text + "\"\n";
}

// One row of the fault table: a source with a single fault, and the finding it must give.
struct Case {
    const char* what;
    FileKind kind;
    std::string source;  // screens: the lines after 'screen 1'
    int line;
    int column;  // text records: the column in the text; otherwise in the line
    Severity severity;
    FindingCode code;
    // Left empty where the text contains the test's temporary directory. The table test then skips
    // the comparison, and MissingFilesNameWhereTheyWereLookedFor compares those messages in full.
    std::string message;
};

std::vector<Case> FaultCases() {
    using enum FileKind;
    using enum FindingCode;
    // The enumerators of FileKind and FindingCode are in scope through the using declarations
    // above; Severity is not among them, so its two values get short names here.
    const Severity E = Severity::kError;
    const Severity W = Severity::kWarning;
    return {
        {"misspelt name", kScreenText, TextRecord("Calls: ^USER.CALL^ so far"), 2, 8, E,
         kUnknownMacro,
         "unknown macro ^USER.CALL^: the plug-in writes \"USER.CALL\" as it stands; did you mean "
         "USER.CALLS or USER.CITY?"},
        {"lower-case name", kScreenText, TextRecord("^today^"), 2, 1, E, kUnknownMacro,
         "unknown macro ^today^: the plug-in writes \"today\" as it stands; did you mean TODAY?"},
        {"a text template's name in a screen", kScreenText, TextRecord("^TOPDL.NAME(3)^"), 2, 1, E,
         kUnknownMacro,
         "unknown macro ^TOPDL.NAME(3)^: the plug-in writes \"TOPDL.NAME(3)\" as it stands, "
         "because TOPDL.NAME( is a macro of text templates only"},
        {"name without its closing caret", kScreenText, TextRecord("Hi ^BBS.NAME"), 2, 4, E,
         kLoneCaret,
         "^BBS.NAME has no closing caret, so it is no token: the plug-in drops the caret and "
         "writes \"BBS.NAME\" as it stands"},
        {"caret in a sum", kScreenText, TextRecord("5^3"), 2, 2, W, kLoneCaret,
         "this caret has no partner and starts no macro name, so the plug-in drops it from the "
         "text"},
        {"text past the cut", kScreenText,
         TextRecord("^USER.CITY^^USER.CITY^^USER.CITY^^USER.CITY^^USER.CITY^^USER.CITY^ and on"), 2,
         1, W, kTextTooLong,
         "with the longest values of its macros this text grows to 247 characters, and the "
         "plug-in cuts it at 240"},
        {"names set longer than Windows gives them", kScreenText,
         TextRecord("^TEXT.WEEKDAY=Sunday-the-day-of-rest-and-of-quiet-reading-xxxxxxxxx,Mo^") +
             TextRecord("^TODAY.WEEKDAY^ ^TODAY.WEEKDAY^ ^TODAY.WEEKDAY^ ^TODAY.WEEKDAY^ "
                        "^TODAY.WEEKDAY^"),
         3, 1, W, kTextTooLong,
         "with the longest values of its macros this text grows to 249 characters, and the "
         "plug-in cuts it at 240"},
        {"list lower than a row", kScreenText, TextRecord("^TOPDL.NAME^", "10,10,300,20"), 2, 1, E,
         kNoRoomToDraw,
         "TOPDL.NAME is in a box 10 units high, lower than its line height 14, so the list "
         "writes no row"},
        {"graph narrower than its slots", kScreenText,
         TextRecord("^GRAPH.USAGE.TODAY.BAR^", "10,10,33,200"), 2, 1, E, kNoRoomToDraw,
         "GRAPH.USAGE.TODAY.BAR is in a box 23 units wide, narrower than its 24 slots, so the "
         "graph draws nothing"},
        {"bar graph with no height", kScreenText, TextRecord("^GRAPH.GROWTH.BAR^", "10,10,300,10"),
         2, 1, E, kNoRoomToDraw, "GRAPH.GROWTH.BAR is in a box 0 units high, so no bar can rise"},
        {"graph data file missing", kScreenText, TextRecord("^GRAPH.FILE.LINE=NOPE.DAT^"), 2, 1, E,
         kMissingFile, ""},
        {"graph data file without entries", kScreenText, TextRecord("^GRAPH.FILE.BAR%=EMPTY.DAT^"),
         2, 1, E, kMissingFile,
         "the data file \"EMPTY.DAT\" of GRAPH.FILE.BAR%= holds no label=value line, so the "
         "graph draws nothing"},
        {"INCLUDE with a name", kScreenText, TextRecord("^INCLUDE:NEWS.TXT^"), 2, 1, E,
         kIncludeTakesNoName,
         "^INCLUDE:NEWS.TXT^ is no token, because INCLUDE: takes no file name (only ^INCLUDE:^ "
         "is one): the plug-in writes \"INCLUDE:NEWS.TXT\" as it stands"},
        {"DEFINEBAR before a text", kScreenText,
         TextRecord("^DEFINEBAR^") + "line colour=1 width=1 from=0,0 to=9,9\n" +
             TextRecord("^GRAPH.GROWTH.BAR^"),
         2, 1, E, kDefineBarNoShape,
         "DEFINEBAR has no shape record behind it (before the next text or button), so the bars "
         "keep the plain box"},
        {"paging without its list", kScreenText,
         TextRecord("^USERLIST.NAME^") + "button tag=1 action=2 \"^TODAYCALLERS.NEXT^\"\n", 3, 1, W,
         kPagingWithoutList,
         "the button ^TODAYCALLERS.NEXT^ pages today's callers, but no list of today's callers "
         "is on this screen"},
        {"paging name misspelt", kScreenText,
         TextRecord("^USERLIST.NAME^") + "button tag=1 action=2 \"^userlist.next^\"\n", 3, 1, E,
         kNotAPagingName,
         "the button text \"^userlist.next^\" is no paging name, which must stand exactly as "
         "^USERLIST.NEXT^, so the button keeps the host's own action"},
        {"chained screen missing", kScreenText,
         "button tag=1 action=3 \"KIVPRO.DLL\" \"LOST.SCR UL=1 TC=1\"\n", 2, 1, E, kMissingScreen,
         ""},
        {"unknown record type", kScreenText, "record 99 01 02\n", 2, 1, W, kBadRecord,
         "record type 99 is none the suite knows; the plug-in copies it as it stands"},
        {"record cut short", kScreenText, "truncated 20 01 02 03\n", 2, 1, E, kBadRecord,
         "the last record is cut short: its count byte says 20 bytes, but the file ends after "
         "3"},
        {"text record too short", kScreenText, "record 8 00 00 0e\n", 2, 1, E, kBadRecord,
         "this text record holds 4 bytes, too short for its font, colour and rectangle"},
        {"text template: misspelt name", kTextTemplate, "Hello\n  ^USER.HANDEL^!", 2, 3, E,
         kUnknownMacro,
         "unknown macro ^USER.HANDEL^: the plug-in writes \"USER.HANDEL\" as it stands; did you "
         "mean USER.HANDLE?"},
        {"text template: a screen's list", kTextTemplate, "Now: ^TODAYCALLERS.NAME^", 1, 6, W,
         kWritesNothing,
         "^TODAYCALLERS.NAME^ draws or sets something of a screen, which a text template has "
         "not, so the text plug-in writes nothing for it"},
        {"text template: a graph setting", kTextTemplate, "x ^LCOL=4^", 1, 3, W, kWritesNothing,
         "^LCOL=^ draws or sets something of a screen, which a text template has not, so the "
         "text plug-in writes nothing for it"},
        {"text template: nested template missing", kTextTemplate, "^KIV.PROCESS(GONE.TXT)^", 1, 1,
         E, kMissingFile, ""},
        {"text template: nested template outside", kTextTemplate, "^KIV.PROCESS(..\\NEWS.TXT)^", 1,
         1, E, kMissingFile,
         "the host opens only bare names in its screen directory, and \"..\\NEWS.TXT\" is "
         "none"},
        {"text template: number without its name", kTextTemplate, "^TOPDL.NAM(2)^", 1, 1, E,
         kUnknownMacro,
         "unknown macro ^TOPDL.NAM(2)^: the plug-in writes \"TOPDL.NAM(2)\" as it stands; did "
         "you mean TOPDL.NAME( or TOPUL.NAME(?"},
    };
}

// Runs the table through the checker and compares code, severity, line, column and, where the row
// gives one, the message.
TEST_F(TemplateCheck, EachFaultIsFoundWithItsPlaceAndReason) {
    for (const Case& c : FaultCases()) {
        // Adds the row's description to a failure, which would otherwise show only the line of the
        // shared assertion.
        SCOPED_TRACE(c.what);
        const bool screen = c.kind == FileKind::kScreenText;
        const std::vector<Finding> findings =
            Check(c.kind, screen ? "screen 1\n" + c.source : c.source);
        // An assertion and not an expectation, because findings[0] is read below. A wrong count
        // therefore ends the whole test, and the rows after it are not tried. The conditional
        // keeps the failure text itself from reading an empty vector.
        ASSERT_EQ(findings.size(), 1u) << (findings.empty() ? "" : findings[0].message);
        const Finding& f = findings[0];
        EXPECT_EQ(f.code, c.code);
        EXPECT_EQ(f.severity, c.severity);
        EXPECT_EQ(f.place.line, c.line);
        const bool inText = screen && c.source.rfind("text ", 0) == 0 &&
                            (c.line == 2 || c.code == FindingCode::kTextTooLong);
        // The number of characters up to and including the opening quote, taken from the first
        // record. With the default rectangle that is 49, so the caret at column 8 of "Calls:
        // ^USER.CALL^ so far" is expected at column 57 of the line. The second record of the
        // weekday case has the same rectangle, so the same number holds for it.
        const int textStart = inText ? static_cast<int>(c.source.find('"')) + 1 : 0;
        EXPECT_EQ(f.place.column, textStart + c.column);
        if (!c.message.empty()) {
            EXPECT_EQ(f.message, c.message);
        }
    }
}

// The messages that name a directory of the test.
TEST_F(TemplateCheck, MissingFilesNameWhereTheyWereLookedFor) {
    const std::string dir = work.string();
    // Gives the message of the only finding. With none, or with more than one, it gives "?", which
    // equals no expected text, so a wrong count fails the comparison too.
    auto message = [&](FileKind kind, const std::string& source) {
        const std::vector<Finding> findings = Check(kind, source);
        return findings.size() == 1 ? findings[0].message : std::string("?");
    };
    EXPECT_EQ(
        message(FileKind::kScreenText, "screen 1\n" + TextRecord("^GRAPH.FILE.LINE=NOPE.DAT^")),
        "GRAPH.FILE.LINE= reads the data file \"NOPE.DAT\", which cannot be read in " + dir +
            ", so the graph draws nothing");
    // Only the first word of the button's parameter is the screen's name. "UL=1 TC=1" behind it
    // are arguments, and the message must not quote them.
    EXPECT_EQ(message(FileKind::kScreenText,
                      "screen 1\nbutton tag=1 action=3 \"KIVPRO.DLL\" \"LOST.SCR UL=1 TC=1\"\n"),
              "the screen \"LOST.SCR\" is not in the screen directory " + dir);
    EXPECT_EQ(message(FileKind::kTextTemplate, "^KIV.PROCESS(GONE.TXT)^"),
              "the text template \"GONE.TXT\" is not in the screen directory " + dir);
    // From here on the statistics file is gone, so the remaining checks are about it. The text
    // below has two macros but must give a single finding, which names the first of them.
    fs::remove(work / "KIVPROIO.KVB");
    EXPECT_EQ(message(FileKind::kScreenText,
                      "screen 1\n" + TextRecord("^TODAY.CALLS^ today, ^BBS.TOTALCALLS^ in all")),
              "TODAY.CALLS reads the statistics file KIVPROIO.KVB, which is not in the board "
              "directory " +
                  dir + ", so it shows nothing");
    // The text plug-in opens it under its lower-case name, found without regard to case.
    EXPECT_EQ(message(FileKind::kTextTemplate, "^TOPCALLERS.NAME(1)^"),
              "TOPCALLERS.NAME( reads the statistics file kivproio.kvb, which is not in the board "
              "directory " +
                  dir + ", so it shows nothing");
}

// Templates that look odd but show what the sysop wrote.
TEST_F(TemplateCheck, TrickyButRightTemplatesAreClean) {
    // Several entries lean on the files of SetUp: "areas.dat" must find AREAS.DAT whatever its
    // case, DRAFT.SCR is satisfied by DRAFT.txt, and "SHOW NEWS.TXT" needs NEWS.TXT. The box
    // "10,10,300,24" sits on a limit: it is 14 units high, exactly one line, and so still has room
    // for a row. DEFINEBAR is right here because shape records follow it before the next text.
    const std::vector<std::string> screens = {
        TextRecord("^"),        // a text of carets alone keeps them
        TextRecord("^^^"),      // and so does a longer one
        TextRecord("^LCOL=9"),  // a value runs to the end of the text
        TextRecord("^AXIS=ON^^BARWIDTH=100^^FILLPAT=3^"),
        TextRecord("^TEXT.WEEKDAY=So,Mo,Ti,On,To,Fr,Lo^"),
        TextRecord("^INCLUDE:^^USER.COMMENT^"),
        TextRecord("^GRAPH.FILE.BAR=AREAS.DAT^") + TextRecord("^GRAPH.FILE.LINE%=areas.dat^"),
        TextRecord("^USERLIST.NAME^Page ^USERLIST.PAGE^") +
            "button tag=1 action=2 \"^USERLIST.NEXT^\"\nbutton tag=2 action=2 \"^MORE.PREV^\"\n",
        TextRecord("^DEFINEBAR^") +
            "line colour=1 width=1 from=0,0 to=9,9\nrecord 13 02 01 00 0a 00 00 00 00 00 00 00 00 "
            "0a 00 0a 00\n" +
            TextRecord("^GRAPH.GROWTH.BAR+^"),
        "button tag=1 action=3 \"KIVPRO.DLL\" \"OTHER.SCR UL=2 TC=1\"\n"
        "button tag=2 action=3 \"kivpro.dll\" \"DRAFT.SCR\"\n"
        "button tag=3 action=3 \"KIVPROTP.DLL\" \"SHOW NEWS.TXT\"\n",
        TextRecord("^TODAYCALLERS.LOGIN^", "10,10,300,24"),
        "empty\nrecord 59 4b 49 56 00\n",
    };
    for (const std::string& screen : screens) {
        SCOPED_TRACE(screen);
        const std::vector<Finding> findings = Check(FileKind::kScreenText, "screen 1\n" + screen);
        // The streamed message is evaluated only when the expectation fails, and then findings
        // holds at least one entry. As this is no assertion, the loop goes on to the remaining
        // screens.
        EXPECT_TRUE(findings.empty()) << findings[0].message;
    }
    // Text templates, where the numbered names are allowed that a screen must not use. A digit
    // directly behind a closing caret is plain text, and a letter where a number belongs is no
    // finding either.
    const std::vector<std::string> texts = {
        "^TOPDL.NAME(3)^ ^TOPDL.STATE^4 ^TOPFILES.UL.DL(x)^",
        "^KIV.PROCESS(NEWS.TXT)^ ^KIV.UCASE^^KIV.FULLPATH^",
        "^TEXT.TIME=0,1,2^ ^USER.HANDLE^! ^INCLUDE:^",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::vector<Finding> findings = Check(FileKind::kTextTemplate, text);
        EXPECT_TRUE(findings.empty()) << findings[0].message;
    }
}

// A binary screen is placed by record, byte offset and the text around the caret.
TEST_F(TemplateCheck, BinaryScreensArePlacedByRecordAndOffset) {
    // Builds the binary form in memory from the text form. The box comes first so that the faulty
    // text is not the first record, which shows that records before it are counted.
    const kivscr::BuildResult built = kivscr::BuildScreen(
        "screen 1\nbox outline=9 width=2 pattern=0 fg=1 bg=0 rect=0,0,640,46\n" +
        TextRecord("Calls: ^USER.CALL^ so far"));
    ASSERT_TRUE(built.ok);
    // Calls the checker directly, since the fixture's Check would name the file "T", and the
    // formatted line below must begin with "T.SCR".
    const std::vector<Finding> findings =
        templatecheck::CheckContents(built.screen, FileKind::kScreen, "T.SCR", options);
    ASSERT_EQ(findings.size(), 1u);
    const Finding& f = findings[0];
    // Records count from 1 and the "screen 1" line is none of them: the box is record 1, the text
    // record 2.
    EXPECT_EQ(f.place.record, 2);
    // The lead, the box (14 bytes), the text record's count and 14 bytes, 7 characters.
    EXPECT_EQ(f.place.offset, 1 + 14 + 15 + 7);
    // Reads the byte at the reported place, 37 counted from 0, so the sum above is checked against
    // the built screen itself and not only against the expected layout.
    EXPECT_EQ(static_cast<uint8_t>(built.screen[static_cast<size_t>(f.place.offset)]), '^');
    EXPECT_EQ(f.place.context, "Calls: ^USER.CALL^ so far");
    EXPECT_EQ(f.name, "USER.CALL");
    EXPECT_EQ(f.suggestions, (std::vector<std::string>{"USER.CALLS", "USER.CITY"}));
    // Must hold before the rectangle is read, because dereferencing an empty optional is undefined
    // behaviour.
    ASSERT_TRUE(f.rect.has_value());
    EXPECT_EQ(f.rect->right, 300);
    // A binary screen has no lines to point at, so the place is printed as record and byte, with
    // the surrounding text indented on a line of its own.
    EXPECT_EQ(templatecheck::FormatFinding(f),
              "T.SCR: record 2, byte 37: error: " + f.message +
                  " [unknown-macro]\n    Calls: ^USER.CALL^ so far\n");
}

// kivscr check as a user runs it.
TEST_F(TemplateCheck, KivscrCheckExitsByTheWorstFindingAndWritesJson) {
    // One file for each outcome: no finding, a warning only, and an error.
    kivtest::WriteText(work / "GOOD.txt", "screen 1\n" + TextRecord("Hello ^USER.HANDLE^"));
    kivtest::WriteText(work / "SOSO.txt", "screen 1\n" + TextRecord("5^3"));
    kivtest::WriteText(work / "BAD.txt", "screen 1\n" + TextRecord("^USER.CALL^"));
    const fs::path kivscr = kivtest::BinProgram("kivscr");
    const kivtest::ProgramResult good = kivtest::RunProgram(kivscr, {"check", "GOOD.txt"});
    EXPECT_EQ(good.exitStatus, 0);
    EXPECT_EQ(good.out, "");
    // A warning is printed but leaves the exit status at 0; only an error raises it to 1.
    const kivtest::ProgramResult soso = kivtest::RunProgram(kivscr, {"check", "SOSO.txt"});
    EXPECT_EQ(soso.exitStatus, 0);
    // The prefix is 49 characters long and the caret is the second character of "5^3", so the
    // place reads "SOSO.txt:2:51".
    EXPECT_NE(soso.out.find("SOSO.txt:2:" + std::to_string(kTextPrefix.size() + 2) + ": warning: "),
              std::string::npos);
    // The file with the error stands between the other two, so the status must come from the worst
    // finding and not from the last file checked.
    const kivtest::ProgramResult bad =
        kivtest::RunProgram(kivscr, {"check", "--format=json", "GOOD.txt", "BAD.txt", "SOSO.txt"});
    EXPECT_EQ(bad.exitStatus, 1);
    const std::string column = std::to_string(kTextPrefix.size() + 1);
    // The output is compared as a whole, so the order of the fields and the line breaks are fixed
    // as well. Findings follow the order of the arguments, and GOOD.txt leaves no entry. The lone
    // caret has no macro name, so its entry lacks the "name" and "suggestions" fields.
    EXPECT_EQ(bad.out,
              "{\"findings\":[\n"
              "{\"file\":\"BAD.txt\",\"line\":2,\"column\":" +
                  column +
                  ",\"record\":1,\"severity\":\"error\",\"code\":\"unknown-macro\","
                  "\"message\":\"unknown macro ^USER.CALL^: the plug-in writes \\\"USER.CALL\\\" "
                  "as it stands; did you mean USER.CALLS or USER.CITY?\",\"context\":"
                  "\"^USER.CALL^\",\"name\":\"USER.CALL\",\"suggestions\":[\"USER.CALLS\","
                  "\"USER.CITY\"],\"rect\":[10,10,300,200]},\n"
                  "{\"file\":\"SOSO.txt\",\"line\":2,\"column\":" +
                  std::to_string(kTextPrefix.size() + 2) +
                  ",\"record\":1,\"severity\":\"warning\",\"code\":\"lone-caret\",\"message\":"
                  "\"this caret has no partner and starts no macro name, so the plug-in drops it "
                  "from the text\",\"context\":\"5^3\",\"rect\":[10,10,300,200]}\n"
                  "],\"errors\":1,\"warnings\":1}\n");
    // Usage errors, as kivscr's other commands have them.
    EXPECT_EQ(kivtest::RunProgram(kivscr, {"check"}).exitStatus, 2);
    // GOOD.txt exists and is clean, so the status 2 can only come from the unknown format. This
    // keeps a wrong command line apart from a faulty template, which gives 1.
    EXPECT_EQ(kivtest::RunProgram(kivscr, {"check", "--format=xml", "GOOD.txt"}).exitStatus, 2);
    const kivtest::ProgramResult usage = kivtest::RunProgram(kivscr, {});
    EXPECT_NE(usage.err.find("check [--format=json]"), std::string::npos);
    // A file that is not there is an error of its own.
    const kivtest::ProgramResult missing = kivtest::RunProgram(kivscr, {"check", "NONE.txt"});
    // A file that cannot be read counts as an error finding, with status 1 and its line on
    // standard output, not as a usage error with status 2.
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.out, "NONE.txt: error: the file cannot be read [unreadable]\n");
}

#ifdef KIV_BOARD_DIR
// The sample board: its built screens and text template, and the sources of
// its screens checked against the built board.
TEST(SampleBoard, PassesTheChecker) {
    // Nothing is copied or written: the checker works on the built board in place, and --board
    // tells it where the files the templates refer to are.
    std::vector<std::string> arguments = {"check", "--board", KIV_BOARD_DIR};
    // Each name adds two arguments, the built screen and the text source it belongs to. Both must
    // be clean, as the empty output below requires.
    for (const char* name : {"WELCOME", "TODAY", "USERS", "TOPLISTS", "GROWTH", "USAGE", "FILES"}) {
        arguments.push_back(std::string(KIV_BOARD_DIR) + "/" + name + ".SCR");
        arguments.push_back(std::string(KIV_BOARD_SOURCES) + "/templates/" + name + ".txt");
    }
    arguments.push_back(std::string(KIV_BOARD_DIR) + "/BULLETIN.TXT");
    const kivtest::ProgramResult result =
        kivtest::RunProgram(kivtest::BinProgram("kivscr"), arguments);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "");
    // The whole board at once, as a sysop page lists it.
    const kivtest::ProgramResult board = kivtest::RunProgram(
        kivtest::BinProgram("kivscr"), {"check", "--format=json", "--board", KIV_BOARD_DIR});
    // With no file named, the command checks the board directory by itself. The JSON frame is
    // written even when there is nothing to report, so a reader gets a complete document.
    EXPECT_EQ(board.exitStatus, 0);
    EXPECT_EQ(board.out, "{\"findings\":[\n],\"errors\":0,\"warnings\":0}\n");
}

TEST_F(TemplateCheck, TheWholeBoardIsCheckedFileByFile) {
    // The length is given explicitly, so the string is exactly these three bytes: the lead, a
    // count byte of 5 and a single byte behind it.
    kivtest::WriteText(work / "BAD.SCR", std::string("\1\x05\x63", 3));  // cut short
    // SetUp has already written NEWS.TXT, and both must exist side by side, so this test needs a
    // file system that tells upper and lower case apart.
    kivtest::WriteText(work / "news.txt", "Hi ^USER.NAME^");
    // Replaces the AREAS.DAT of SetUp. ^FOO^ would be an unknown macro in a template, so the
    // absence of a third finding shows that the file was not read as one.
    kivtest::WriteText(work / "AREAS.DAT", "not=checked^FOO^\n");
    const std::vector<Finding> findings = templatecheck::CheckBoard(work);
    // DRAFT.txt, NEWS.TXT and OTHER.SCR are clean; AREAS.DAT is no template.
    ASSERT_EQ(findings.size(), 2u);
    // The findings come in a fixed order, BAD.SCR before news.txt. Only the last part of the path
    // is compared, so the test does not depend on the temporary directory's name.
    EXPECT_EQ(fs::path(findings[0].file).filename(), "BAD.SCR");
    EXPECT_EQ(findings[0].code, FindingCode::kBadRecord);
    EXPECT_EQ(fs::path(findings[1].file).filename(), "news.txt");
    EXPECT_EQ(findings[1].code, FindingCode::kUnknownMacro);
}
#endif

}  // namespace
