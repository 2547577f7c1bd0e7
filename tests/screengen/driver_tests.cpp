// The screen driver through kivhost: templates built with kivscr, generated
// screens read back with kivscr dump or as bytes.
#include <gtest/gtest.h>

#include <string>

#include "testing/screen_board.h"

namespace {

using kivtest::Lines;
using kivtest::ReadFixture;

// Each test builds a template on the board, runs kivhost with a parameter line and looks at the
// generated screen. The first word of that line names the template, and the words after it give
// the pages of the two lists.
class ScreenDriver : public kivtest::ScreenBoardTest {
  protected:
    // Builds the fixture as the template, runs it and returns the generated screen's dump.
    std::string Generate(const std::string& fixture, const std::string& templateName,
                         const std::string& parameters) {
        BuildScreen(templateName, ReadFixture("screengen/" + fixture));
        kivtest::ProgramResult run = Host(parameters);
        EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
        // This is the name a screen gets when no caller file sets FileNumber, so a test that sets
        // one has to dump its own file name.
        return Dump("kiv00001.scr");
    }
};

TEST_F(ScreenDriver, WelcomePagingTurnsButtonsIntoPluginCalls) {
    // The file number becomes the screen's name, padded to five digits: 7 gives kiv00007.scr.
    WriteCaller("FileNumber=7\n");
    BuildScreen("WELCOME.SCR", ReadFixture("screengen/welcome.txt"));
    kivtest::ProgramResult run = Host("WELCOME.SCR UL=2 TC=3");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out,
              "status: Kiv Pro 1.0 Working...\n"
              "show: kiv00007.scr\n"
              "status: Kiv Pro 1.0 WELCOME.SCR\n"
              "result: 2\n");
    // From pages 2 and 3, a "next" button raises its own list's page by one and a "previous"
    // button lowers it, while the other list's page stays: button 2 calls UL=3 TC=3 and button 7
    // calls UL=2 TC=2. Buttons 8 to 10 show that a paging name with another action, or without its
    // carets, is left as text, and so is a name that stays unreplaced with action 3.
    EXPECT_EQ(Dump("kiv00007.scr"),
              "screen 1\n"
              "library \"KIVPROST.DLL\" \"Kiv Pro 1.0 WELCOME.SCR\"\n"
              "text font=0,0,16,0 colour=14 centre rect=0,0,640,20 \"Welcome to the board\"\n"
              "button tag=2 action=3 \"KIVPRO.DLL\" \"WELCOME.SCR UL=3 TC=3\"\n"
              "button tag=3 action=3 \"KIVPRO.DLL\" \"WELCOME.SCR UL=1 TC=3\"\n"
              "button tag=4 action=3 \"KIVPRO.DLL\" \"WELCOME.SCR UL=3 TC=3\"\n"
              "button tag=5 action=3 \"KIVPRO.DLL\" \"WELCOME.SCR UL=1 TC=3\"\n"
              "button tag=6 action=3 \"KIVPRO.DLL\" \"WELCOME.SCR UL=2 TC=4\"\n"
              "button tag=7 action=3 \"KIVPRO.DLL\" \"WELCOME.SCR UL=2 TC=2\"\n"
              "button tag=8 action=2 \"^USERLIST.PAGE^\"\n"
              "button tag=9 action=3 \"^USERLIST.NEXT^\"\n"
              "button tag=10 action=2 \"USERLIST.NEXT\"\n"
              "button tag=11 action=1 \"MAIN.SCR\"\n");
}

TEST_F(ScreenDriver, PagesBelowOneAreWrittenAsOne) {
    // No page words: user list page 1, today's callers page 0.
    std::vector<std::string> lines = Lines(Generate("welcome.txt", "WELCOME.SCR", "WELCOME.SCR"));
    // The dump starts with the screen, library and text lines, so the button with tag n is line n
    // + 1.
    EXPECT_EQ(lines[3], "button tag=2 action=3 \"KIVPRO.DLL\" \"WELCOME.SCR UL=2 TC=1\"");
    // One page back from user list page 1 would be 0, which is written as 1.
    EXPECT_EQ(lines[6], "button tag=5 action=3 \"KIVPRO.DLL\" \"WELCOME.SCR UL=1 TC=1\"");
    EXPECT_EQ(lines[7], "button tag=6 action=3 \"KIVPRO.DLL\" \"WELCOME.SCR UL=1 TC=1\"");
    // Next and previous give the same call here: from page 0 they lead to 1 and -1, and both are
    // written as 1.
    EXPECT_EQ(lines[8], "button tag=7 action=3 \"KIVPRO.DLL\" \"WELCOME.SCR UL=1 TC=1\"");
}

TEST_F(ScreenDriver, ParameterWordsGiveThePages) {
    struct Case {
        const char* parameters;
        const char* userListNext;  // the call of the ^USERLIST.NEXT^ button
        const char* callersNext;   // the call of the ^TODAYCALLERS.NEXT^ button
    };
    // UL=0 counts as page 1, so its next page is 2. The third row gives the same calls as the
    // second, which shows that the words are taken by their position and not by the letters before
    // "=". In the last row spaces and a tab separate the words, and the missing second page
    // behaves as in a call without page words.
    const Case cases[] = {
        {"WELCOME.SCR UL=0 TC=-3", "WELCOME.SCR UL=2 TC=1", "WELCOME.SCR UL=1 TC=1"},
        {"WELCOME.SCR UL=4 TC=2", "WELCOME.SCR UL=5 TC=2", "WELCOME.SCR UL=4 TC=3"},
        {"WELCOME.SCR XX=4 YY=2", "WELCOME.SCR UL=5 TC=2", "WELCOME.SCR UL=4 TC=3"},
        {"  WELCOME.SCR\tUL=4", "WELCOME.SCR UL=5 TC=1", "WELCOME.SCR UL=4 TC=1"},
    };
    // One template serves all rows. Each run writes kiv00001.scr again, so the dump has to be read
    // before the next run.
    BuildScreen("WELCOME.SCR", ReadFixture("screengen/welcome.txt"));
    for (const Case& c : cases) {
        ASSERT_EQ(Host(c.parameters).exitStatus, 0) << c.parameters;
        std::vector<std::string> lines = Lines(Dump("kiv00001.scr"));
        EXPECT_EQ(lines[3],
                  std::string("button tag=2 action=3 \"KIVPRO.DLL\" \"") + c.userListNext + "\"")
            << c.parameters;
        EXPECT_EQ(lines[7],
                  std::string("button tag=6 action=3 \"KIVPRO.DLL\" \"") + c.callersNext + "\"")
            << c.parameters;
    }
}

TEST_F(ScreenDriver, CallAndDisplayLibraryRecordsForMain) {
    BuildScreen("MAIN", ReadFixture("screengen/main.txt"));
    ASSERT_EQ(Host("MAIN UL=1 TC=4").exitStatus, 0);
    // The NUL bytes are added as strings of their own, because a literal turned into a std::string
    // ends at its first NUL. In the second record the count 29 is 3 bytes for type, tag and
    // action, 11 for the name and 15 for the parameter, each with its NUL. The user list page 0
    // appears as UL=1.
    const std::string expected =
        std::string("\x01") +
        // Display-library record: count 1 + 13 + 17 = 31.
        "\x1f\x3b"
        "KIVPROST.DLL" +
        std::string(1, '\0') + "Kiv Pro 1.0 MAIN" + std::string(1, '\0') +
        // Plug-in call record for user list page 0, today's callers page 4: count 29.
        "\x1d\x35\x02\x03"
        "KIVPRO.DLL" +
        std::string(1, '\0') + "MAIN UL=1 TC=4" + std::string(1, '\0');
    EXPECT_EQ(Bytes("kiv00001.scr"), expected);
}

TEST_F(ScreenDriver, TemplateOfItsLeadingByteOnly) {
    // The template's leading byte 7 is carried over, and the library record is added even though
    // there is no record to copy.
    EXPECT_EQ(Generate("lead_only.txt", "LEAD.SCR", "LEAD.SCR"),
              "screen 7\n"
              "library \"KIVPROST.DLL\" \"Kiv Pro 1.0 LEAD.SCR\"\n");
}

TEST_F(ScreenDriver, ZeroLengthBytesAreDropped) {
    // The records on either side of the dropped bytes keep their order and contents, so a zero
    // count does not end the copying.
    EXPECT_EQ(Generate("zero_length.txt", "ZERO.SCR", "ZERO.SCR"),
              "screen 1\n"
              "library \"KIVPROST.DLL\" \"Kiv Pro 1.0 ZERO.SCR\"\n"
              "record 30 01 02 03\n"
              "record 31 04\n");
}

TEST_F(ScreenDriver, DefineBarCapturesTheNextShapeOnly) {
    // A captured shape is missing from the generated screen, so the expected dump shows a capture
    // by what is absent. Shapes of types 3 and 22 appear in it because the capture was no longer
    // armed when they came.
    EXPECT_EQ(Generate("definebar.txt", "BARS.SCR", "BARS.SCR"),
              "screen 1\n"
              "library \"KIVPROST.DLL\" \"Kiv Pro 1.0 BARS.SCR\"\n"
              "text font=0,0,14,0 colour=15 rect=10,10,200,24 \"\"\n"
              "record 40 aa bb\n"
              // The first box was captured; the second one is copied.
              "box outline=15 width=1 pattern=0 fg=1 bg=0 rect=10,100,30,200\n"
              "text font=0,0,14,0 colour=15 rect=10,30,200,44 \"Bars \"\n"
              "text font=0,0,14,0 colour=15 rect=10,50,200,64 \"between\"\n"
              // A text record in between disarmed the capture; so does a button.
              "record 3 00 01 00 02 00 03 00 04 00 00\n"
              "text font=0,0,14,0 colour=15 rect=10,70,200,84 \"\"\n"
              "button tag=1 action=1 \"OTHER.SCR\"\n"
              "record 22 00 00 00 00 00 01 00 02 00 03 00 04 00\n");
}

TEST_F(ScreenDriver, RecordCutShortAtTheEndIsDropped) {
    WriteCaller("FileNumber=12\n");
    BuildScreen("CUT.SCR", ReadFixture("screengen/truncated.txt"));
    kivtest::ProgramResult run = Host("CUT.SCR");
    // A cut last record is not treated as an error: the run succeeds, the screen is shown, and the
    // whole record before the cut is kept.
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.out.find("show: kiv00012.scr\n"), std::string::npos);
    EXPECT_EQ(Dump("kiv00012.scr"),
              "screen 1\n"
              "library \"KIVPROST.DLL\" \"Kiv Pro 1.0 CUT.SCR\"\n"
              "record 30 01 02\n");
}

TEST_F(ScreenDriver, LargeTemplatesAreCopiedWhole) {
    // Far more than the driver reads or writes in one go, with records of every
    // length so that they lie across the blocks at every offset.
    std::string records;
    for (int i = 0; records.size() < 300 * 1024; ++i) {
        // Lengths run from 1 to 255 and then start again. A round of 255 records takes 32640 + 255
        // = 32895 bytes, count bytes included, so 300 KB holds more than nine rounds.
        const int length = 1 + i % 255;
        records += static_cast<char>(length);
        records += '\x1e';  // a record type the driver copies
        // Starts at 1 because the type byte is already the first of the counted bytes. The letters
        // shift with both i and k, so lost or moved bytes would show up in the comparison.
        for (int k = 1; k < length; ++k) records += static_cast<char>('a' + (i + k) % 26);
    }
    kivtest::WriteText(board / "BIG.SCR", "\x05" + records);
    ASSERT_EQ(Host("BIG.SCR").exitStatus, 0);

    const std::string screen = kivtest::ReadText(board / "kiv00001.scr");
    // The count of the library record is read from offset 1 below, so the screen must have at
    // least that byte.
    ASSERT_GT(screen.size(), 2u);
    EXPECT_EQ(screen[0], '\x05');
    // The leading byte, the count byte and the counted bytes come before the copied records. For
    // this template the count is 1 + 13 + 20 = 34, so the records start at offset 36.
    const std::size_t library = 1 + static_cast<unsigned char>(screen[1]) + 1;
    EXPECT_EQ(screen.substr(library), records);
}

TEST_F(ScreenDriver, MissingTemplateIsReportedAndNothingIsShown) {
    kivtest::ProgramResult run = Host("NOSUCH.SCR UL=1 TC=1");
    // The failure reaches the caller in two ways: the exit status is 1, and the printed result is
    // 0 instead of the 2 of a shown screen. The log text holds the byte 0x7f, which the host
    // prints as the four characters \x7f.
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out,
              "status: Kiv Pro 1.0 Working...\n"
              "status: KivPro: Error dialog\n"
              "log: \\x7fC!KivPro: Can't open NOSUCH.SCR\\x7fC \n"
              "message: Template screen error | The requested KivPro Template does not exist, "
              "unable to chain to screen. | 48\n"
              "result: 0\n");
    EXPECT_FALSE(std::filesystem::exists(board / "kiv00001.scr"));
}

TEST_F(ScreenDriver, GeneratedScreenThatCannotBeCreatedIsReported) {
    BuildScreen("MAIN", ReadFixture("screengen/main.txt"));
    // A directory with the screen's name makes the creation fail whatever rights the test runs
    // with, which taking away write permission would not do for a privileged user.
    std::filesystem::create_directories(board / "kiv00001.scr");  // in the way
    kivtest::ProgramResult run = Host("MAIN");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out,
              "status: Kiv Pro 1.0 Working...\n"
              "status: KivPro: Error dialog\n"
              "log: \\x7fC!KivPro: Can't create kiv00001.scr\\x7fC \n"
              "message: Generated screen error | The generated KivPro screen cannot be created, "
              "unable to chain to screen. | 48\n"
              "result: 0\n");
}

TEST_F(ScreenDriver, TemplatesAreOpenedAndScreensCreatedInTheScreenDirectory) {
    WriteCaller("ScreenDirectory=screens\nFileNumber=3\n");
    // The template exists below screens and not in the board itself, so the run can succeed only
    // if the configured directory is used for opening.
    BuildScreen("screens/MAIN", ReadFixture("screengen/main.txt"));
    kivtest::ProgramResult run = Host("MAIN");
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    EXPECT_TRUE(std::filesystem::exists(board / "screens" / "kiv00003.scr"));
    EXPECT_FALSE(std::filesystem::exists(board / "kiv00003.scr"));
}

TEST_F(ScreenDriver, TemplateNamesThatLeaveTheScreenDirectoryAreRefused) {
    WriteCaller("ScreenDirectory=screens\n");
    // The same template lies in both places, so "../MAIN", "sub/MAIN" and the absolute path name
    // files that exist. Their refusal therefore comes from the form of the name and not from a
    // missing file.
    BuildScreen("MAIN", ReadFixture("screengen/main.txt"));              // in the board
    BuildScreen("screens/sub/MAIN", ReadFixture("screengen/main.txt"));  // below the screens
    // Kept in a variable because the list below holds plain pointers, and the text behind them
    // must last for the whole loop.
    const std::string absolute = (board / "MAIN").string();
    for (const std::string name :
         {"../MAIN", "..\\MAIN", "sub/MAIN", "sub\\MAIN", absolute.c_str(), "C:MAIN", ".."}) {
        kivtest::ProgramResult run = Host(name);
        EXPECT_EQ(run.exitStatus, 1) << name;
        EXPECT_NE(run.out.find("log: \\x7fC!KivPro: Can't open"), std::string::npos) << name;
    }
}

}  // namespace
