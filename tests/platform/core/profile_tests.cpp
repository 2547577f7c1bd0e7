/*
 * Runs the profile (INI file) calls of win:: against real files in temporary directories and
 * checks values, counts, file bytes, permissions and messages. The fixture offers windir, where
 * bare file names are looked up, and work, the current directory. A typical test seeds a file with
 * WriteText, looks settings up through Read and compares the bytes after a write with ReadText.
 * Warnings come once per process and file, so tests of them fork a child or use a new directory
 * for each case. Failure tests block a rename or cap the file size and expect the old contents to
 * survive.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/profile.h"
#include "testing/temp_dir.h"

namespace {

using kivtest::ReadText;
using kivtest::WriteText;

class Profile : public kivtest::TempWindirTest {
  protected:
    // The default text cannot be mistaken for an empty value, so a test can tell a missing key
    // from an empty one.
    std::string Read(const char* section, const char* key, const char* def = "<default>",
                     uint32_t size = 300, const char* file = "kiv.ini") {
        // Filled with '#', so the NUL that ends the text has to come from the call itself. With
        // the value abcdefghij and size 5 the buffer begins with abcd and a NUL, and the count
        // must be 4.
        std::vector<char> buffer(size + 1, '#');
        const uint32_t count =
            win::GetPrivateProfileString(section, key, def, buffer.data(), size, file);
        // This holds for single values. Lists of names contain NULs, so the list test calls the
        // function directly.
        EXPECT_EQ(count, std::string(buffer.data()).size());
        return buffer.data();
    }
    mode_t Mode(const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        // Drops the file type bits, so the result compares directly with an octal mode such as
        // 0600.
        return info.st_mode & 07777;
    }
};

// What a fresh process prints on stderr while it reads `file` three times
// (each read a new look at the file, as the file changes in between).
std::string StderrOfReads(const std::filesystem::path& file) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "<no pipe>";
    // What the child notes as already reported ends with it, so the next call starts anew. The
    // parent must not have read the same file itself, or the child would inherit that note.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], 2);
        ::close(pipeEnds[0]);
        char buffer[64];
        // Three reads would print three warnings if the report hung on the look-up and not on the
        // process.
        for (const char* key : {"GrailPass", "NetDDE", "Timeout"}) {
            win::GetPrivateProfileString("KIV", key, "", buffer, sizeof buffer,
                                         file.filename().c_str());
            // The added comment line changes the size, so the next read cannot be answered from
            // memory. With mode 0400 this open can fail, and the file then stays as it was.
            std::ofstream(file, std::ios::app) << ";\n";
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char block[512];
    // Ends when no process holds the write end open, which is why the parent closes its own copy
    // first. Reading before waitpid also keeps the child from blocking on a full pipe.
    for (ssize_t n; (n = ::read(pipeEnds[0], block, sizeof block)) > 0;) {
        text.append(block, static_cast<size_t>(n));
    }
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    return text;
}

// A kiv.ini that others may read or change is reported once per process,
// with the file and the fix; a private one, and other profile files, are not.
TEST_F(Profile, AKivIniOpenToOthersIsReportedOnceWhenRead) {
    struct Case {
        const char* name;
        mode_t mode;
        bool warned;
    };
    // 0604 lets others read and 0620 lets the group write, and either is enough for a warning.
    // 0600 and 0400 give group and others nothing. win.ini is as open as the first case, but its
    // name exempts it.
    const Case cases[] = {
        {"kiv.ini", 0644, true},  {"KIV.INI", 0604, true},  {"kiv.ini", 0620, true},
        {"kiv.ini", 0600, false}, {"kiv.ini", 0400, false}, {"win.ini", 0644, false},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = windir / c.name;
        WriteText(file, "[KIV]\nGrailPass=secret\n");
        // Sets the exact mode, whatever umask was in force when the file was created.
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const std::string err = StderrOfReads(file);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(c.mode));
        const std::string expected =
            c.warned ? "platform_core_tests: warning: " + file.string() +
                           " is open to other users (mode " + mode +
                           "), and it holds the Grail password; make it private with: chmod 600 " +
                           file.string() + "\n"
                     : "";
        // The whole output is compared, so a repeated warning from the second or third read fails
        // as well.
        EXPECT_EQ(err, expected) << c.name << " " << mode;
        // kiv.ini and KIV.INI name the same profile, so a file left behind could be picked up by
        // the next case.
        std::filesystem::remove(file);
    }
}

TEST_F(Profile, MissingFileSectionOrKeyGivesTheDefault) {
    // The default is reached in three ways: no file at all, then a file without the section, then
    // a section without the key.
    EXPECT_EQ(Read("KIV", "TimeOut", "3000"), "3000");
    EXPECT_EQ(win::GetPrivateProfileInt("KIV", "Filestats", 1, "kiv.ini"), 1);
    WriteText(windir / "kiv.ini", "[PATHS]\nCamelot=C:\\BBS\n");
    EXPECT_EQ(Read("KIV", "TimeOut", "3000"), "3000");
    EXPECT_EQ(Read("PATHS", "Other", "x"), "x");
    // A null default counts as an empty string.
    EXPECT_EQ(Read("PATHS", "Other", nullptr), "");
    EXPECT_FALSE(std::filesystem::exists(work / "kiv.ini"));
}

TEST_F(Profile, SectionAndKeyNamesIgnoreCase) {
    WriteText(windir / "kiv.ini", "[Kiv]\nTimeOut=5000\n[paths]\ncamelot=c:\\vurud\n");
    EXPECT_EQ(Read("KIV", "Timeout"), "5000");
    EXPECT_EQ(Read("kiv", "TIMEOUT"), "5000");
    EXPECT_EQ(Read("PATHS", "Camelot"), "c:\\vurud");
    // Latin-1 letters fold too.
    WriteText(windir / "kiv.ini", "[\xC4rger]\n\xD6l=1\n");
    // 0xC4 and 0xE4 differ by 0x20, as do 0xD6 and 0xF6, just like ASCII capitals and small
    // letters. A fold limited to A to Z would miss them.
    EXPECT_EQ(Read("\xE4rger", "\xF6L"), "1");
}

TEST_F(Profile, EmptyValueIsNotAMissingKey) {
    WriteText(windir / "kiv.ini", "[KIV]\nTimeOut=\nGrailPass=   \n");
    // The key is present, so 3000 is not used. The second key has nothing but blanks, which are
    // trimmed away to the same empty result.
    EXPECT_EQ(Read("KIV", "Timeout", "3000"), "");
    EXPECT_EQ(Read("KIV", "GrailPass", "x"), "");
    // An empty value reads as the number 0; the default stands in for a missing key alone.
    EXPECT_EQ(win::GetPrivateProfileInt("KIV", "TimeOut", 3000, "kiv.ini"), 0);
}

TEST_F(Profile, ValueIsCutToBufferSizeMinusOne) {
    WriteText(windir / "kiv.ini", "[KIV]\nKey=abcdefghij\n");
    // The size includes the NUL: 5 leaves room for abcd, 11 just fits the ten letters, and 1 holds
    // the NUL and nothing else.
    EXPECT_EQ(Read("KIV", "Key", "", 5), "abcd");
    EXPECT_EQ(Read("KIV", "Key", "", 11), "abcdefghij");
    EXPECT_EQ(Read("KIV", "Key", "", 1), "");
    // The default is cut by the same rule, so size 4 keeps 012.
    EXPECT_EQ(Read("KIV", "Missing", "0123456789", 4), "012");
    // With size 0 there is no room even for a NUL, so the call must leave the buffer alone.
    char untouched = 'x';
    EXPECT_EQ(win::GetPrivateProfileString("KIV", "Key", "", &untouched, 0, "kiv.ini"), 0u);
    EXPECT_EQ(untouched, 'x');
}

TEST_F(Profile, ReadsCrlfAndLfFilesAlike) {
    // Blanks around key and value are dropped, while the one inside "two words" stays. The second
    // text has no line end after its last line, and B must still be found.
    for (const char* text : {"; comment\r\n[KIV]\r\nA = 1 \r\nB=two words\r\n",
                             "; comment\n[KIV]\nA = 1 \nB=two words"}) {
        WriteText(windir / "kiv.ini", text);
        EXPECT_EQ(Read("KIV", "A"), "1");
        EXPECT_EQ(Read("KIV", "B"), "two words");
        EXPECT_EQ(Read("KIV", "; comment"), "<default>");
    }
}

TEST_F(Profile, FirstOfRepeatedSectionsAndKeysWins) {
    WriteText(windir / "kiv.ini", "[KIV]\nA=1\nA=2\n[Other]\nA=3\n[KIV]\nA=4\nB=5\n");
    EXPECT_EQ(Read("KIV", "A"), "1");
    EXPECT_EQ(Read("Other", "A"), "3");
    // B stands in the second [KIV] alone. Sections of the same name are not merged, so it counts
    // as missing.
    EXPECT_EQ(Read("KIV", "B"), "<default>");
}

TEST_F(Profile, IntegerIsTheLeadingDecimalNumber) {
    struct Case {
        const char* value;
        int expected;
    };
    // Leading blanks are skipped and reading stops at the first character that is not a digit, so
    // 12abc gives 12 and abc gives 0. A number too large for int is held at 2147483647 and does
    // not wrap.
    const Case cases[] = {{"5000", 5000},
                          {"  12abc", 12},
                          {"abc", 0},
                          {"", 0},
                          {"2", 2},
                          {"-7", -7},
                          {"99999999999", 2147483647}};
    for (const Case& c : cases) {
        WriteText(windir / "kiv.ini", std::string("[KIV]\nN=") + c.value + "\n");
        // 42 is none of the expected values, so a default used by mistake would show.
        EXPECT_EQ(win::GetPrivateProfileInt("KIV", "N", 42, "kiv.ini"), c.expected) << c.value;
    }
    EXPECT_EQ(win::GetPrivateProfileInt("KIV", "Missing", 42, "kiv.ini"), 42);
}

TEST_F(Profile, NullKeyListsKeysAndNullSectionListsSections) {
    WriteText(windir / "kiv.ini", "[KIV]\nA=1\n;x\nBee=2\n[PATHS]\nC=3\n");
    char buffer[32];
    // In a list a NUL follows each name and one more closes it, which the count leaves out. A and
    // Bee with their NULs make 6, so 7 bytes are compared to take in the closing one. The comment
    // line is not listed.
    const uint32_t keys = win::GetPrivateProfileString("KIV", nullptr, "", buffer, 32, "kiv.ini");
    EXPECT_EQ(std::string(buffer, keys + 1), std::string("A\0Bee\0\0", 7));
    // KIV and PATHS with their NULs make 4 + 6 = 10, so 11 bytes are compared.
    const uint32_t sections =
        win::GetPrivateProfileString(nullptr, nullptr, "", buffer, 32, "kiv.ini");
    EXPECT_EQ(std::string(buffer, sections + 1), std::string("KIV\0PATHS\0\0", 11));
    // A list that does not fit ends with two NULs.
    EXPECT_EQ(win::GetPrivateProfileString(nullptr, nullptr, "", buffer, 7, "kiv.ini"), 5u);
    // Two of the 7 bytes are kept for the closing NULs, which leaves 5 for KIV, its NUL and the P
    // of PATHS. A cut list thus counts size minus 2, a cut single value size minus 1.
    EXPECT_EQ(std::string(buffer, 7), std::string("KIV\0P\0\0", 7));
}

TEST_F(Profile, BareFileNameLivesInTheWindowsDirectoryWhateverItsCase) {
    WriteText(windir / "KIV.INI", "[KIV]\nA=upper\n");
    WriteText(work / "kiv.ini", "[KIV]\nA=work\n");
    EXPECT_EQ(Read("KIV", "A"), "upper");
    // A name with a directory part is taken as a path and not moved to the Windows directory.
    EXPECT_EQ(Read("KIV", "A", "", 300, "./kiv.ini"), "work");
    ASSERT_TRUE(win::WritePrivateProfileString("KIV", "A", "new", "kiv.ini"));
    EXPECT_EQ(ReadText(windir / "KIV.INI"), "[KIV]\nA=new\n");
    // The write must go to the file that a read finds. A second spelling beside it would leave two
    // files for one profile name.
    EXPECT_FALSE(std::filesystem::exists(windir / "kiv.ini"));
}

TEST_F(Profile, ChangesAreSeenByTheNextReadEvenWhenTheFileWasReadBefore) {
    // A profile file read again while it and its directory are unchanged may be
    // served from memory; every change of either must show at the next read.
    // The pauses let the versions settle, as they have on a board.
    auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };
    WriteText(windir / "win.ini", "[intl]\nsDate=.\n");
    settle();
    EXPECT_EQ(Read("intl", "sDate", "-", 300, "win.ini"), ".");
    // This repeat is the read that memory may answer; it must match the one from the file.
    EXPECT_EQ(Read("intl", "sDate", "-", 300, "win.ini"), ".");
    // Rewritten in place with the same size.
    {
        // The in flag keeps the stream from truncating the file, so a single byte changes and the
        // size stays. Offset 13 is the value: 7 bytes for [intl] and its line end, then 6 for
        // sDate=.
        std::ofstream out(windir / "win.ini", std::ios::binary | std::ios::in);
        out.seekp(13);
        out << '/';
    }
    EXPECT_EQ(Read("intl", "sDate", "-", 300, "win.ini"), "/");
    settle();
    EXPECT_EQ(Read("intl", "sDate", "-", 300, "win.ini"), "/");
    std::filesystem::remove(windir / "win.ini");
    EXPECT_EQ(Read("intl", "sDate", "-", 300, "win.ini"), "-");
    settle();
    // Absence may be remembered like contents, so it is asked for again after the pause, and the
    // file created next must still be noticed.
    EXPECT_EQ(Read("intl", "sDate", "-", 300, "win.ini"), "-");
    // Created again, in another spelling.
    WriteText(windir / "WIN.INI", "[intl]\nsDate=:\n");
    EXPECT_EQ(Read("intl", "sDate", "-", 300, "win.ini"), ":");
    // A write of our own is seen at once.
    settle();
    // Gives memory a chance to hold the old value just before the write, so a write that left it
    // stale would show below.
    EXPECT_EQ(Read("intl", "sDate", "-", 300, "win.ini"), ":");
    ASSERT_TRUE(win::WritePrivateProfileString("intl", "sDate", ",", "win.ini"));
    EXPECT_EQ(Read("intl", "sDate", "-", 300, "win.ini"), ",");
}

TEST_F(Profile, WriteCreatesFileSectionAndKeyPrivately) {
    ASSERT_TRUE(win::WritePrivateProfileString("KIV", "GrailPass", "secret", "kiv.ini"));
    ASSERT_TRUE(win::WritePrivateProfileString("PATHS", "Camelot", "C:\\BBS\\", "kiv.ini"));
    ASSERT_TRUE(win::WritePrivateProfileString("KIV", "TimeOut", "", "kiv.ini"));
    // A new section goes to the end after a blank line. TimeOut is written last but joins its own
    // section, above that blank line. An empty value is stored as a bare TimeOut= and is not a
    // removal.
    EXPECT_EQ(ReadText(windir / "kiv.ini"),
              "[KIV]\nGrailPass=secret\nTimeOut=\n\n[PATHS]\nCamelot=C:\\BBS\\\n");
    // A new kiv.ini can hold GrailPass, so it is created for its owner alone.
    EXPECT_EQ(Mode(windir / "kiv.ini"), 0600u);
    EXPECT_EQ(Read("KIV", "TimeOut", "3000"), "");
}

TEST_F(Profile, RewriteKeepsOtherLinesCommentsAndLineEnds) {
    const std::filesystem::path ini = windir / "kiv.ini";
    WriteText(ini,
              "; Kiv settings\r\n[KIV]\r\nTimeout = 3000\r\nPollRate=2\r\n\r\n"
              "[PATHS]\r\n; the board\r\nCamelot=C:\\VURUD\r\n");
    ::chmod(ini.c_str(), 0644);
    // The key is matched without regard to case and keeps the file's spelling, Timeout, not the
    // caller's TimeOut. The blanks around the equals sign go.
    ASSERT_TRUE(win::WritePrivateProfileString("kiv", "TimeOut", "5000", "kiv.ini"));
    ASSERT_TRUE(win::WritePrivateProfileString("KIV", "NetDDE", "server", "kiv.ini"));
    ASSERT_TRUE(win::WritePrivateProfileString("Grail", "Seen", "1", "kiv.ini"));
    // Added lines take over the CRLF ends of the file. NetDDE lands below the last setting of
    // [KIV], ahead of the blank line before [PATHS].
    EXPECT_EQ(ReadText(ini),
              "; Kiv settings\r\n[KIV]\r\nTimeout=5000\r\nPollRate=2\r\n"
              "NetDDE=server\r\n\r\n[PATHS]\r\n; the board\r\nCamelot=C:\\VURUD\r\n"
              "\r\n[Grail]\r\nSeen=1\r\n");
    // The write also narrows the mode, which was set to 0644 above.
    EXPECT_EQ(Mode(ini), 0600u);
}

TEST_F(Profile, NullValueRemovesKeyAndNullKeyRemovesSection) {
    const std::filesystem::path ini = windir / "kiv.ini";
    WriteText(ini, "[KIV]\nA=1\nB=2\n[PATHS]\nC=3\n");
    // Null deletes the line, unlike an empty string, which stores an empty value.
    ASSERT_TRUE(win::WritePrivateProfileString("KIV", "a", nullptr, "kiv.ini"));
    EXPECT_EQ(ReadText(ini), "[KIV]\nB=2\n[PATHS]\nC=3\n");
    // The header goes together with its lines, up to the next header.
    ASSERT_TRUE(win::WritePrivateProfileString("kiv", nullptr, nullptr, "kiv.ini"));
    EXPECT_EQ(ReadText(ini), "[PATHS]\nC=3\n");
}

TEST_F(Profile, AppendsToAFileWithoutFinalLineEnd) {
    const std::filesystem::path ini = windir / "kiv.ini";
    WriteText(ini, "[KIV]\nA=1");
    // The last line must be ended before another is added, or the two would run together as
    // A=1B=2.
    ASSERT_TRUE(win::WritePrivateProfileString("KIV", "B", "2", "kiv.ini"));
    EXPECT_EQ(ReadText(ini), "[KIV]\nA=1\nB=2\n");
}

// Found by the profile fuzzer: a last line ending in two carriage returns and
// no line feed lost one of them as a line end, and the rewrite (which ends the
// line properly) then read back a different value.
TEST_F(Profile, CarriageReturnsOutsideLineEndsAreBlanksAndSurviveARewrite) {
    const std::filesystem::path ini = windir / "kiv.ini";
    std::filesystem::copy_file(std::filesystem::path(KIV_TEST_DATA) / "platform/bare_cr.ini", ini);
    EXPECT_EQ(Read("k", "?"), "");
    // This writes to a different section, so the value read before and after must be the same even
    // though the whole file is rewritten.
    ASSERT_TRUE(win::WritePrivateProfileString("KIV", "DateOfStats", "03-15-26", "kiv.ini"));
    EXPECT_EQ(Read("k", "?"), "");
    EXPECT_EQ(Read("KIV", "DateOfStats"), "03-15-26");

    // In CR CR LF the last two bytes end the line. The first CR is left at the end of the value
    // and trimmed as a blank, like the one in front of server.
    WriteText(ini, "[KIV]\r\r\nTimeOut=5000\r\r\nNetDDE=\rserver\r\n");
    EXPECT_EQ(Read("KIV", "TimeOut"), "5000");
    EXPECT_EQ(Read("KIV", "NetDDE"), "server");
}

TEST_F(Profile, RefusesTextThatWouldBreakTheFile) {
    const std::filesystem::path ini = windir / "kiv.ini";
    WriteText(ini, "[KIV]\nA=1\n");
    // The line feed would start a second line and plant the key Injected. An equals sign in a key
    // would move the start of the value, and a bracket in a section name would end the header
    // early.
    EXPECT_FALSE(win::WritePrivateProfileString("KIV", "A", "x\nInjected=1", "kiv.ini"));
    EXPECT_FALSE(win::WritePrivateProfileString("KIV", "A=B", "x", "kiv.ini"));
    EXPECT_FALSE(win::WritePrivateProfileString("K]IV", "A", "x", "kiv.ini"));
    EXPECT_EQ(ReadText(ini), "[KIV]\nA=1\n");
}

TEST_F(Profile, FailedRenameLeavesThePreviousFileWhole) {
    const std::filesystem::path ini = windir / "kiv.ini";
    const std::string before = "[KIV]\nGrailPass=old\nTimeOut=3000\n";
    WriteText(ini, before);
    // New contents reach the profile by a rename, so this failure strikes at the last step, before
    // the old file is replaced. The argument 1 lets the later write succeed.
    win::testing::FailNextRenames(1);
    EXPECT_FALSE(win::WritePrivateProfileString("KIV", "GrailPass", "new", "kiv.ini"));
    EXPECT_EQ(ReadText(ini), before);
    EXPECT_EQ(Read("KIV", "GrailPass"), "old");
    // No temporary file is left beside it, and the next write goes through.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(windir),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_TRUE(win::WritePrivateProfileString("KIV", "GrailPass", "new", "kiv.ini"));
    EXPECT_EQ(Read("KIV", "GrailPass"), "new");
}

TEST_F(Profile, DiskFullDuringAWriteLeavesThePreviousFileWhole) {
    const std::filesystem::path ini = windir / "kiv.ini";
    const std::string before = "[KIV]\nGrailPass=old\nTimeOut=3000\n";
    WriteText(ini, before);
    // The write runs in a child whose files cannot grow past 100 bytes, as
    // on a disk that fills up in the middle of it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // The present file has 33 bytes, while the new one would need over 300. Growth past the
        // limit raises SIGXFSZ, which would kill the child, so the signal is ignored and the write
        // gets an error instead.
        const rlimit size{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(2);
        const std::string value(300, 'v');
        // The exit code carries the result to the parent: 0 if the write failed as expected, 1 if
        // it claimed success, 2 if the limit could not be set. _exit skips the exit handlers
        // inherited from the test program.
        _exit(win::WritePrivateProfileString("KIV", "GrailPass", value.c_str(), "kiv.ini") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "cannot limit the file size";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
    EXPECT_EQ(ReadText(ini), before);
    // The one entry is the profile itself, so no half-written temporary file remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(windir),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(Profile, WinIniIsTheDefaultProfile) {
    WriteText(windir / "win.ini", "[intl]\nsShortDate=dd.MM.yy\niTime=1\n");
    char buffer[20];
    // 8 is the length of dd.MM.yy without its NUL.
    EXPECT_EQ(win::GetProfileString("Intl", "sshortdate", "M/d/yy", buffer, 20), 8u);
    EXPECT_STREQ(buffer, "dd.MM.yy");
    EXPECT_EQ(win::GetProfileInt("intl", "iTime", 0), 1);
    ASSERT_TRUE(win::WriteProfileString("intl", "sTime", "."));
    EXPECT_EQ(ReadText(windir / "win.ini"), "[intl]\nsShortDate=dd.MM.yy\niTime=1\nsTime=.\n");
    // The owner-only mode of kiv.ini is not applied to win.ini.
    EXPECT_EQ(Mode(windir / "win.ini"), 0644u);
}

}  // namespace

namespace {

TEST_F(Profile, SnapshotLooksUpTheFileAsItWasRead) {
    const std::string caller = (work / "caller.ini").string();
    WriteText(
        work / "caller.ini",
        "; a caller\r\n[Caller]\r\nUserCity =  Oslo \r\nEmpty=\r\n[caller]\r\nUserCity=Bergen\r\n");
    // The file is read here, and later GetString calls answer from what was read.
    const win::ProfileSnapshot snapshot(caller.c_str());
    // The two sections differ by case alone, so the first one wins and Bergen is not seen. Size 3
    // cuts Oslo to Os, Empty gives an empty string, and the last two rows give the default.
    const struct {
        const char* section;
        const char* key;
        uint32_t size;
    } cases[] = {{"caller", "UserCity", 300},
                 {"CALLER", "usercity", 3},
                 {"caller", "Empty", 300},
                 {"caller", "Missing", 300},
                 {"other", "UserCity", 300}};
    std::vector<std::string> fresh;
    for (const auto& c : cases) {
        char buffer[300];
        const uint32_t count = snapshot.GetString(c.section, c.key, "dflt", buffer, c.size);
        // The plain call must agree with the snapshot on the same file, cuts and defaults
        // included.
        fresh.push_back(Read(c.section, c.key, "dflt", c.size, caller.c_str()));
        EXPECT_EQ(std::string(buffer, count), fresh.back()) << c.key;
    }
    // Agreement alone would also hold if both were wrong alike, so one value is pinned.
    EXPECT_EQ(fresh[0], "Oslo");
    // A change after the snapshot is the next snapshot's.
    WriteText(work / "caller.ini", "[caller]\nUserCity=Tromso\n");
    char buffer[300];
    snapshot.GetString("caller", "UserCity", "", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Oslo");
    win::ProfileSnapshot("caller.ini").GetString("caller", "UserCity", "", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");  // a bare name is a file of the Windows directory
    win::ProfileSnapshot(caller.c_str()).GetString("caller", "UserCity", "", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Tromso");
}

}  // namespace

namespace {

// What stands in place of a profile file that the service must not read: a
// FIFO without a writer (open() would wait for ever), /dev/zero (a read
// would never end), a directory, and a file over the size limit.
struct RefusedFile {
    const char* what;
    // Creates the object at the given path, whose parent directory must exist.
    std::function<void(const std::filesystem::path&)> make;
    // The result that ProfileSnapshot::Read must give; DescribeProfileRead turns it into the
    // wording of the message.
    win::ProfileRead read;
};

std::vector<RefusedFile> RefusedFiles() {
    return {
        {"FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         win::ProfileRead::kNotRegular},
        {"/dev/zero",
         [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
         win::ProfileRead::kNotRegular},
        {"directory", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
         win::ProfileRead::kNotRegular},
        {"over 64 KiB",
         [](const std::filesystem::path& p) {
             // The setting at the top is well formed, so reading just the first part of the file
             // would give 5000 and not the default. Its 19 bytes are what puts the file over the
             // limit.
             WriteText(p, "[KIV]\nTimeOut=5000\n" + std::string(win::kProfileSizeLimit, ';'));
         },
         win::ProfileRead::kTooLarge},
    };
}

TEST_F(Profile, OnlyRegularFilesUpToTheLimitAreReadOthersGiveTheDefaults) {
    int number = 0;
    for (const RefusedFile& refused : RefusedFiles()) {
        SCOPED_TRACE(refused.what);
        // A Windows directory of its own: a file is reported once a process.
        const std::filesystem::path dir = root / ("windows" + std::to_string(++number));
        std::filesystem::create_directories(dir);
        // Bare names such as kiv.ini resolve to this round's directory.
        const kivtest::ScopedEnv windowsDirectory("KIV_WINDIR", dir.string());
        const std::filesystem::path kivIni = dir / "kiv.ini";
        refused.make(kivIni);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Read("KIV", "TimeOut", "3000"), "3000");
        EXPECT_EQ(win::GetPrivateProfileInt("KIV", "TimeOut", 3000, "kiv.ini"), 3000);
        EXPECT_EQ(Read("KIV", "PollRate", "2"), "2");
        const std::string err = testing::internal::GetCapturedStderr();
        // One line for the file, however many look-ups.
        EXPECT_EQ(err, std::string("platform_core_tests: ") + kivIni.string() + " is " +
                           win::DescribeProfileRead(refused.read) +
                           "; its settings are not read and the defaults apply\n");
        // A look-up shows nothing but the default, so the reason for the refusal is taken from a
        // snapshot.
        EXPECT_EQ(win::ProfileSnapshot(kivIni.c_str()).Read(), refused.read);
        // A write does not replace what it could not read.
        EXPECT_FALSE(win::WritePrivateProfileString("KIV", "PollRate", "5", "kiv.ini"));
        EXPECT_EQ(win::ProfileSnapshot(kivIni.c_str()).Read(), refused.read);
    }
    // A file of exactly the limit is read whole, its last line too.
    std::string text = "[KIV]\n";
    // 14 is the length of what follows the semicolons: two line ends and the 12 characters of
    // TimeOut=5000. With the 6 bytes already in text the sum is exactly the limit, and the setting
    // lies at the very end.
    text += std::string(win::kProfileSizeLimit - text.size() - 14, ';') + "\nTimeOut=5000\n";
    ASSERT_EQ(text.size(), win::kProfileSizeLimit);
    WriteText(work / "limit.ini", text);
    EXPECT_EQ(Read("KIV", "TimeOut", "3000", 300, (work / "limit.ini").c_str()), "5000");
    EXPECT_EQ(win::ProfileSnapshot((work / "limit.ini").c_str()).Read(), win::ProfileRead::kRead);
    // A file that does not exist has a result of its own, apart from the refusals.
    EXPECT_EQ(win::ProfileSnapshot((work / "none.ini").c_str()).Read(), win::ProfileRead::kMissing);
}

}  // namespace
