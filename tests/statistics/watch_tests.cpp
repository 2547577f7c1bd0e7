// kivstats --watch rewriting the statistics every few milliseconds while
// the screen plug-in, run through kivhost as the host runs it, makes screens
// from them in a loop: every screen shows the whole file, never a part.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "common/stats.h"
#include "tests/statistics/board_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kCallsToday = 500;

// kivstats --watch as a child process, stopped (and waited for) when the
// object goes, whatever the test did.
class WatchingKivstats {
  public:
    WatchingKivstats(const std::string& target, const fs::path& out) {
        const std::string program = std::string(KIV_BIN_DIR) + "/kivstats";
        std::vector<std::string> words = {program,   "--db",  target,
                                          "--watch", "--now", "1997-01-15 16:50"};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, (out.string() + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~WatchingKivstats() { Stop(); }
    bool Started() const { return pid_ > 0; }
    // SIGTERM, as an operator or a service manager stops it; its exit status.
    int Stop() {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = 0;
};

class WatchBesideScreens : public kivtest::StatisticsBoard {};

TEST_P(WatchBesideScreens, EveryScreenSeesWholeFiles) {
    // 500 calls today make a statistics file of some 30 KB, and today's
    // callers' last page, the one TODAY.SCR shows, lies at its end.
    for (int i = 1; i <= kCallsToday; ++i) {
        AddCaller({i, "Caller", std::to_string(i), "c" + std::to_string(i), "Oslo", "Norway", i});
        char login[32];
        std::snprintf(login, sizeof login, "1997-01-15 %02d:%02d:00", (i * 2) / 60, (i * 2) % 60);
        AddCall(i, login, "1997-01-15 16:49:00");
    }
    WriteKivIni("PollRate=0.0003\n");  // 18 ms
    fs::copy_file(fs::path(KIV_BOARD_DIR) / "TODAY.SCR", work / "TODAY.SCR");
    fs::copy_file(fs::path(KIV_BOARD_DIR) / "caller.ini", work / "caller.ini");
    kivtest::ScopedEnv now("KIV_NOW", "1997-01-15 16:50");

    WatchingKivstats watch(target, root / "watch.out");
    ASSERT_TRUE(watch.Started());
    // The first pass has written the files.
    for (int i = 0; i < 500 && !fs::exists(work / kStatsFileName); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(work / kStatsFileName)) << kivtest::ReadText(root / "watch.out.err");

    std::vector<std::string> wanted = {"500 calls on", "Page 51"};
    for (int i = kCallsToday - 9; i <= kCallsToday; ++i)
        wanted.push_back("Caller " + std::to_string(i) + std::string(1, '\0'));
    int screens = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        const kivtest::ProgramResult run = kivtest::RunProgram(
            kivtest::BinProgram("kivhost"), {"screen", "TODAY.SCR", "--board", work.string(),
                                             "--caller", (work / "caller.ini").string()});
        ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
        const std::string screen = kivtest::ReadText(work / "kiv00001.scr");
        ++screens;
        for (const std::string& text : wanted)
            ASSERT_NE(screen.find(text), std::string::npos)
                << "screen " << screens << " lacks " << text.c_str();
    }
    EXPECT_EQ(watch.Stop(), 0);
    const std::string out = kivtest::ReadText(root / "watch.out");
    const auto passes = kivtest::Lines(out).size();
    EXPECT_GT(screens, 5);
    EXPECT_GT(passes, 20u) << "kivstats rewrote the files only " << passes << " times";
    EXPECT_EQ(kivtest::ReadText(root / "watch.out.err"), "");
}

KIV_BOARD_ENGINES(WatchBesideScreens);

}  // namespace
