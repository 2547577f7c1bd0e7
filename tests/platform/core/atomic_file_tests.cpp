/*
 * Checks that replacing a file is all or nothing: a reader finds the old content or the new, and
 * no temporary stays behind after a failure, a dropped replacement or a killed writer.
 * ReplaceFileAtomically does the whole job in one call, while ReplacementFile splits it into Open,
 * Write and Commit so that a test can stop in between. The win::testing switches make renames fail
 * or choose named temporaries. They act on the whole process, so a test that turns named
 * temporaries on in its own process turns them off again at its end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "testing/temp_dir.h"

namespace {

using kivtest::ReadText;
using kivtest::WriteText;

class AtomicFile : public kivtest::TempWindirTest {};

TEST_F(AtomicFile, ReplacesContentAndSetsTheMode) {
    const std::filesystem::path file = work / "list.txt";
    // The old text is longer than the new one, so an overwrite in place without truncation would
    // leave a visible tail.
    WriteText(file, "old and longer content");
    ASSERT_TRUE(win::ReplaceFileAtomically(file, "new", 0600));
    EXPECT_EQ(ReadText(file), "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits, which st_mode holds besides the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(AtomicFile, FailedRenameKeepsTheOldFileAndLeavesNoTemporary) {
    const std::filesystem::path file = work / "list.txt";
    WriteText(file, "old");
    // The count covers the next two replacements; the third, "newest", goes through again.
    win::testing::FailNextRenames(2);
    EXPECT_FALSE(win::ReplaceFileAtomically(file, "new"));
    EXPECT_FALSE(win::ReplaceFileAtomically(file, "newer"));
    EXPECT_EQ(ReadText(file), "old");
    EXPECT_TRUE(win::ReplaceFileAtomically(file, "newest"));
    EXPECT_EQ(ReadText(file), "newest");
    // A single directory entry means that list.txt is there alone and neither failed attempt left
    // its temporary.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(AtomicFile, MissingDirectoryFailsWithTheReason) {
    const base::Result<void> written =
        win::ReplaceFileAtomically(work / "no" / "such" / "file", "x");
    // The message names the parent directory, not the target, because the temporary is created
    // there.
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
    // A rename onto the link's own name would turn link.ini into a plain file and leave real.ini
    // old, so the link has to be resolved first.
    ASSERT_TRUE(win::ReplaceFileAtomically(link, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadText(real), "new");
}

}  // namespace

namespace {

// The names in `dir`, sorted.
std::vector<std::string> Names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives no fixed order, so the names are sorted to be comparable with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// A writer killed in the middle of its file leaves the old file and nothing
// else, with nameless temporaries and with named ones alike; a named one is
// removed by the next replacement in that directory.
TEST_F(AtomicFile, AWriterKilledWhileWritingLeavesOnlyTheOldFile) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "nameless temporary");
        const std::filesystem::path file = work / "kiv.ini";
        WriteText(file, "[KIV]\nGrailPass=old\n");
        // The pipe tells the parent when the child has written its part, so that the kill can't
        // come too early.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Set after the fork, the switch changes the child only; the parent needs no reset.
            win::testing::UseNamedTemporaries(named);
            win::ReplacementFile replacement;
            // _exit ends the child without running the test program's exit handlers or flushing
            // its copied buffers.
            if (!replacement.Open(file, 0600)) ::_exit(2);
            (void)replacement.Write("[KIV]\nGrailPass=new");
            (void)::write(ready[1], "w", 1);
            // The child never reaches Commit. The loop is there because pause returns once a
            // signal handler has run.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        // Blocks until the child's byte arrives. If Open failed in the child, both write ends are
        // closed by then and read returns 0, so the test fails instead of hanging.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::kill(child, SIGKILL);
        // Waiting makes sure that the child is gone before the directory is examined.
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);

        if (named) {
            // What the killed writer left: its own temporary, and nothing of
            // the user's is mistaken for one.
            ASSERT_EQ(Names(work).size(), 2u);
            WriteText(work / ".kiv.ini.backup", "the user's own");
            WriteText(work / ".notes.kiv-1", "the user's own");
            // Replacing an unrelated file in the same directory is what triggers the removal of
            // the stale temporary.
            ASSERT_TRUE(win::ReplaceFileAtomically(work / "other.txt", "x"));
            EXPECT_EQ(Names(work), (std::vector<std::string>{".kiv.ini.backup", ".notes.kiv-1",
                                                             "kiv.ini", "other.txt"}));
            // The extra files go away so that the checks below hold for both kinds of temporary.
            std::filesystem::remove(work / ".kiv.ini.backup");
            std::filesystem::remove(work / ".notes.kiv-1");
            std::filesystem::remove(work / "other.txt");
        }
        EXPECT_EQ(Names(work), std::vector<std::string>{"kiv.ini"});
        EXPECT_EQ(ReadText(file), "[KIV]\nGrailPass=old\n");
    }
}

// The temporary of a writer that is still at work is not taken for a stale
// one, and both writers' files end up whole.
TEST_F(AtomicFile, ALiveWritersTemporaryIsLeftAlone) {
    win::testing::UseNamedTemporaries(true);
    win::ReplacementFile slow;
    ASSERT_TRUE(slow.Open(work / "a.txt", 0644));
    ASSERT_TRUE(slow.Write("from the slow writer"));
    ASSERT_TRUE(win::ReplaceFileAtomically(work / "b.txt", "from the quick writer"));
    // a.txt doesn't exist before Commit, so the two names are the open temporary and b.txt.
    EXPECT_EQ(Names(work).size(), 2u) << "the slow writer's temporary and b.txt";
    ASSERT_TRUE(slow.Commit());
    win::testing::UseNamedTemporaries(false);
    EXPECT_EQ(Names(work), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(ReadText(work / "a.txt"), "from the slow writer");
}

// A replacement that is dropped leaves the old file, and a new file that is
// never committed leaves no file at all.
TEST_F(AtomicFile, ADiscardedReplacementChangesNothing) {
    for (const bool named : {false, true}) {
        win::testing::UseNamedTemporaries(named);
        WriteText(work / "old.txt", "old");
        {
            // Both objects leave this scope without Commit, so their destructors have to discard
            // what was written.
            win::ReplacementFile replacing;
            ASSERT_TRUE(replacing.Open(work / "old.txt", 0644));
            ASSERT_TRUE(replacing.Write("new"));
            win::ReplacementFile creating;
            ASSERT_TRUE(creating.Open(work / "new.txt", 0644));
            ASSERT_TRUE(creating.Write("new"));
        }
        EXPECT_EQ(Names(work), std::vector<std::string>{"old.txt"});
        EXPECT_EQ(ReadText(work / "old.txt"), "old");
    }
    win::testing::UseNamedTemporaries(false);
}

}  // namespace
