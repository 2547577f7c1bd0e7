/*
 * Checks how Windows path names are turned into Linux paths, and which names win::LeavesDirectory
 * reports as leading out of a directory. TranslatePath picks a starting point (the current
 * directory, a given base, a drive's directory or the root) and then matches one component after
 * another against what is on disk.
 */
#include <gtest/gtest.h>

#include "platform/path.h"
#include "testing/temp_dir.h"

namespace {

using kivtest::WriteText;

class TranslatePath : public kivtest::TempWindirTest {};

TEST_F(TranslatePath, MatchesEachComponentExactlyFirstThenWithoutCase) {
    WriteText(work / "Board" / "kivproio.kvb", "lower");
    WriteText(work / "Board" / "KIVPROUL.KVB", "upper");
    EXPECT_EQ(win::TranslatePath("BOARD\\KIVPROIO.KVB"), work / "Board" / "kivproio.kvb");
    EXPECT_EQ(win::TranslatePath("board/kivproul.kvb"), work / "Board" / "KIVPROUL.KVB");
    // Both spellings on disk: the exact one wins.
    WriteText(work / "Board" / "KIVPROIO.KVB", "upper");
    // With both spellings present, each is reached by its exact name, so the result doesn't depend
    // on the order of the directory listing.
    EXPECT_EQ(win::TranslatePath("Board\\KIVPROIO.KVB"), work / "Board" / "KIVPROIO.KVB");
    EXPECT_EQ(win::TranslatePath("Board\\kivproio.kvb"), work / "Board" / "kivproio.kvb");
}

TEST_F(TranslatePath, MissingComponentsAreKeptAsWritten) {
    WriteText(work / "Board" / "a.txt", "");
    // Board exists and takes its spelling from disk. From New onwards nothing exists, so the
    // caller's spelling is kept for files yet to be created.
    EXPECT_EQ(win::TranslatePath("board\\New\\File.TXT"), work / "Board" / "New" / "File.TXT");
    EXPECT_EQ(win::TranslatePath("kiv00001.scr"), work / "kiv00001.scr");
}

TEST_F(TranslatePath, DriveMapsToItsVariableOrTheWindowsDirectory) {
    WriteText(windir / "drive_c" / "BBS" / "x.txt", "c");
    EXPECT_EQ(win::TranslatePath("C:\\BBS\\x.txt"), windir / "drive_c" / "BBS" / "x.txt");
    EXPECT_EQ(win::TranslatePath("c:\\bbs\\X.TXT"), windir / "drive_c" / "BBS" / "x.txt");
    // A name with a drive but no root starts at the drive's directory too.
    EXPECT_EQ(win::TranslatePath("C:VURUD\\DODOZE.EXE"),
              windir / "drive_c" / "VURUD" / "DODOZE.EXE");
    // The variable for drive D replaces the default place below the Windows directory.
    kivtest::ScopedEnv drive("KIV_DRIVE_D", (root / "d").string());
    EXPECT_EQ(win::TranslatePath("d:\\Files\\a"), root / "d" / "Files" / "a");
}

TEST_F(TranslatePath, DotsAndSeparators) {
    // "b\.." cancels out although neither directory exists, which leaves a/c.
    EXPECT_EQ(win::TranslatePath(".\\a\\.\\b\\..\\c"), work / "a" / "c");
    EXPECT_EQ(win::TranslatePath("a\\\\b//c"), work / "a" / "b" / "c");
    EXPECT_EQ(win::TranslatePath("/etc/hostname"), "/etc/hostname");
    EXPECT_EQ(win::TranslatePath("..\\x"), root / "x");
    // ".." does not climb out of a drive's directory.
    EXPECT_EQ(win::TranslatePath("C:\\..\\..\\etc\\passwd"), windir / "drive_c" / "etc" / "passwd");
}

TEST_F(TranslatePath, RelativeNamesStartAtTheGivenBase) {
    WriteText(root / "screens" / "WELCOME.SCR", "");
    EXPECT_EQ(win::TranslatePath("welcome.scr", root / "screens"),
              root / "screens" / "WELCOME.SCR");
    // A trailing slash on the base must not change the result.
    EXPECT_EQ(win::TranslatePath("welcome.scr", root / "screens/"),
              root / "screens" / "WELCOME.SCR");
    // A leading backslash means the root of the file system, so the base is ignored.
    EXPECT_EQ(win::TranslatePath("\\tmp", root / "screens"), "/tmp");
}

TEST(LeavesDirectory, NamesWithSeparatorsDrivesOrParents) {
    struct Case {
        const char* name;
        bool leaves;
    };
    // Only ".." as a whole component counts, so "a..b" stays inside. Any separator counts, even in
    // "a/b", which would only lead downwards, and so does a drive letter without a separator, as
    // in "C:x.txt".
    const Case cases[] = {{"WELCOME.SCR", false}, {"a..b", false},   {"", false},
                          {"..", true},           {"..\\x", true},   {"a/b", true},
                          {"\\x", true},          {"C:x.txt", true}, {"/etc/passwd", true}};
    for (const Case& c : cases) EXPECT_EQ(win::LeavesDirectory(c.name), c.leaves) << c.name;
}

}  // namespace
