#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/atomic_file.h"
#include "testing/temp_dir.h"

namespace {

using kivtest::ReadText;
using kivtest::WriteText;

class AtomicFile : public kivtest::TempWindirTest {};

TEST_F(AtomicFile, ReplacesContentAndSetsTheMode) {
    const std::filesystem::path file = work / "list.txt";
    WriteText(file, "old and longer content");
    ASSERT_TRUE(win::ReplaceFileAtomically(file, "new", 0600));
    EXPECT_EQ(ReadText(file), "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(AtomicFile, FailedRenameKeepsTheOldFileAndLeavesNoTemporary) {
    const std::filesystem::path file = work / "list.txt";
    WriteText(file, "old");
    win::testing::FailNextRenames(2);
    EXPECT_FALSE(win::ReplaceFileAtomically(file, "new"));
    EXPECT_FALSE(win::ReplaceFileAtomically(file, "newer"));
    EXPECT_EQ(ReadText(file), "old");
    EXPECT_TRUE(win::ReplaceFileAtomically(file, "newest"));
    EXPECT_EQ(ReadText(file), "newest");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(AtomicFile, MissingDirectoryFailsWithTheReason) {
    const base::Result<void> written =
        win::ReplaceFileAtomically(work / "no" / "such" / "file", "x");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().message, "cannot create a temporary file in " +
                                           (work / "no" / "such").string() +
                                           ": No such file or directory");
}

TEST_F(AtomicFile, ALinkKeepsPointingAtTheReplacedFile) {
    const std::filesystem::path real = work / "real.ini";
    const std::filesystem::path link = work / "link.ini";
    WriteText(real, "old");
    std::filesystem::create_symlink(real, link);
    ASSERT_TRUE(win::ReplaceFileAtomically(link, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadText(real), "new");
}

}  // namespace
