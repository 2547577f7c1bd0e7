#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/module.h"
#include "testing/temp_dir.h"

namespace {

using kivtest::WriteText;

class FindModule : public kivtest::TempWindirTest {};

TEST_F(FindModule, WindowsNamesFindLinuxFiles) {
    WriteText(windir / "kivprost.so", "");
    WriteText(windir / "kvconfig", "");
    WriteText(windir / "Notes.TXT", "");
    EXPECT_EQ(win::FindModule("KIVPROST.DLL"), windir / "kivprost.so");
    EXPECT_EQ(win::FindModule("kvconfig.exe"), windir / "kvconfig");
    EXPECT_EQ(win::FindModule("KVCONFIG"), windir / "kvconfig");
    EXPECT_EQ(win::FindModule("notes.txt"), windir / "Notes.TXT");
    EXPECT_EQ(win::FindModule("missing.dll"), std::nullopt);
    EXPECT_EQ(win::FindModule(""), std::nullopt);
}

TEST_F(FindModule, SearchesCurrentWindowsProgramDirectoriesThenPath) {
    const std::filesystem::path pathDir = root / "path";
    WriteText(pathDir / "kivtool", "path");
    kivtest::ScopedEnv path("PATH", "/nonexistent:" + pathDir.string());
    EXPECT_EQ(win::FindModule("KIVTOOL.EXE"), pathDir / "kivtool");
    WriteText(windir / "kivtool", "windows");
    EXPECT_EQ(win::FindModule("KIVTOOL.EXE"), windir / "kivtool");
    WriteText(work / "KivTool", "current");
    EXPECT_EQ(win::FindModule("KIVTOOL.EXE"), work / "KivTool");

    const std::filesystem::path self = win::ProgramDirectory() / "platform_version_tests";
    ASSERT_TRUE(std::filesystem::exists(self));
    EXPECT_EQ(win::FindModule("PLATFORM_VERSION_TESTS.EXE"), self);
}

TEST_F(FindModule, DirectoriesAreNoModules) {
    std::filesystem::create_directories(work / "kivpro.so");
    WriteText(windir / "KIVPRO.SO", "");
    EXPECT_EQ(win::FindModule("kivpro.dll"), windir / "KIVPRO.SO");
}

TEST_F(FindModule, NameWithADirectoryIsTranslated) {
    WriteText(windir / "drive_c" / "VURUD" / "dodoze", "");
    EXPECT_EQ(win::FindModule("C:\\VURUD\\DODOZE.EXE"), windir / "drive_c" / "VURUD" / "dodoze");
    EXPECT_EQ(win::FindModule("..\\windows\\drive_c\\vurud\\DODOZE.EXE"),
              windir / "drive_c" / "VURUD" / "dodoze");
    EXPECT_EQ(win::FindModule("C:\\VURUD\\DIREZI.EXE"), std::nullopt);
}

}  // namespace
