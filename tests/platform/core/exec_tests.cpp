/*
 * Checks how a Windows command line is split into words and how win::WinExec starts a Linux
 * program from it. The WinExec tests copy a small probe program to the place that the command line
 * names. The probe writes its arguments to the file given in KIV_ARGV_FILE, and Arguments waits
 * for that file, so each test compares what really reached the new process. Results of 32 and
 * above mean success, lower ones are error codes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/exec.h"
#include "testing/temp_dir.h"

namespace {

using kivtest::ReadText;
using kivtest::WriteText;

TEST(SplitCommandLine, BlanksSeparateAndQuotesGroup) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // Runs of blanks and tabs count as one separator, and backslashes stay as they are. Quotes may
    // open inside a word, so a"b c"d gives the single word "ab cd". An empty pair of quotes still
    // makes an empty word, and an unclosed quote runs to the end of the line.
    const Case cases[] = {
        {"notepad.exe C:\\x.txt", {"notepad.exe", "C:\\x.txt"}},
        {"  a \t b  ", {"a", "b"}},
        {"\"C:\\Program Files\\v.exe\" \"two words\"", {"C:\\Program Files\\v.exe", "two words"}},
        {"a\"b c\"d", {"ab cd"}},
        {"a \"\" b", {"a", "", "b"}},
        {"open \"quote", {"open", "quote"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(win::SplitCommandLine(c.line), c.words) << c.line;
}

class WinExec : public kivtest::TempWindirTest {
  protected:
    void SetUp() override {
        // The base class goes first, since the output path below is built from root.
        TempWindirTest::SetUp();
        output = root / "argv.txt";
        // The started program inherits this variable and so learns where to write.
        outputEnv_.emplace("KIV_ARGV_FILE", output.string());
    }
    // Puts the probe program at `path` (which may hold blanks).
    void InstallProbe(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::copy_file(std::filesystem::path(KIV_TEST_BIN_DIR) / "kivargvprobe", path);
    }
    // The probe's arguments, one a line, once it has written them.
    std::string Arguments() {
        // Waits up to 500 times 10 ms, about five seconds. Existence is enough to wait for,
        // because the probe renames its finished file into place.
        for (int i = 0; i < 500 && !std::filesystem::exists(output); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ReadText(output);
    }
    std::filesystem::path output;

  private:
    // Optional because its value, the output path, is known only in SetUp.
    std::optional<kivtest::ScopedEnv> outputEnv_;
};

TEST_F(WinExec, BackslashPathAndQuotedArgumentsReachTheProgram) {
    InstallProbe(windir / "drive_c" / "Tools" / "probe");
    const uint32_t result =
        win::WinExec("C:\\TOOLS\\PROBE.EXE \"two words\" plain C:\\BBS\\x.txt", win::SW_SHOWNORMAL);
    EXPECT_GE(result, 32u);
    EXPECT_EQ(Arguments(), "two words\nplain\nC:\\BBS\\x.txt\n");
}

TEST_F(WinExec, QuotedProgramPathWithBlanks) {
    InstallProbe(windir / "drive_c" / "Program Files" / "Viewer" / "view");
    EXPECT_GE(
        win::WinExec("\"c:\\program files\\viewer\\VIEW.EXE\" file.txt", win::SW_SHOWMAXIMIZED),
        32u);
    EXPECT_EQ(Arguments(), "file.txt\n");
}

TEST_F(WinExec, ShellCharactersAreJustText) {
    InstallProbe(windir / "probe");
    const std::string marker = (root / "marker").string();
    // With a shell in between, several of these pieces would create the marker file. Without one,
    // the line is split at blanks only, so "a;touch" stays one argument.
    const std::string line = "PROBE.EXE a;touch " + marker + " b|touch " + marker + " $(touch " +
                             marker + ") `touch " + marker + "` && > " + marker;
    EXPECT_GE(win::WinExec(line.c_str(), win::SW_SHOW), 32u);
    EXPECT_EQ(Arguments(), "a;touch\n" + marker + "\nb|touch\n" + marker + "\n$(touch\n" + marker +
                               ")\n`touch\n" + marker + "`\n&&\n>\n" + marker + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(WinExec, FailuresAreBelow32) {
    // A program that isn't found, a blank line and a null pointer all give 2.
    EXPECT_EQ(win::WinExec("NOSUCH.EXE arg", win::SW_SHOW), 2u);
    EXPECT_EQ(win::WinExec("C:\\VURUD\\DODOZE.EXE", win::SW_SHOW), 2u);
    EXPECT_EQ(win::WinExec("", win::SW_SHOW), 2u);
    EXPECT_EQ(win::WinExec("   ", win::SW_SHOW), 2u);
    EXPECT_EQ(win::WinExec(nullptr, win::SW_SHOW), 2u);
    WriteText(work / "readme.txt", "not a program");
    // A file that exists but is no program gives 11 instead.
    EXPECT_EQ(win::WinExec("readme.txt", win::SW_SHOW), 11u);
    WriteText(work / "broken", "garbage that is no program");
    ::chmod((work / "broken").c_str(), 0755);
    // This file has the execute bit but no valid content, and only the failure range is required,
    // not a certain code.
    EXPECT_LT(win::WinExec("broken", win::SW_SHOW), 32u);
}

}  // namespace
