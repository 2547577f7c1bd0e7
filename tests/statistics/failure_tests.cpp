// kivstats when it cannot do its work: a missing or damaged database, a
// missing kiv.ini, a statistics directory it may not write. Each time one
// line naming kivstats on stderr, exit status 1, and the statistics files
// of before, whole and unchanged.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/stats.h"
#include "platform/profile.h"
#include "testing/run_program.h"
#include "tests/statistics/board_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kOldStats = "<total calls> 17\r\n";
constexpr const char* kOldUsers = "1\r\n1,Berg,Ann,annie,Oslo,Norway\r\n";

class KivstatsFailure : public kivtest::StatisticsBoard {
  protected:
    void SetUp() override {
        StatisticsBoard::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddCaller({1, "Ann", "Berg", "annie", "Oslo", "Norway", 3});
        kivtest::WriteText(work / kStatsFileName, kOldStats);
        kivtest::WriteText(work / kUserListFileName, kOldUsers);
    }

    // The run failed as a user should see it, and left the files of before.
    void ExpectFailedAndKept(const kivtest::ProgramResult& run, const std::string& says) {
        EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
        EXPECT_EQ(run.err.rfind("kivstats: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(kivtest::ReadText(work / kStatsFileName), kOldStats);
        EXPECT_EQ(kivtest::ReadText(work / kUserListFileName), kOldUsers);
        for (const auto& entry : fs::directory_iterator(work))
            EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
        char date[32];
        win::GetPrivateProfileString("KIV", "DateOfStats", "none", date, sizeof date, "kiv.ini");
        EXPECT_STREQ(date, "none");
    }
};

TEST_P(KivstatsFailure, MissingDatabase) {
    std::string missing = (root / "gone.db").string();
    if (GetParam() == boarddb::Engine::Postgres)
        missing = kivtest::PostgresServer::Shared().Target("no_such_board");
    const kivtest::ProgramResult run =
        kivtest::RunProgram(kivtest::BinProgram("kivstats"), {"--db", missing});
    ExpectFailedAndKept(run, "the board database");
    EXPECT_FALSE(fs::exists(root / "gone.db"));
}

TEST_P(KivstatsFailure, MissingSettingsFile) {
    fs::remove(windir / "kiv.ini");
    ExpectFailedAndKept(Kivstats(), "kiv.ini");
    EXPECT_FALSE(fs::exists(windir / "kiv.ini"));
}

// The run goes as far as writing, and may not: the directory belongs to
// another user (as root, who may write anywhere, the program runs as
// nobody).
TEST_P(KivstatsFailure, UnwritableStatisticsDirectory) {
    std::vector<std::string> command = {std::string(KIV_BIN_DIR) + "/kivstats", "--db", target};
    if (::geteuid() == 0) {
        if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to drop root";
        command.insert(command.begin(), {"--reuid=nobody", "--regid=nogroup", "--clear-groups"});
        // Everything but the statistics directory is the program's to read.
        for (const fs::path& dir : {root, windir, work})
            fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
        // kiv.ini stays private (a program warns about one open to others):
        // it becomes the program's own.
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(::chown((windir / "kiv.ini").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        if (GetParam() == boarddb::Engine::Sqlite)
            fs::permissions(root / "board.db", fs::perms::owner_read | fs::perms::owner_write |
                                                   fs::perms::others_read);
    } else {
        fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const std::string program = ::geteuid() == 0 ? "/usr/bin/setpriv" : command[0];
    if (::geteuid() != 0) command.erase(command.begin());
    const kivtest::ProgramResult result = kivtest::RunProgram(program, command);
    fs::permissions(work, fs::perms::owner_all);
    ExpectFailedAndKept(kivtest::ProgramResult{result.exitStatus, result.out, result.err},
                        "cannot write");
}

KIV_BOARD_ENGINES(KivstatsFailure);

class KivstatsDamagedDatabase : public kivtest::TempWindirTest {};

TEST_F(KivstatsDamagedDatabase, IsAnErrorAndStaysAsItWas) {
    kivtest::WriteText(windir / "kiv.ini", "[PATHS]\nCamelot=" + work.string() + "\n");
    kivtest::WriteText(work / kStatsFileName, kOldStats);
    const std::string garbage(3000, '\x5a');
    kivtest::WriteText(work / "board.db", garbage);
    // Without --db: board.db of the Camelot directory.
    const kivtest::ProgramResult run = kivtest::RunProgram(kivtest::BinProgram("kivstats"), {});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err.rfind("kivstats: the board database: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("not a database"), std::string::npos) << run.err;
    EXPECT_EQ(kivtest::ReadText(work / "board.db"), garbage);
    EXPECT_EQ(kivtest::ReadText(work / kStatsFileName), kOldStats);
}

class KivstatsCommandLine : public kivtest::TempWindirTest {};

TEST_F(KivstatsCommandLine, BadArgumentsAreUsageErrors) {
    const kivtest::ProgramResult help =
        kivtest::RunProgram(kivtest::BinProgram("kivstats"), {"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("usage: kivstats [--db DB] [--watch] [--top N] [--now TIME]"),
              std::string::npos)
        << help.out;
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"--top", "many"}, {"--top", "40000"}, {"--now", "yesterday"}, {"--bogus"}}) {
        const kivtest::ProgramResult run =
            kivtest::RunProgram(kivtest::BinProgram("kivstats"), words);
        EXPECT_EQ(run.exitStatus, 2) << words[0];
        EXPECT_EQ(run.err.rfind("kivstats: ", 0), 0u) << run.err;
    }
}

}  // namespace
