// kivhost --db DB --caller-id N: the caller's record from the board
// database, on both engines. The sample board's caller is in its seed with
// the record of its caller file, so both give the same screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/board_engines.h"
#include "testing/screen_board.h"

namespace {

namespace fs = std::filesystem;

class KivHostCallerFromDatabase : public kivtest::BoardEngineTest {
  protected:
    void SetUp() override {
        BoardEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        board = root / "board";
        fs::create_directories(board);
        for (const char* name : {"WELCOME.SCR", "caller.ini", "KIVPROIO.KVB", "KIVPROUL.KVB"})
            fs::copy_file(fs::path(KIV_BOARD_DIR) / name, board / name);
        const kivtest::ProgramResult seeded = kivtest::RunProgram(
            kivtest::BinProgram("kivdb"),
            {"seed", "--db", target, (fs::path(KIV_BOARD_DIR) / "seed.sql").string()});
        ASSERT_EQ(seeded.exitStatus, 0) << seeded.err;
    }

    // WELCOME.SCR for the caller; the generated screen's bytes.
    std::string Welcome(std::vector<std::string> caller, int expectedExit = 0) {
        std::vector<std::string> args{"screen", "WELCOME.SCR", "--board", board.string()};
        args.insert(args.end(), caller.begin(), caller.end());
        last = kivtest::RunProgram(kivtest::BinProgram("kivhost"), args);
        EXPECT_EQ(last.exitStatus, expectedExit) << last.out << last.err;
        const std::string screen = kivtest::ReadText(board / "kiv00001.scr");
        fs::remove(board / "kiv00001.scr");
        return screen;
    }

    fs::path board;
    kivtest::ProgramResult last;
};

TEST_P(KivHostCallerFromDatabase, RecordComesFromTheDatabase) {
    kivtest::ScopedEnv now("KIV_NOW", "1996-05-07 16:50");
    const std::string callerFile = (board / "caller.ini").string();
    const std::string fromFile = Welcome({"--caller", callerFile});
    ASSERT_NE(fromFile.find("olas"), std::string::npos);
    // The board's values from the caller file, the caller's record from the
    // database: the very same screen.
    EXPECT_EQ(Welcome({"--caller", callerFile, "--db", target, "--caller-id", "1009"}), fromFile);

    // Another caller of the board.
    const std::string ann =
        Welcome({"--caller", callerFile, "--db", target, "--caller-id", "1001"});
    EXPECT_NE(ann.find("annie"), std::string::npos);
    EXPECT_EQ(ann.find("olas (user"), std::string::npos);
    // Without a caller file the board's values are the host's defaults.
    EXPECT_NE(Welcome({"--db", target, "--caller-id", "1001"}).find("annie"), std::string::npos);
}

TEST_P(KivHostCallerFromDatabase, UnknownCallerOrHalfAnOptionIsAnError) {
    Welcome({"--db", target, "--caller-id", "4711"}, 2);
    EXPECT_NE(last.err.find("holds no caller 4711"), std::string::npos) << last.err;
    EXPECT_EQ(last.out, "");
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"--db", target}, {"--caller-id", "1009"}, {"--db", target, "--caller-id", "x"}}) {
        Welcome(words, 2);
        EXPECT_NE(last.err.find("usage: kivhost"), std::string::npos) << last.err;
    }
    Welcome({"--db", (root / "none.db").string(), "--caller-id", "1009"}, 2);
    EXPECT_NE(last.err.find("kivhost: the board database: "), std::string::npos) << last.err;
    EXPECT_FALSE(fs::exists(root / "none.db"));
}

KIV_BOARD_ENGINES(KivHostCallerFromDatabase);

}  // namespace
