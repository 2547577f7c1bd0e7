/*
 * Checks how Windows module names lead to Linux files, and which directories are searched for
 * them. FindModule looks in the current, Windows and program directories and then along PATH.
 * FindPlugin is stricter: it takes bare names only and ignores the current directory, the Windows
 * directory and PATH unless they are named for plug-ins. Both return the path found, or nullopt
 * when nothing matches.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/module.h"
#include "testing/temp_dir.h"

namespace {

using kivtest::WriteText;

class FindModule : public kivtest::TempWindirTest {};

TEST_F(FindModule, WindowsNamesFindLinuxFiles) {
    WriteText(windir / "kivprost.so", "");
    WriteText(windir / "kvconfig", "");
    WriteText(windir / "Notes.TXT", "");
    // A .DLL name leads to a .so file, and an .EXE name to a file without an extension. Other
    // extensions stay, and case is ignored throughout.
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
    // The first entry doesn't exist and has to be passed over without ending the search.
    kivtest::ScopedEnv path("PATH", "/nonexistent:" + pathDir.string());
    EXPECT_EQ(win::FindModule("KIVTOOL.EXE"), pathDir / "kivtool");
    // Each further copy goes into a directory that is searched earlier, so the expected result
    // moves from PATH to windir and then to work.
    WriteText(windir / "kivtool", "windows");
    EXPECT_EQ(win::FindModule("KIVTOOL.EXE"), windir / "kivtool");
    WriteText(work / "KivTool", "current");
    EXPECT_EQ(win::FindModule("KIVTOOL.EXE"), work / "KivTool");

    const std::filesystem::path self = win::ProgramDirectory() / "platform_version_tests";
    // The program directory can't be filled by the test, so a test program that is built there
    // serves as the module.
    ASSERT_TRUE(std::filesystem::exists(self));
    EXPECT_EQ(win::FindModule("PLATFORM_VERSION_TESTS.EXE"), self);
}

TEST_F(FindModule, DirectoriesAreNoModules) {
    // The directory lies in work, which is searched first, and has the fitting name. The search
    // must go on to the regular file in windir.
    std::filesystem::create_directories(work / "kivpro.so");
    WriteText(windir / "KIVPRO.SO", "");
    EXPECT_EQ(win::FindModule("kivpro.dll"), windir / "KIVPRO.SO");
}

TEST_F(FindModule, NameWithADirectoryIsTranslated) {
    WriteText(windir / "drive_c" / "VURUD" / "dodoze", "");
    EXPECT_EQ(win::FindModule("C:\\VURUD\\DODOZE.EXE"), windir / "drive_c" / "VURUD" / "dodoze");
    // A relative name starts at the current directory; ".." leads from work to its parent, which
    // also holds the Windows directory.
    EXPECT_EQ(win::FindModule("..\\windows\\drive_c\\vurud\\DODOZE.EXE"),
              windir / "drive_c" / "VURUD" / "dodoze");
    EXPECT_EQ(win::FindModule("C:\\VURUD\\DIREZI.EXE"), std::nullopt);
}

// Plug-ins come from the program's own directory, the installed one and the
// directories named for them, never from where a board would put one.
TEST_F(FindModule, PluginsAreFoundOnlyWhereTheSysopPutsThem) {
    for (const std::filesystem::path& dir : {work, windir, root / "path"}) {
        WriteText(dir / "kivpro.so", "planted");
    }
    kivtest::ScopedEnv path("PATH", (root / "path").string());
    // The value "::" consists of empty entries only, and these must not stand for the current
    // directory.
    kivtest::ScopedEnv unnamed(win::kPluginPathVariable, "::");
    // The planted file can be found by the ordinary search, so the nullopt from FindPlugin below
    // is due to its narrower list of directories.
    EXPECT_EQ(win::FindModule("KIVPRO.DLL"), work / "kivpro.so");
    EXPECT_EQ(win::FindPlugin("KIVPRO.DLL"), std::nullopt);

    const std::filesystem::path named = root / "named", listed = root / "listed";
    WriteText(named / "KivPro.so", "named");
    WriteText(listed / "kivpro.so", "listed");
    WriteText(listed / "kivprost.so", "listed");
    // Each case gives the plug-in variable, the directories passed by the caller, the name asked
    // for and the expected result. The caller's directories come before the variable's, but a name
    // missing there is still looked up in the variable: KIVPROST.DLL is only in listed. For "."
    // the result is "./kivpro.so", because the entry is joined as written and not made absolute.
    const struct {
        std::string variable;
        std::vector<std::filesystem::path> named;
        std::string windowsName;
        std::optional<std::filesystem::path> found;
    } cases[] = {
        {"", {named}, "KIVPRO.DLL", named / "KivPro.so"},
        {listed.string(), {}, "kivpro.dll", listed / "kivpro.so"},
        {listed.string(), {named}, "KIVPRO.DLL", named / "KivPro.so"},  // the option first
        {listed.string(), {named}, "KIVPROST.DLL", listed / "kivprost.so"},
        {":" + named.string(), {}, "KIVPRO.DLL", named / "KivPro.so"},
        // Named as such, the current directory is searched.
        {".", {}, "KIVPRO.DLL", "./kivpro.so"},
        // A name with a directory is no plug-in name.
        {listed.string(), {}, (listed / "kivpro.so").string(), std::nullopt},
        {listed.string(), {}, "..\\listed\\KIVPRO.DLL", std::nullopt},
        {listed.string(), {}, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable + " " + c.windowsName);
        const kivtest::ScopedEnv variable(win::kPluginPathVariable, c.variable);
        EXPECT_EQ(win::FindPlugin(c.windowsName, c.named), c.found);
    }
    // The program's own directory comes before any named one.
    WriteText(named / "platform_version_tests", "");
    EXPECT_EQ(win::FindPlugin("PLATFORM_VERSION_TESTS.EXE", {named}),
              win::ProgramDirectory() / "platform_version_tests");
}

}  // namespace
