// The programs the collector starts: the command lines it builds from the
// settings, and what the started program really gets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "collect/launch.h"
#include "collect_fixture.h"

namespace {

using namespace collecttest;
using Lines = std::vector<std::string>;

using LaunchTest = CollectTest;

TEST_F(LaunchTest, HostProgramCommandLines) {
    struct Case {
        std::string ini;
        std::optional<std::string> dodoze;
        std::optional<std::string> direzi;
    };
    const std::string seventy(70, 'x');
    const Case cases[] = {
        {"", "C:VURUD\\DODOZE.EXE", "C:VURUD\\DIREZI.EXE"},
        {"[PATHS]\nCamelot=C:\\BBS\\\n", "C:\\BBS\\DODOZE.EXE", "C:\\BBS\\DIREZI.EXE"},
        {"[PATHS]\nCamelot=\n", "DODOZE.EXE", "DIREZI.EXE"},
        // The password follows -w directly, and only Dodoze gets it.
        {"[PATHS]\nCamelot=C:\\BBS\n[KIV]\nGrailPass=secret\n", "C:\\BBS\\DODOZE.EXE -wsecret",
         "C:\\BBS\\DIREZI.EXE"},
        // Blanks stay inside their word.
        {"[PATHS]\nCamelot=C:\\My BBS\n[KIV]\nGrailPass=two words\n",
         "\"C:\\My BBS\\DODOZE.EXE\" -w\"two words\"", "\"C:\\My BBS\\DIREZI.EXE\""},
        // A double quote cannot be passed as part of a word: nothing starts.
        {"[KIV]\nGrailPass=a\"b\n", std::nullopt, "C:VURUD\\DIREZI.EXE"},
        // The collector takes 65 characters of Camelot.
        {"[PATHS]\nCamelot=" + seventy + "\n", std::string(65, 'x') + "\\DODOZE.EXE",
         std::string(65, 'x') + "\\DIREZI.EXE"},
    };
    for (const Case& c : cases) {
        WriteIni(c.ini);
        EXPECT_EQ(collect::DodozeCommandLine(), c.dodoze) << c.ini;
        EXPECT_EQ(collect::DireziCommandLine(), c.direzi) << c.ini;
    }
}

TEST_F(LaunchTest, DodozeStartsFromCamelotWithThePassword) {
    struct Case {
        const char* ini;
        std::filesystem::path program;  // below the Windows directory
        Lines arguments;
    };
    const Case cases[] = {
        {"", "drive_c/VURUD/dodoze", {}},
        {"[PATHS]\nCamelot=C:\\BBS\\\n[KIV]\nGrailPass=secret\n",
         "drive_c/BBS/dodoze",
         {"-wsecret"}},
        {"[PATHS]\nCamelot=C:\\My BBS\n[KIV]\nGrailPass=two words; rm x\n",
         "drive_c/My BBS/dodoze",
         {"-wtwo words; rm x"}},
    };
    // A program named by the path's first word would start if the blank
    // split the path.
    InstallRecorder(windir / "drive_c" / "My");
    for (const Case& c : cases) {
        WriteIni(c.ini);
        InstallRecorder(windir / c.program);
        collect::RunDodoze();
        const auto started = WaitForRecord("dodoze");
        ASSERT_TRUE(started.has_value()) << c.ini;
        Lines expected{(windir / c.program).string()};
        expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(*started, expected);
        std::filesystem::remove(records / "dodoze.args");
        std::filesystem::remove(windir / c.program);
    }
    EXPECT_FALSE(Recorded("My"));
}

TEST_F(LaunchTest, DireziStartsWithoutThePassword) {
    WriteIni("[KIV]\nGrailPass=secret\n");
    InstallRecorder(windir / "drive_c/VURUD/DIREZI");
    collect::RunDirezi();
    const auto started = WaitForRecord("DIREZI");
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(*started, Lines{(windir / "drive_c/VURUD/DIREZI").string()});
}

TEST_F(LaunchTest, ViewerGetsThePathAsOneArgument) {
    const std::filesystem::path viewer = root / "my viewer" / "view";
    InstallRecorder(viewer);
    InstallRecorder(root / "my");
    const std::string path = (work / "out file; x.kvt").string();
    for (const std::string& setting : {viewer.string(), "\"" + viewer.string() + "\""}) {
        WriteIni("[KIV]\nTextViewer=" + setting + "\n");
        EXPECT_EQ(collect::ViewerCommandLine(settings::collector::kTextViewerForMessages, path),
                  "\"" + viewer.string() + "\" \"" + path + "\"");
        collect::ShowFile(settings::collector::kTextViewerForMessages, path);
        const auto started = WaitForRecord("view");
        ASSERT_TRUE(started.has_value()) << setting;
        EXPECT_EQ(*started, (Lines{viewer.string(), path}));
        std::filesystem::remove(records / "view.args");
    }
    EXPECT_FALSE(Recorded("my"));
    // The default viewer, and the file list's shorter limit.
    WriteIni("");
    EXPECT_EQ(collect::ViewerCommandLine(settings::collector::kTextViewerForFileList, "/tmp/a.kvt"),
              "notepad.exe /tmp/a.kvt");
    WriteIni("[KIV]\nTextViewer=" + std::string(70, 'v') + "\n");
    EXPECT_EQ(collect::ViewerCommandLine(settings::collector::kTextViewerForFileList, "a"),
              std::string(65, 'v') + " a");
    EXPECT_EQ(collect::ViewerCommandLine(settings::collector::kTextViewerForMessages, "a"),
              std::string(70, 'v') + " a");
}

}  // namespace
