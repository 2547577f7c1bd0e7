/*
 * Checks the Windows file calls: OpenFile with its modes, and _lcreat, _lopen, _lread, _lwrite,
 * _llseek and _lclose on the handles. Names go through the same steps as elsewhere in the platform
 * layer, so case is ignored and drive letters lead to directories. OpenFile reports through the
 * shared record: the full path in szPathName and, after a failure, the error code in nErrCode.
 * Sharing modes hold between handles of this one process, so a handle that a test leaves open can
 * make a later open of the same file fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/file.h"
#include "testing/temp_dir.h"

namespace {

using kivtest::ReadText;
using kivtest::WriteText;

class OpenFile : public kivtest::TempWindirTest {
  protected:
    // Reads from the current position, at most 256 bytes, which is enough for the short texts
    // here. A failed read is recorded as a test failure and gives an empty string, so that the
    // error value is never used as a length.
    std::string ReadAll(win::HFILE file) {
        char buffer[256];
        const uint32_t n = win::_lread(file, buffer, sizeof buffer);
        EXPECT_NE(n, static_cast<uint32_t>(-1));
        return std::string(buffer, n == static_cast<uint32_t>(-1) ? 0 : n);
    }
    win::OFSTRUCT record{};
};

TEST_F(OpenFile, ReadsAFileWhateverTheCaseOfItsName) {
    WriteText(work / "KIVPROIO.KVB", "stats");
    const win::HFILE file =
        win::OpenFile("kivproio.kvb", &record, win::OF_READ | win::OF_SHARE_DENY_NONE);
    ASSERT_NE(file, win::HFILE_ERROR);
    EXPECT_EQ(ReadAll(file), "stats");
    // The record holds the name as it is spelled on disk, not as the caller wrote it.
    EXPECT_STREQ(record.szPathName, (work / "KIVPROIO.KVB").c_str());
    EXPECT_EQ(win::_lclose(file), 0);
}

TEST_F(OpenFile, MappedDriveNameOpensTheFileUnderIt) {
    WriteText(windir / "drive_c" / "BBS" / "x.txt", "on drive c");
    const win::HFILE file =
        win::OpenFile("C:\\BBS\\x.txt", &record, win::OF_READ | win::OF_SHARE_DENY_NONE);
    ASSERT_NE(file, win::HFILE_ERROR);
    EXPECT_EQ(ReadAll(file), "on drive c");
    win::_lclose(file);
}

TEST_F(OpenFile, MissingFileReportsFileNotFound) {
    EXPECT_EQ(win::OpenFile("none.txt", &record, win::OF_READ), win::HFILE_ERROR);
    EXPECT_EQ(record.nErrCode, 2);
    EXPECT_EQ(win::OpenFile("none.txt", &record, win::OF_EXIST), win::HFILE_ERROR);
    EXPECT_EQ(win::OpenFile("", &record, win::OF_READ), win::HFILE_ERROR);
    EXPECT_EQ(win::OpenFile("nodir\\new.txt", &record, win::OF_CREATE | win::OF_WRITE),
              win::HFILE_ERROR);
    // Code 3 stands for a missing directory, while a missing file in an existing directory gives
    // 2.
    EXPECT_EQ(record.nErrCode, 3);
}

TEST_F(OpenFile, CreateTruncatesAndWrites) {
    WriteText(work / "out.scr", "previous long content");
    const win::HFILE file = win::OpenFile(
        "OUT.SCR", &record, win::OF_CREATE | win::OF_WRITE | win::OF_SHARE_DENY_WRITE);
    ASSERT_NE(file, win::HFILE_ERROR);
    EXPECT_EQ(win::_lwrite(file, "new", 3), 3u);
    win::_lclose(file);
    EXPECT_EQ(ReadText(work / "out.scr"), "new");
    // The existing out.scr was reused; a create that took the name literally would have left a
    // second file beside it.
    EXPECT_FALSE(std::filesystem::exists(work / "OUT.SCR"));
}

TEST_F(OpenFile, ParseOnlyFillsTheFullPathAndTouchesNothing) {
    WriteText(work / "Sub" / "File.txt", "");
    EXPECT_EQ(win::OpenFile("sub\\FILE.TXT", &record, win::OF_PARSE), 0);
    EXPECT_STREQ(record.szPathName, (work / "Sub" / "File.txt").c_str());
    // A name that doesn't exist still parses and keeps the caller's spelling.
    EXPECT_EQ(win::OpenFile("new.txt", &record, win::OF_PARSE), 0);
    EXPECT_STREQ(record.szPathName, (work / "new.txt").c_str());
    EXPECT_FALSE(std::filesystem::exists(work / "new.txt"));
    // With 200 letters the full path doesn't fit into szPathName. The call has to fail, and the
    // record must still hold a terminated string.
    const std::string longName(200, 'a');
    EXPECT_EQ(win::OpenFile(longName.c_str(), &record, win::OF_PARSE), win::HFILE_ERROR);
    EXPECT_LT(std::strlen(record.szPathName), sizeof record.szPathName);
}

TEST_F(OpenFile, ExistChecksAndClosesAgain) {
    WriteText(work / "here.txt", "x");
    EXPECT_NE(win::OpenFile("HERE.TXT", &record, win::OF_EXIST), win::HFILE_ERROR);
    // The checking handle holds no share lock: an exclusive open still works.
    const win::HFILE file =
        win::OpenFile("here.txt", &record, win::OF_READ | win::OF_SHARE_EXCLUSIVE);
    EXPECT_NE(file, win::HFILE_ERROR);
    win::_lclose(file);
}

TEST_F(OpenFile, BaseDirectoryOverloadTakesRelativeNamesFromIt) {
    WriteText(root / "screens" / "WELCOME.SCR", "template");
    const win::HFILE file = win::OpenFile("welcome.scr", &record,
                                          win::OF_READ | win::OF_SHARE_DENY_NONE, root / "screens");
    ASSERT_NE(file, win::HFILE_ERROR);
    EXPECT_EQ(ReadAll(file), "template");
    win::_lclose(file);
}

TEST_F(OpenFile, SharingModesAreHonouredBetweenHandles) {
    struct Case {
        uint16_t first;
        uint16_t second;
        bool secondOpens;
    };
    using namespace win;
    // An open is refused when either handle denies an access that the other one has. A first
    // handle that writes with OF_SHARE_DENY_WRITE lets a reader in but no second writer. The check
    // works in both directions: a first handle that denies nothing but writes still blocks a
    // second one that asks for OF_SHARE_DENY_WRITE.
    const Case cases[] = {
        {OF_READ | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_DENY_NONE, true},
        {OF_READ | OF_SHARE_DENY_NONE, OF_WRITE | OF_SHARE_DENY_NONE, true},
        {OF_WRITE | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_NONE, true},
        {OF_WRITE | OF_SHARE_DENY_WRITE, OF_WRITE | OF_SHARE_DENY_NONE, false},
        {OF_WRITE | OF_SHARE_DENY_WRITE, OF_CREATE | OF_WRITE | OF_SHARE_DENY_WRITE, false},
        {OF_READ | OF_SHARE_DENY_NONE, OF_CREATE | OF_WRITE | OF_SHARE_DENY_WRITE, true},
        {OF_WRITE | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_DENY_WRITE, false},
        {OF_READ | OF_SHARE_EXCLUSIVE, OF_READ | OF_SHARE_DENY_NONE, false},
        {OF_READ | OF_SHARE_DENY_READ, OF_READ | OF_SHARE_DENY_NONE, false},
    };
    for (const Case& c : cases) {
        // Written anew for each case, because a create that succeeds empties the file.
        WriteText(work / "shared.dat", "x");
        const HFILE first = win::OpenFile("shared.dat", &record, c.first);
        ASSERT_NE(first, HFILE_ERROR);
        // The other spelling shows that sharing is checked for the file, not for the name used to
        // open it.
        const HFILE second = win::OpenFile("SHARED.DAT", &record, c.second);
        EXPECT_EQ(second != HFILE_ERROR, c.secondOpens) << c.first << " then " << c.second;
        if (second != HFILE_ERROR) {
            win::_lclose(second);
        } else {
            // 32 is the Windows code for a sharing violation.
            EXPECT_EQ(record.nErrCode, 32);
            // A refused create does not truncate the file.
            EXPECT_EQ(ReadText(work / "shared.dat"), "x");
        }
        // The first handle must be closed here, or its sharing mode would carry over into the next
        // case.
        win::_lclose(first);
    }
}

TEST_F(OpenFile, PlainHandlesReadWriteSeekAndClose) {
    const win::HFILE file = win::_lcreat("plain.bin", 0);
    ASSERT_NE(file, win::HFILE_ERROR);
    EXPECT_EQ(win::_lwrite(file, "0123456789", 10), 10u);
    EXPECT_EQ(win::_llseek(file, 0, win::FILE_END), 10);
    // Four back from the end at 10 is 6, so the read that follows yields the last four digits.
    EXPECT_EQ(win::_llseek(file, -4, win::FILE_CURRENT), 6);
    EXPECT_EQ(ReadAll(file), "6789");
    EXPECT_EQ(win::_llseek(file, 3, win::FILE_BEGIN), 3);
    // Writing nothing ends the file at the current position.
    EXPECT_EQ(win::_lwrite(file, "", 0), 0u);
    // A position before the start is refused with -1.
    EXPECT_EQ(win::_llseek(file, -1, win::FILE_BEGIN), -1);
    EXPECT_EQ(win::_lclose(file), 0);
    // The handle is no longer valid after the first close, so closing it again is an error.
    EXPECT_EQ(win::_lclose(file), win::HFILE_ERROR);
    // The empty write at position 3 cut the ten digits down to the first three.
    EXPECT_EQ(ReadText(work / "plain.bin"), "012");

    const win::HFILE again = win::_lopen("PLAIN.BIN", win::OF_READ);
    ASSERT_NE(again, win::HFILE_ERROR);
    EXPECT_EQ(ReadAll(again), "012");
    // The handle was opened for reading only, so the write returns -1 as an unsigned value.
    EXPECT_EQ(win::_lwrite(again, "x", 1), static_cast<uint32_t>(-1));
    win::_lclose(again);
    // A request for zero bytes gives 0 even with a closed handle and no buffer.
    EXPECT_EQ(win::_lread(again, nullptr, 0), 0u);
}

TEST_F(OpenFile, DirectoryIsNoFile) {
    std::filesystem::create_directories(work / "dir");
    EXPECT_EQ(win::OpenFile("dir", &record, win::OF_READ), win::HFILE_ERROR);
    // Opening a directory is reported as access denied, code 5, and not as a missing file.
    EXPECT_EQ(record.nErrCode, 5);
}

}  // namespace
