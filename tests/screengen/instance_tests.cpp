// The KivPro instance driven directly through the host library: the fields
// a run starts from and what the setting and name-table tokens leave in them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "host/alchemw/alchemw_host.h"
#include "screengen/kivpro.h"
#include "testing/screen_board.h"

namespace {

using kivtest::ReadFixture;
using kivtest::WriteText;

// Runs KivPro inside the test process and checks what `instance.run` holds once Process has
// returned. SetUp points the host library at the board directory through calls that take no
// instance handle, so that setting is shared by the instances of a test, while Run attaches
// parameter text to one instance's own handle. Most tests build templates on the board, run them
// and compare fields; the last one reads the generated screen instead.
class KivProInstance : public kivtest::ScreenBoardTest {
  protected:
    void SetUp() override {
        ScreenBoardTest::SetUp();
        AlHostCaller caller;
        AlHostDefaultCaller(&caller);
        AlHostSetCaller(&caller);
        AlHostSetCallbacks(nullptr);
        AlHostSetScreenDirectory(board.c_str());
    }
    void TearDown() override {
        // Undone before the base teardown, the reverse of the order in SetUp, so the host has let
        // go of the board directory by the time the base fixture finishes with it.
        AlHostSetScreenDirectory(nullptr);
        ScreenBoardTest::TearDown();
    }

    // Returns what Process returns: the tests expect 2 for a template that was built on the board
    // and 0 where there is none. The same instance may be run again with other parameters.
    int16_t Run(KivPro& instance, const std::string& parameters) {
        AlHostSetParameters(instance.HostHandle(), parameters.c_str());
        return instance.Process();
    }
};

TEST_F(KivProInstance, ParameterTextGivesTheStartPages) {
    struct Case {
        const char* text;
        int16_t userListPage;
        int16_t todayCallersPage;
    };
    // The values count by position, not by key: XX=4 YY=2 gives the same pages as UL=4 TC=2. A
    // missing or too small value falls back to 1 for the user list and 0 for today's callers.
    // 70000 becomes 70000 - 65536 = 4464.
    const Case cases[] = {
        {"TPL", 1, 0},
        {"TPL UL=0 TC=-3", 1, 0},
        {"TPL UL=4 TC=2", 4, 2},
        {"TPL XX=4 YY=2", 4, 2},
        {"TPL UL= TC", 1, 0},
        {"TPL UL=70000 TC=7", 4464, 7},  // held in 16 bits
        {"", 1, 0},
    };
    // One instance serves all rows, so the row with empty values also shows that pages 4 and 2
    // from the row before are not carried over.
    KivPro instance(11);
    for (const Case& c : cases) {
        // The pages are filled in even though the run ends without a template.
        EXPECT_EQ(Run(instance, c.text), 0) << c.text;  // no such template
        EXPECT_EQ(instance.run.pages.userListPage, c.userListPage) << c.text;
        EXPECT_EQ(instance.run.pages.todayCallersPage, c.todayCallersPage) << c.text;
    }
}

TEST_F(KivProInstance, TemplateNameIsTheFirstWordCutTo129Characters) {
    const std::string longName(140, 'n');
    // The 11 characters beyond the limit are dropped, not taken for the next word, so both page
    // values are still found.
    PageParameters parameters = ParseParameterText((longName + " UL=3 TC=4").c_str());
    EXPECT_EQ(std::string(parameters.templateName), longName.substr(0, 129));
    EXPECT_EQ(parameters.userListPage, 3);
    EXPECT_EQ(parameters.todayCallersPage, 4);
}

TEST_F(KivProInstance, SettingAndNameTokensLastUntilTheNextRun) {
    BuildScreen("SETTINGS.SCR", ReadFixture("screengen/settings.txt"));
    BuildScreen("MAIN", ReadFixture("screengen/main.txt"));
    KivPro instance(12);
    ASSERT_EQ(Run(instance, "SETTINGS.SCR"), 2);

    EXPECT_EQ(instance.run.drawing.lineColour, 9);
    // 300 - 256 = 44 is what remains.
    EXPECT_EQ(instance.run.drawing.fillPattern, 300 & 0xFF);  // the low 8 bits
    EXPECT_EQ(instance.run.drawing.fgColour, 2);
    EXPECT_EQ(instance.run.drawing.bgColour, 3);
    EXPECT_EQ(instance.run.drawing.shadowDepth, 5);
    EXPECT_EQ(instance.run.drawing.lineWidth, 4);
    EXPECT_EQ(instance.run.drawing.barWidth, 100);
    EXPECT_EQ(instance.run.drawing.axisColour, 6);
    EXPECT_EQ(instance.run.drawing.axisWidth, 2);
    EXPECT_EQ(instance.run.drawing.shadowFgColour, 7);
    EXPECT_EQ(instance.run.drawing.shadowBgColour, 8);
    EXPECT_EQ(instance.run.drawing.shadowFillPattern, 9);
    EXPECT_EQ(instance.run.drawing.shadowLineColour, 10);
    EXPECT_EQ(instance.run.drawing.shadowLineWidth, 3);
    EXPECT_EQ(instance.run.drawing.gridColour, 11);
    EXPECT_EQ(instance.run.drawing.gridWidth, 12);
    EXPECT_FALSE(instance.run.drawing.axisOn);  // "on" is not "ON"
    EXPECT_TRUE(instance.run.drawing.vGridOn);
    EXPECT_TRUE(instance.run.drawing.hGridOn);  // "ONLY" begins with "ON"
    EXPECT_FALSE(instance.run.drawing.dataOn);
    EXPECT_FALSE(instance.run.drawing.axisGridOn);

    // Index 0 is Sunday, as the start value checked after the second run shows.
    const char* weekdays[] = {"So", "Mo", "Ti", "On", "To", "Fr", "Lo"};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(instance.run.names.weekdayName[i], weekdays[i]);
    // TEXT.TIME= keeps the old label for an empty item.
    EXPECT_STREQ(instance.run.names.hourLabel[0], "Midnight");
    EXPECT_STREQ(instance.run.names.hourLabel[1], "1 AM");
    EXPECT_STREQ(instance.run.names.hourLabel[2], "Two");
    EXPECT_STREQ(instance.run.names.hourLabel[3], "3 AM");
    // The other tables store even an empty item; items hold 49 characters.
    EXPECT_STREQ(instance.run.names.monthShort[0], "Jan");
    EXPECT_STREQ(instance.run.names.monthShort[1], "");
    // The hex escape is one byte and ends at the r; a following letter from a to f would be read
    // as part of it.
    EXPECT_STREQ(instance.run.names.monthShort[2], "M\xe4r");
    // The name has 58 characters, so the last nine are lost and the stored text ends in the C of
    // "Characters".
    EXPECT_EQ(
        std::string(instance.run.names.monthShort[3]),
        std::string("aVeryLongMonthNameThatGoesOnForMoreThanFortyNineCharacters").substr(0, 49));
    EXPECT_STREQ(instance.run.names.monthShort[4], "May");
    EXPECT_STREQ(instance.run.names.monthLong[0], "Januar");
    EXPECT_STREQ(instance.run.names.monthLong[1], "February");

    // The next run starts from the start values again.
    ASSERT_EQ(Run(instance, "MAIN"), 2);
    // Each field checked from here on had another value after the first run, so anything left over
    // would fail.
    EXPECT_EQ(instance.run.drawing.lineColour, 15);
    EXPECT_EQ(instance.run.drawing.fillPattern, 0);
    EXPECT_EQ(instance.run.drawing.barWidth, 80);
    EXPECT_EQ(instance.run.drawing.shadowLineWidth, 1);
    EXPECT_TRUE(instance.run.drawing.axisOn);
    EXPECT_TRUE(instance.run.drawing.dataOn);
    EXPECT_TRUE(instance.run.drawing.axisGridOn);
    EXPECT_FALSE(instance.run.drawing.vGridOn);
    EXPECT_STREQ(instance.run.names.weekdayName[0], "Sunday");
    EXPECT_STREQ(instance.run.names.hourLabel[0], "12 AM");
    EXPECT_STREQ(instance.run.names.monthShort[1], "Feb");
    EXPECT_STREQ(instance.run.names.monthLong[0], "January");
}

TEST_F(KivProInstance, CapturedShapeIsReleasedAfterTheRun) {
    BuildScreen("BARS.SCR", ReadFixture("screengen/definebar.txt"));
    KivPro instance(13);
    ASSERT_EQ(Run(instance, "BARS.SCR"), 2);
    // The flag outlives the shape: after a run it can be true while savedShape is null, so it does
    // not tell whether the pointer can be used.
    EXPECT_TRUE(instance.run.shapeDefined);
    EXPECT_EQ(instance.run.savedShape, nullptr);
    EXPECT_FALSE(instance.run.captureShape);
}

TEST_F(KivProInstance, InstancesKeepTheirOwnFields) {
    BuildScreen("SETTINGS.SCR", ReadFixture("screengen/settings.txt"));
    BuildScreen("MAIN", ReadFixture("screengen/main.txt"));
    KivPro first(14);
    KivPro second(15);
    ASSERT_EQ(Run(first, "SETTINGS.SCR UL=3"), 2);
    ASSERT_EQ(Run(second, "MAIN UL=5"), 2);
    // The first instance is checked only after the second has run; with shared fields it would
    // show 15 and "Sunday" here.
    EXPECT_EQ(first.run.drawing.lineColour, 9);
    EXPECT_STREQ(first.run.names.weekdayName[0], "So");
    EXPECT_EQ(first.run.pages.userListPage, 3);
    EXPECT_EQ(second.run.drawing.lineColour, 15);
    EXPECT_STREQ(second.run.names.weekdayName[0], "Sunday");
    EXPECT_EQ(second.run.pages.userListPage, 5);
}

TEST_F(KivProInstance, EachRunSeesTheStatisticsAsTheyAreThen) {
    BuildScreen("STATS.SCR",
                "screen 1\n"
                "text font=0,0,16,0 colour=14 rect=0,0,640,20 \"^BBS.TOTALCALLS^ calls\"\n"
                "text font=0,0,16,0 colour=14 rect=0,20,640,36 \"^TOPCALLERS.NAME^\"\n"
                "text font=0,0,16,0 colour=14 rect=0,40,640,60 \"^BBS.TOTALCALLS^ again\"\n");
    // The working directory belongs to the whole process, so the old one is kept here and put back
    // at the end.
    const std::filesystem::path startedIn = std::filesystem::current_path();
    std::filesystem::current_path(board);
    WriteText(board / "KIVPROIO.KVB", "<top callers> 1\n00001. Ann\ta\n<total calls> 5\n");
    KivPro instance(13);
    ASSERT_EQ(Run(instance, "STATS.SCR"), 2);
    // Both runs write the same file name, so the first result is held in a string before the
    // second run.
    const std::string first = Dump("kiv00001.scr");
    EXPECT_NE(first.find("\"5 calls\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"Ann\""), std::string::npos) << first;
    // This text follows the list in the template, so the total must still be found after the list
    // has been read.
    EXPECT_NE(first.find("\"5 again\""), std::string::npos) << first;

    // Replaced between two runs, as the statistics program replaces it.
    WriteText(board / "new.kvb", "<top callers> 1\n00001. Bo\tb\n<total calls> 123456\n");
    // The rename puts a new file in place of the old one. An instance that kept the earlier text
    // would still show 5 and Ann.
    std::filesystem::rename(board / "new.kvb", board / "KIVPROIO.KVB");
    ASSERT_EQ(Run(instance, "STATS.SCR"), 2);
    const std::string second = Dump("kiv00001.scr");
    EXPECT_NE(second.find("\"123456 calls\""), std::string::npos) << second;
    EXPECT_NE(second.find("\"Bo\""), std::string::npos) << second;
    EXPECT_NE(second.find("\"123456 again\""), std::string::npos) << second;
    std::filesystem::current_path(startedIn);
}

}  // namespace
