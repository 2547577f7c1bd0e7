// The text plug-in on a disk that fills up while the text is written: the
// host is told, the half text is removed and nothing is handed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/run_program.h"
#include "text_board.h"

namespace {

class TextFaults : public kivtest::TextBoardTest {};

TEST_F(TextFaults, DiskFullHalfwayIsReportedAndNothingIsHandedOver) {
    std::string words;
    for (int i = 0; i < 400; ++i) words += "^USER.CITY^ ";
    WriteBoardFile("T.TXT", words);
    WriteCaller("UserCity=" + std::string(200, 'c') + "\n");
    const std::vector<std::string> args{"text",     "SHOW T.TXT",
                                        "--board",  board.string(),
                                        "--caller", (board / "caller.ini").string()};
    // The whole text is far over 2000 bytes; the host's report is not.
    ASSERT_EQ(kivtest::RunProgram(kivtest::BinProgram("kivhost"), args).exitStatus, 0);
    ASSERT_GT(std::filesystem::file_size(board / "ktp00001.TXT"), 10000u);

    const kivtest::ProgramResult run = kivtest::RunProgram(kivtest::BinProgram("kivhost"), args,
                                                           {kivtest::WriteLimit::kFileSize, 2000});
    if (run.exitStatus == kivtest::kCannotLimit) GTEST_SKIP() << "cannot limit the file size";
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_EQ(run.out,
              "status: Kiv Pro TP 1.0 Working...\n"
              "status: KivProTP: Error dialog\n"
              "log: \\x7fC!KivProTP: Can't write " +
                  BoardPath("ktp00001.TXT") +
                  "\\x7fC \n"
                  "message: Text file error | The KivProTP text file cannot be written. | 48\n"
                  "result: 0\n");
    EXPECT_FALSE(BoardHas("ktp00001.TXT"));
}

}  // namespace
