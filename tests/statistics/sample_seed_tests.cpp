// The sample board's seed on both engines: kivdb takes it, and kivstats
// makes from it the very statistics files the build made on SQLite, which
// the sample screens' golden pictures show.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/stats.h"
#include "tests/statistics/board_fixture.h"

namespace {

namespace fs = std::filesystem;

class SampleSeed : public kivtest::BoardEngineTest {};

TEST_P(SampleSeed, MakesTheSampleStatistics) {
    kivtest::WriteText(windir / "kiv.ini", "[PATHS]\nCamelot=" + work.string() + "\n");
    kivtest::WriteText(windir / "win.ini", kivtest::ReadText(fs::path(KIV_BOARD_DIR).parent_path() /
                                                             "board-windows" / "win.ini"));
    const kivtest::ProgramResult seeded = kivtest::RunProgram(
        kivtest::BinProgram("kivdb"),
        {"seed", "--db", target, (fs::path(KIV_BOARD_DIR) / "seed.sql").string()});
    ASSERT_EQ(seeded.exitStatus, 0) << seeded.err;
    // A second seed would mix two boards: refused, the first one kept.
    const kivtest::ProgramResult again = kivtest::RunProgram(
        kivtest::BinProgram("kivdb"),
        {"seed", "--db", target, (fs::path(KIV_BOARD_DIR) / "seed.sql").string()});
    EXPECT_EQ(again.exitStatus, 1);
    EXPECT_NE(again.err.find("already holds a board"), std::string::npos) << again.err;

    const kivtest::ProgramResult run = kivtest::RunProgram(
        kivtest::BinProgram("kivstats"), {"--db", target, "--now", "1996-05-07 16:50"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    for (const char* name : {kStatsFileName, kUserListFileName}) {
        EXPECT_EQ(kivtest::ReadText(work / name), kivtest::ReadText(fs::path(KIV_BOARD_DIR) / name))
            << name;
    }
    EXPECT_EQ(ReadTotalCalls(), 13193);
    EXPECT_EQ(ReadHeaderValue(kTagTodaysCallers), 23);
}

KIV_BOARD_ENGINES(SampleSeed);

}  // namespace
