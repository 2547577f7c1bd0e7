// kivcoll's batch mode as cron runs it: the real program against
// grail-server, its exit status and what it says on stderr.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "collect_fixture.h"
#include "platform/version.h"
#include "testing/run_program.h"

namespace {

using namespace collecttest;
using Lines = std::vector<std::string>;

// Runs the kivcoll program as a child process and checks what a script would see of it: exit
// status, the text on stderr and stdout, and the files left in the working directory. Tests that
// need Grail call StartServer first and may write kiv.ini. Those that only need the outcome use
// Run, which waits for the end, while those that must interfere halfway start a QProcess through
// StartKivcoll and signal it or the server. Output names are relative, so files land in `work`,
// which belongs to the fixture. The last test starts nothing and reads the version resource out of
// the program file.
class BatchTest : public CollectTest {
  protected:
    kivtest::ProgramResult Run(std::vector<std::string> arguments) {
        return kivtest::RunProgram(KIV_BIN_DIR "/kivcoll", arguments);
    }
};

// No StartServer call comes first, and the fixture gives each test its own DDE directory, so
// kivcoll finds no Grail to talk to.
TEST_F(BatchTest, WithoutGrailNothingIsWritten) {
    const auto result =
        Run({"--collect", "mail", "--user", "1", "--mode", "to", "--output", "m.kvt"});
    EXPECT_EQ(result.exitStatus, 1);
    // The whole of stderr is compared, so a second line or a usage text would fail here too.
    EXPECT_EQ(result.err,
              "kivcoll: No response from Grail. Make sure that Grail is running and try again.\n");
    EXPECT_FALSE(std::filesystem::exists(work / "m.kvt"));
}

TEST_F(BatchTest, BadCommandLinesAreRefused) {
    struct Case {
        Lines arguments;
        const char* message;
    };
    // Each command line breaks one rule, and the text beside it is the part of the message that
    // names that rule. A name of 130 characters is the shortest that breaks the limit of 129.
    const Case cases[] = {
        {{"--collect", "letters", "--output", "x"},
         "--collect wants conferences, filelist or mail"},
        {{"--collect", "conferences", "--output", "x"}, "--collect conferences needs --ids"},
        {{"--collect", "filelist", "--ids", "1,x", "--output", "x"}, "--ids wants ids"},
        {{"--collect", "filelist", "--ids", "1", "--output", "x", "--show", "all"}, "--show wants"},
        {{"--collect", "mail", "--user", "1", "--output", "x"}, "needs --user and --mode"},
        {{"--collect", "mail", "--user", "1", "--mode", "cc", "--output", "x"}, "--mode wants"},
        {{"--collect", "mail", "--user", "1", "--mode", "to"}, "--output is required"},
        {{"--collect", "filelist", "--ids", "1", "--output", std::string(130, 'a')},
         "longer than 129 characters"},
        {{"--collect", "filelist", "--ids", "1", "--output", "x", "--frobnicate"},
         "unknown argument --frobnicate"},
        {{"--collect"}, "--collect needs a value"},
    };
    // No server runs during these cases, so the complaint has to come from reading the arguments
    // and not from a failed connection.
    for (const Case& c : cases) {
        const auto result = Run(c.arguments);
        EXPECT_EQ(result.exitStatus, 1) << c.message;
        // rfind with position 0 can only match at the very start, so this checks the prefix of
        // stderr.
        EXPECT_EQ(result.err.rfind("kivcoll: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("usage: kivcoll"), std::string::npos);
    }
    // Help that was asked for is a success and goes to stdout; the usage text after a mistake goes
    // to stderr with status 1.
    const auto help = Run({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("--collect filelist"), std::string::npos);
}

TEST_F(BatchTest, GrailsRefusalsGoToStderr) {
    ASSERT_TRUE(StartServer({"--password", "right"}));
    // The server keeps its password through the whole test; only kiv.ini changes. Each Run is a
    // new process, so the next one picks up the password written last.
    WriteIni("[KIV]\nGrailPass=wrong\n");
    auto result = Run({"--collect", "conferences", "--ids", "1", "--output", "c.kvt"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("kivcoll: Bad password specified for Grail\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("wrong"), std::string::npos) << "the password is not shown";
    EXPECT_FALSE(std::filesystem::exists(work / "c.kvt"));

    WriteIni("[KIV]\nGrailPass=right\n");
    // Library 1 exists and 99 does not. The refusal gives the line with code 4, and the closing
    // line tells that the list as a whole was dropped.
    result = Run({"--collect", "filelist", "--ids", "1,99", "--output", "f.kvt"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err,
              "kivcoll: DDE Error 4\nkivcoll: no answer from Grail; f.kvt was not written\n");
    // Conference 2 exists on the board but has no subjects, so it is never listed and its id
    // cannot be selected.
    result = Run({"--collect", "conferences", "--ids", "2", "--output", "c.kvt"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "kivcoll: there is no conference 2 with subjects\n");
    result = Run({"--collect", "conferences", "--ids", "3", "--output", "missing/c.kvt"});
    EXPECT_EQ(result.exitStatus, 1);
    // Only the start is compared, because the reason after the colon is left open.
    EXPECT_EQ(result.err.rfind("kivcoll: cannot create missing/c.kvt: ", 0), 0u) << result.err;
}

TEST_F(BatchTest, SlowGrailPrintsTheTimeoutNotice) {
    // The delay outlasts the Timeout of 20 set below, so the notice must appear, yet the run still
    // has to succeed: a late answer is slow, not lost.
    ASSERT_TRUE(StartServer({"--delay-ms", "150"}));
    WriteIni("[KIV]\nTimeout=20\n");
    const auto result =
        Run({"--collect", "mail", "--user", "1", "--mode", "from", "--output", "m.kvt"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err.rfind("kivcoll: Grail is not respondning on time. ", 0), 0u) << result.err;
    // The leading newline in the search text requires the message to begin a line of its own.
    EXPECT_NE(result.err.find("\nkivcoll: Kiv is measuring the DDE Timeout required...\n"),
              std::string::npos);
    // The later waits know how long the first one took.
    EXPECT_NE(result.err.find("\nkivcoll: You may adjust DDE Timeout to at least "),
              std::string::npos);
    // The file has to hold the real mail, which shows that the late answers were used.
    EXPECT_NE(kivtest::ReadText(work / "m.kvt").find("Subject: Meeting\n"), std::string::npos);
}

// The names in the working directory, sorted.
Lines WorkFiles(const std::filesystem::path& dir) {
    Lines names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is iterated in no particular order, so the names are sorted before they can be
    // compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Starts kivcoll without waiting for it.
void StartKivcoll(QProcess& kivcoll, const Lines& arguments) {
    // QProcess takes the arguments as a list and no shell splits them, so blanks and empty strings
    // arrive unchanged.
    QStringList args;
    for (const std::string& argument : arguments) args << QString::fromStdString(argument);
    kivcoll.start(KIV_BIN_DIR "/kivcoll", args);
    // ASSERT_TRUE returns without a value, which is why this function is void and fills a QProcess
    // owned by the caller.
    ASSERT_TRUE(kivcoll.waitForStarted(5000));
}

// A run whose Grail stops answering in the middle of a collection (after its
// first answer) ends at its deadline with status 1 and says why; yesterday's
// file stays as it was.
TEST_F(BatchTest, AStoppedGrailEndsTheRunAtItsDeadline) {
    const Lines cases[] = {
        {"--collect", "filelist", "--ids", "1,2", "--output", "out.kvt"},
        {"--collect", "conferences", "--ids", "1", "--output", "out.kvt"},
        {"--collect", "mail", "--user", "1", "--mode", "from", "--output", "out.kvt"},
    };
    for (const Lines& c : cases) {
        SCOPED_TRACE(c[1]);
        // Slow enough that the server is stopped before it answers the second
        // request.
        ASSERT_TRUE(StartServer({"--delay-ms", "500"}));
        kivtest::WriteText(work / "out.kvt", "yesterday's output\n");
        Lines arguments = c;
        // Four seconds leave room for the first answer, delayed by half a second, and keep the
        // test short.
        arguments.insert(arguments.end(), {"--deadline", "4"});
        // The server's output runs on across its restarts.
        const int before = kivtest::CountLines(server.Output(0), "request: ");
        QProcess kivcoll;
        StartKivcoll(kivcoll, arguments);
        // Waits for the second new request. If earlier rounds left 5 request lines, the count must
        // reach 7: one request that gets its answer and one that will not.
        ASSERT_TRUE(server.WaitForLines("request: ", before + 2, 10000)) << server.Output(0);
        ::kill(static_cast<pid_t>(server.Pid()), SIGSTOP);
        // The wait is far longer than the deadline of 4 seconds, so running into it means that the
        // deadline did not work.
        const bool ended = kivcoll.waitForFinished(60000);
        ::kill(static_cast<pid_t>(server.Pid()), SIGCONT);
        // The server has been continued before this check can leave the test; otherwise TearDown
        // would have to stop a suspended process.
        ASSERT_TRUE(ended) << "kivcoll kept waiting past its deadline";
        EXPECT_EQ(kivcoll.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(kivcoll.exitCode(), 1);
        const std::string err = kivcoll.readAllStandardError().toStdString();
        EXPECT_NE(err.find("kivcoll: Grail did not answer within the deadline of 4 seconds "
                           "(--deadline); out.kvt was not written\n"),
                  std::string::npos)
            << err;
        // Running out of time must not be reported as if Grail had refused something.
        EXPECT_EQ(err.find("DDE Error"), std::string::npos) << err;
        // The exact list also rules out a temporary file left beside the old one.
        EXPECT_EQ(WorkFiles(work), Lines{"out.kvt"});
        EXPECT_EQ(kivtest::ReadText(work / "out.kvt"), "yesterday's output\n");
        server.Stop();
    }
}

// The deadline counts whole seconds from 0 (none) up; anything else is refused.
TEST_F(BatchTest, TheDeadlineIsANumberOfSeconds) {
    // The last value is one above the largest accepted, 2000000, and the empty text must not pass
    // as 0.
    for (const char* bad : {"-1", "soon", "1.5", "", "2000001"}) {
        const auto result = Run({"--collect", "mail", "--user", "1", "--mode", "to", "--output",
                                 "m.kvt", "--deadline", bad});
        EXPECT_EQ(result.exitStatus, 1) << bad;
        EXPECT_NE(result.err.find("--deadline wants a number of seconds"), std::string::npos)
            << result.err;
    }
    ASSERT_TRUE(StartServer());
    // Both ends of the range are accepted, and a deadline of one second is enough for a server
    // that answers without delay.
    for (const char* good : {"0", "1", "2000000"}) {
        const auto result = Run({"--collect", "mail", "--user", "1", "--mode", "to", "--output",
                                 "m.kvt", "--deadline", good});
        EXPECT_EQ(result.exitStatus, 0) << good << result.err;
    }
}

// A collection killed while it writes leaves yesterday's file and nothing
// else: the new file has no name until it is complete.
TEST_F(BatchTest, AKilledCollectionLeavesOnlyTheOldFile) {
    // The delay keeps the collection running long enough to be killed between its requests.
    ASSERT_TRUE(StartServer({"--delay-ms", "100"}));
    kivtest::WriteText(work / "out.kvt", "yesterday's output\n");
    QProcess kivcoll;
    StartKivcoll(kivcoll, {"--collect", "filelist", "--ids", "1,2", "--output", "out.kvt"});
    // Killed in the middle: once the first part of the list has been asked for.
    ASSERT_TRUE(server.WaitForLines("request: FILE ", 1, 10000)) << server.Output(0);
    ::kill(static_cast<pid_t>(kivcoll.processId()), SIGKILL);
    ASSERT_TRUE(kivcoll.waitForFinished(30000));
    // SIGKILL cannot be caught, so kivcoll had no chance to clean up; CrashExit confirms that it
    // did not end by itself before the signal.
    EXPECT_EQ(kivcoll.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(WorkFiles(work), Lines{"out.kvt"});
    EXPECT_EQ(kivtest::ReadText(work / "out.kvt"), "yesterday's output\n");
}

TEST_F(BatchTest, ViewerOnlyWhenAsked) {
    ASSERT_TRUE(StartServer());
    const std::filesystem::path viewer = root / "bin" / "viewer";
    InstallRecorder(viewer);
    WriteIni("[KIV]\nTextViewer=" + viewer.string() + "\n");
    // An empty --ids is valid and selects no library. The run is silent, and without --view it has
    // no reason to start the viewer set in kiv.ini.
    auto result = Run({"--collect", "filelist", "--ids", "", "--output", "quiet.kvt"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
    for (const Lines& arguments :
         {Lines{"--collect", "filelist", "--ids", "1", "--output", "shown.kvt", "--view"},
          Lines{"--collect", "conferences", "--ids", "3", "--output", "shown.kvt", "--view"},
          Lines{"--collect", "mail", "--user", "1", "--mode", "to", "--output", "shown.kvt",
                "--view"}}) {
        result = Run(arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        // The record holds the program path and then its arguments. The viewer is given the full
        // path although --output was relative.
        EXPECT_EQ(WaitForRecord("viewer"), (Lines{viewer.string(), (work / "shown.kvt").string()}))
            << arguments[1];
        // Without this the next round would find the old record at once and pass even if no viewer
        // was started.
        std::filesystem::remove(records / "viewer.args");
    }
    EXPECT_TRUE(std::filesystem::exists(work / "quiet.kvt"));
}

}  // namespace

namespace {

TEST(KivcollProgram, CarriesItsVersionResource) {
    const char* program = KIV_BIN_DIR "/kivcoll";
    uint32_t handle = 0;
    const uint32_t size = win::GetFileVersionInfoSize(program, &handle);
    // A size of 0 would mean that the program carries no version resource.
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(win::GetFileVersionInfo(program, handle, size, block.data()));
    struct Case {
        const char* key;
        const char* value;
    };
    for (const Case& c :
         {Case{"FileDescription", "Kiv Collect information"}, Case{"FileVersion", "1.10"}}) {
        const void* value = nullptr;
        uint32_t length = 0;
        // On success `value` points into `block`, so the buffer has to outlive the comparison
        // below.
        ASSERT_TRUE(win::VerQueryValue(
            block.data(), (std::string("\\StringFileInfo\\040904E4\\") + c.key).c_str(), &value,
            &length))
            << c.key;
        EXPECT_STREQ(static_cast<const char*>(value), c.value);
    }
}

}  // namespace
