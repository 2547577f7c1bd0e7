// kivhost's command line, caller file and transcript.
#include <gtest/gtest.h>

#include <string>

#include "testing/screen_board.h"

namespace {

using kivtest::ProgramResult;
using kivtest::ReadFixture;
using kivtest::RunProgram;

class KivHost : public kivtest::ScreenBoardTest {};

TEST_F(KivHost, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"screen"},
        {"bogus", "MAIN"},
        {"screen", "MAIN", "--board"},
        {"screen", "MAIN", "--unknown", "x"},
    };
    for (const auto& args : cases) {
        ProgramResult run = RunProgram(kivtest::BinProgram("kivhost"), args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_NE(run.err.find("usage: kivhost"), std::string::npos);
        EXPECT_EQ(run.out, "");
    }
}

// kivhost hands preview with its arguments to the previewer, which reports
// a board it cannot enter as kivhost would.
TEST_F(KivHost, PreviewStartsThePreviewerWithItsArguments) {
    ProgramResult run = RunProgram(kivtest::BinProgram("kivhost"),
                                   {"preview", "MAIN", "--board", (root / "nowhere").string()});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("kivpreview: cannot enter the board directory"), std::string::npos)
        << run.err;
    run = RunProgram(kivtest::BinProgram("kivhost"), {"preview", "MAIN", "--bogus"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
}

TEST_F(KivHost, BadBoardOrCallerFileExitsWithTwo) {
    ProgramResult run = RunProgram(kivtest::BinProgram("kivhost"),
                                   {"screen", "MAIN", "--board", (root / "nowhere").string()});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("kivhost: cannot enter the board directory"), std::string::npos);

    run = HostProgram("MAIN", {"--caller", (root / "nocaller.ini").string()});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("cannot read the caller file"), std::string::npos);

    for (const char* line : {"UserBirthDate=1996-13-01", "UserLastCall=yesterday", "UserCalls=12x",
                             "UserCalls=40000", "PageFrom=25:00"}) {
        WriteCaller(std::string(line) + "\n");
        run = HostProgram("MAIN");
        EXPECT_EQ(run.exitStatus, 2) << line;
        EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << line;
    }
}

TEST_F(KivHost, CallerFileIsReadFromWhereKivhostStarts) {
    BuildScreen("MAIN", ReadFixture("screengen/main.txt"));
    kivtest::WriteText(root / "callers" / "bob.ini", "[caller]\nFileNumber=42\n");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(root);
    ProgramResult run =
        RunProgram(kivtest::BinProgram("kivhost"),
                   {"screen", "MAIN", "--board", board.string(), "--caller", "callers/bob.ini"});
    std::filesystem::current_path(previous);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("show: kiv00042.scr\n"), std::string::npos);
}

TEST_F(KivHost, BoardIsTheWorkingDirectoryByDefault) {
    BuildScreen("MAIN", ReadFixture("screengen/main.txt"));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(board);
    ProgramResult run = RunProgram(kivtest::BinProgram("kivhost"), {"screen", "MAIN"});
    std::filesystem::current_path(previous);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(board / "kiv00001.scr"));
}

TEST_F(KivHost, TranscriptEscapesControlBytesAndConvertsLatin1) {
    ProgramResult run = HostProgram("K\xf6ln\x01.SCR");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.out.find("log: \\x7fC!KivPro: Can't open K\xc3\xb6ln\\x01.SCR\\x7fC \n"),
              std::string::npos)
        << run.out;
}

}  // namespace
