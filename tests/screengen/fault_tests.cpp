// Faults the screen plug-in survives, through kivhost as a host runs it: the
// disk full or the screen directory read-only while a screen is generated
// (the host is told, and no half screen is shown), and caller texts of 300
// characters in records that expand far past what a record holds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testing/run_program.h"
#include "testing/screen_board.h"

namespace {

using kivtest::Lines;
using kivtest::ReadFixture;

// What the host reports when a generated screen cannot be written.
constexpr const char* kNotWrittenReport =
    "status: Kiv Pro 1.0 Working...\n"
    "status: KivPro: Error dialog\n"
    "log: \\x7fC!KivPro: Can't write kiv00001.scr\\x7fC \n"
    "message: Generated screen error | The generated KivPro screen cannot be written, "
    "unable to chain to screen. | 48\n"
    "result: 0\n";

class ScreenFaults : public kivtest::ScreenBoardTest {
  protected:
    // kivhost screen PARAMS --board <board> [--caller caller.ini], under `limit`.
    kivtest::ProgramResult HostLimited(const std::string& parameters, kivtest::WriteLimit limit,
                                       rlim_t fileSize = 0) {
        std::vector<std::string> args{"screen", parameters, "--board", board.string()};
        if (std::filesystem::exists(board / "caller.ini")) {
            args.push_back("--caller");
            args.push_back((board / "caller.ini").string());
        }
        return kivtest::RunProgram(kivtest::BinProgram("kivhost"), args, {limit, fileSize});
    }

    // Every caller text 300 characters long, of the fifth letter of its key;
    // the host keeps 299 of them.
    void WriteLongCaller() {
        std::string caller;
        for (const char* key :
             {"UserMiddle", "UserTitle", "UserCompany", "UserAddress1", "UserAddress2", "UserCity",
              "UserState", "UserPostal", "UserTelHome", "UserTelWork", "UserTelBbs", "UserTelFax",
              "BbsName", "UserHandle", "UserPosition", "UserCountry", "UserLocalNet", "UserNetId",
              "BbsSerial"}) {
            caller += std::string(key) + "=" + std::string(300, key[4]) + "\n";
        }
        WriteCaller(caller);
    }

    bool NoScreenLeft() { return !std::filesystem::exists(board / "kiv00001.scr"); }
};

TEST_F(ScreenFaults, DiskFullHalfwayIsReportedAndTheHalfScreenIsRemoved) {
    WriteLongCaller();
    BuildScreen("LONG.SCR", ReadFixture("screengen/long_caller.txt"));
    // The whole screen is well over 1000 bytes; the host's report is not.
    kivtest::ProgramResult whole = Host("LONG.SCR");
    ASSERT_EQ(whole.exitStatus, 0) << whole.out;
    ASSERT_GT(std::filesystem::file_size(board / "kiv00001.scr"), 1500u);

    // The screen of the last call is replaced: it goes as well.
    kivtest::ProgramResult run = HostLimited("LONG.SCR", kivtest::WriteLimit::kFileSize, 1000);
    if (run.exitStatus == kivtest::kCannotLimit) GTEST_SKIP() << "cannot limit the file size";
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_EQ(run.out, kNotWrittenReport);
    EXPECT_TRUE(NoScreenLeft());
}

TEST_F(ScreenFaults, ReadOnlyScreenDirectoryIsReportedAndNothingIsShown) {
    BuildScreen("MAIN", ReadFixture("screengen/main.txt"));
    ::chmod(board.c_str(), 0555);
    kivtest::ProgramResult run = HostLimited("MAIN", kivtest::WriteLimit::kNoFileOverride);
    ::chmod(board.c_str(), 0755);
    if (run.exitStatus == kivtest::kCannotLimit)
        GTEST_SKIP() << "cannot drop the right to override";
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_EQ(run.out,
              "status: Kiv Pro 1.0 Working...\n"
              "status: KivPro: Error dialog\n"
              "log: \\x7fC!KivPro: Can't create kiv00001.scr\\x7fC \n"
              "message: Generated screen error | The generated KivPro screen cannot be created, "
              "unable to chain to screen. | 48\n"
              "result: 0\n");
    EXPECT_TRUE(NoScreenLeft());
}

TEST_F(ScreenFaults, CallerTextsOf300CharactersAreCutToWholeRecords) {
    WriteLongCaller();
    BuildScreen("LONG.SCR", ReadFixture("screengen/long_caller.txt"));
    kivtest::ProgramResult run = Host("LONG.SCR UL=2 TC=1");
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;

    // Every record whole, every text record's count 15 plus its text.
    const std::string screen = Bytes("kiv00001.scr");
    std::vector<std::string> texts;
    for (size_t i = 1; i < screen.size();) {
        const size_t count = static_cast<unsigned char>(screen[i]);
        ASSERT_GT(count, 0u);
        ASSERT_LE(i + 1 + count, screen.size()) << "record at " << i << " runs past the end";
        if (screen[i + 1] == 8) {
            const std::string text = screen.substr(i + 15, count - 14);
            ASSERT_EQ(text.back(), '\0');
            texts.emplace_back(text.c_str());
            EXPECT_EQ(texts.back().size() + 15, count);
        }
        i += 1 + count;
    }
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts.front(), "before");
    EXPECT_EQ(texts.back(), "after");
    for (size_t k = 1; k + 2 < texts.size(); ++k) EXPECT_EQ(texts[k].size(), 240u) << k;
    EXPECT_EQ(texts[1], std::string(240, 'M'));
    EXPECT_EQ(texts[6], "One " + std::string(236, 'C'));
    // The paging button and the record after the long texts come through.
    const std::vector<std::string> lines = Lines(Dump("kiv00001.scr"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 3],
              "button tag=2 action=3 \"KIVPRO.DLL\" \"LONG.SCR UL=3 TC=1\"");
    EXPECT_EQ(lines[lines.size() - 2], "record 40 01 02 03");
}

}  // namespace
