// The three collections against grail-server, without windows: what they
// ask Grail for, in which order, and the files they write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "collect/conferences.h"
#include "collect/filelist.h"
#include "collect/mail.h"
#include "collect_fixture.h"
#include "platform/path.h"

namespace {

using namespace collecttest;
using collect::CollectResult;

// Drives the conference, file list and mail collections through a TestClient connected to a real
// grail-server and compares whole output texts with the test board's contents. SetUp starts the
// server and then opens the client; TearDown ends the conversation before the server is stopped.
// Small helpers run one collection and return its text, either from a StringOut or from the file
// it wrote, so most tests are one comparison. Failure tests kill the server or use a bad path and
// check that the earlier file survives. The output file and number formatting have tests that need
// no server.
class CollectionTest : public CollectTest {
  protected:
    void SetUp() override {
        CollectTest::SetUp();
        // `serverArguments` is read here, so a derived fixture has to fill it before it calls this
        // SetUp. A failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(StartServer(serverArguments));
        ASSERT_TRUE(client.Open());
    }
    void TearDown() override {
        // Ended while the server is still there to be told, since the base class stops it.
        client.EndConversation();
        CollectTest::TearDown();
    }

    std::vector<std::string> serverArguments;
    TestClient client;
    collect::Progress quiet;
};

// ---- Output files -----------------------------------------------------------

using OutputFileTest = kivtest::TempWindirTest;

// Many short writes, far beyond one block, make exactly the text written.
// The fields a collection lays down once per row come out as printf writes
// them: widths, blank and zero padding, signs, the largest numbers.
TEST(RowFields, NumbersAndTextsAsPrintfWritesThem) {
    // Besides signs and zero, the values sit around the widths: 12345678 fills 8 columns exactly,
    // 123456789 and -12345678 exceed them by one. LONG_MIN has no positive counterpart in a long,
    // so code that simply negates the value fails on it.
    const long values[] = {0,        7,         -7,       42,        99,       -100,
                           12345678, 123456789, -1234567, -12345678, LONG_MAX, LONG_MIN};
    for (const long value : values) {
        // The width is a minimum. Width 0 adds nothing, and a longer number is written whole.
        for (const int width : {0, 1, 2, 4, 8, 12}) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%*ld", width, value);
            // The text starts with an x to show that the number is appended and does not replace
            // what is there.
            std::string text = "x";
            collect::AppendDecimal(text, value, width);
            EXPECT_EQ(text, std::string("x") + expected) << value << " width " << width;
            // Zeros go between the sign and the digits: -7 in width 4 is two blanks and -7 above,
            // but -007 here.
            std::snprintf(expected, sizeof expected, "%0*ld", width, value);
            text.clear();
            collect::AppendDecimal(text, value, width, '0');
            EXPECT_EQ(text, expected) << value << " zero-padded width " << width;
        }
    }
    // The third text fills the 12 columns exactly and the last is longer. Like %12s, the function
    // must not cut it, so shortening a name to 12 characters is up to the caller.
    for (const char* field : {"", "A.ZIP", "ABCDEFGHIJKL", "LONGER THAN TWELVE"}) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%12s", field);
        std::string text;
        collect::AppendRightAligned(text, field, 12);
        EXPECT_EQ(text, expected) << field;
    }
}

TEST_F(OutputFileTest, ManySmallWritesMakeTheWholeText) {
    collect::OutputFile file;
    ASSERT_TRUE(file.Create("big.txt"));
    std::string expected;
    // Each round writes 7 bytes, five digits, a tab and the x, so 40000 rounds make 280000 bytes.
    // A separator follows round 0 and every 997th after it, 41 in all, which shifts the later
    // writes against any block boundary.
    for (int i = 0; i < 40000; ++i) {
        file.Printf("%05d\t", i);
        file.Write("x");
        if (i % 997 == 0) file.Separator('-');
        // The expected text is built in memory beside the file, so a lost, doubled or reordered
        // piece shows up in the comparison.
        expected += collect::Format("%05d\tx", i);
        if (i % 997 == 0) expected += std::string(collect::kSeparatorWidth, '-') + "\n";
    }
    // A text longer than the stack line still comes whole.
    const std::string longText(3000, 'L');
    file.Printf("%s\n", longText.c_str());
    expected += longText + "\n";
    // The name must not exist yet even though far more than one block has been written.
    EXPECT_FALSE(std::filesystem::exists(work / "big.txt")) << "nothing in place before the commit";
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(kivtest::ReadText(work / "big.txt"), expected);
}

// A write that fails (here: beyond the process's file size limit) fails the
// commit, and the file that was there stays as it was, with no temporary left.
TEST_F(OutputFileTest, AFailedWriteLeavesTheOldFile) {
    kivtest::WriteText(work / "out.txt", "the file of yesterday\n");
    // The size limit holds for a whole process and a lowered one would hamper the later tests, so
    // a child process takes it on and reports through its exit status.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write beyond the limit returns an error instead of killing the
        // child. The limit is 100000 bytes and the loop below writes 20000 times 10, which is
        // 200000, so the failure comes about halfway.
        const rlimit limit{100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        collect::OutputFile file;
        // Status 2 tells a failed Create apart from a wrong Commit, which gives 1. The child
        // leaves with _exit so that it does not run the test program's own exit handlers.
        if (!file.Create("out.txt")) ::_exit(2);
        // Write gives no result that is looked at here; the error has to be kept until Commit.
        for (int i = 0; i < 20000; ++i) file.Write("0123456789");
        ::_exit(file.Commit() || file.Error().empty() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False if a signal ended the child, for instance if SIGXFSZ were not ignored.
    ASSERT_TRUE(WIFEXITED(status));
    // The child returns 0 only if Commit failed and Error has a text.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the commit reports the failed write";
    EXPECT_EQ(kivtest::ReadText(work / "out.txt"), "the file of yesterday\n");
    // An empty directory iterator is the end, so the distance is the number of entries in `work`:
    // the old file and nothing else.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work), {}), 1)
        << "no temporary file is left";
}

// ---- Conference messages -------------------------------------------------

using ConferenceTest = CollectionTest;

// Fills the list, turns ids into list positions and writes to memory. Write takes positions, not
// ids, and IndexOf gives -1 for an id that is not listed, so callers pass only ids of conferences
// with subjects. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value.
std::string Conferences(TestClient& client, collect::Progress& quiet,
                        const std::vector<int32_t>& ids) {
    collect::ConferenceCollection collection;
    EXPECT_TRUE(collection.Fill(client, quiet));
    std::vector<int> indexes;
    for (int32_t id : ids) indexes.push_back(collection.IndexOf(id));
    collect::StringOut out;
    EXPECT_TRUE(collection.Write(client, indexes, out));
    return out.Text();
}

TEST_F(ConferenceTest, ConferencesWithoutSubjectsAreNotListed) {
    collect::ConferenceCollection collection;
    ASSERT_TRUE(collection.Fill(client, quiet));
    std::vector<std::string> conferences;
    for (const auto& conference : collection.Conferences())
        conferences.push_back(conference.Text());
    // Ids are padded with zeros to four digits, and longer ones are kept whole: 12345 takes five.
    EXPECT_EQ(conferences, (std::vector<std::string>{"0001 Main board", "0003 Files", "0004 Chains",
                                                     "12345 Big numbers"}));
    EXPECT_EQ(collection.VisibleCount(), 4u);
    // Conference 2 has no subjects, and -1 is the answer for an id that is not in the list.
    EXPECT_EQ(collection.IndexOf(2), -1);
    std::vector<std::string> subjects;
    for (const auto& subject : collection.Subjects()) subjects.push_back(subject.Text());
    // A subject's text starts with its own id, followed by the id of its conference: subject 6
    // belongs to conference 3.
    EXPECT_EQ(subjects,
              (std::vector<std::string>{"0001 0001 Welcome", "0002 0001 Rules", "0006 0003 Uploads",
                                        "0007 0004 Broken chain", "23456 12345 Five digits"}));
    EXPECT_TRUE(client.errors.empty());
}

TEST_F(ConferenceTest, OneSubjectWithTwoMessagesGivesTheFileOfTheExample) {
    // The user's name is followed by the short name in brackets; All and Unknown stand without
    // one. A blank line follows each message.
    EXPECT_EQ(Conferences(client, quiet, {3}), Line('=') + "Conference: Files\n" + Line('-') +
                                                   "Subject: Uploads\n" +
                                                   "From:\t piet van der berg [dutch]\n"
                                                   "To:\t All\n"
                                                   "New files are up.\n\n"
                                                   "From:\t Unknown\n"
                                                   "To:\t DIVU-LENA \xC5KESSON [divu]\n"
                                                   "Thanks!\n\n");
}

// The order comes from each message's link to the next, not from ids: the first subject is written
// as 7, 9, 8. A subject without messages, like Rules, still gets its heading.
TEST_F(ConferenceTest, MessagesFollowTheirChain) {
    // Welcome: 7 (next 9), 8 (next -1), 9 (next 8). Broken chain: 20 names
    // 22, 22 names 20, which is gone by then, so the last one left (23)
    // follows, and 21 ends it.
    EXPECT_EQ(Conferences(client, quiet, {1}),
              Line('=') + "Conference: Main board\n" + Line('-') + "Subject: Welcome\n" +
                  "From:\t \xD6STEN LIND\xC9N [osten]\nTo:\t All\nHello all\n\n"
                  "From:\t DIVU-LENA \xC5KESSON [divu]\nTo:\t \xD6STEN LIND\xC9N [osten]\n"
                  "Hej \xD6sten\n\n\n"
                  "From:\t Unknown\nTo:\t Dova Daru [dova]\nWho am I?\n\n" +
                  Line('-') + "Subject: Rules\n");
    const std::string chain = Conferences(client, quiet, {4});
    // The newlines around each word make it match only as a complete message text.
    const size_t one = chain.find("\none\n\n"), three = chain.find("\nthree\n\n"),
                 four = chain.find("\nfour\n\n"), two = chain.find("\ntwo\n\n");
    // A text that is not found has the largest possible position, so the comparisons below would
    // catch a missing one, three or four, but not a missing two. Hence this check of its own.
    ASSERT_NE(two, std::string::npos) << chain;
    // In ids the expected order is 20, 22, 23, 21.
    EXPECT_LT(one, three);
    EXPECT_LT(three, four);
    EXPECT_LT(four, two);
}

TEST_F(ConferenceTest, IdsOfFiveDigitsKeepTheirNames) {
    // Conference, subject and user ids all exceed four digits here, so code that reads a fixed
    // four would look up the wrong names.
    EXPECT_EQ(Conferences(client, quiet, {12345}),
              Line('=') + "Conference: Big numbers\n" + Line('-') + "Subject: Five digits\n" +
                  "From:\t Kilo User [kilo]\nTo:\t Myria User [myria]\nbig ids\n\n");
}

TEST_F(ConferenceTest, SelectionOrderIsKeptAndNothingSelectedWritesNothing) {
    // With nothing selected there is not even a separator line.
    EXPECT_EQ(Conferences(client, quiet, {}), "");
    // Conference 4 is asked for before 3, against the order of the list, and must come first in
    // the text.
    const std::string both = Conferences(client, quiet, {4, 3});
    EXPECT_LT(both.find("Conference: Chains"), both.find("Conference: Files"));
}

TEST_F(ConferenceTest, GrailGoneWhileSavingLeavesTheOldFile) {
    collect::ConferenceCollection collection;
    ASSERT_TRUE(collection.Fill(client, quiet));
    const std::filesystem::path target = work / "old.kvt";
    kivtest::WriteText(target, "the file of yesterday\n");
    // The list has been read by now, so the failure falls into the collection of the messages,
    // after the selection was made.
    server.Kill();
    collect::OutputFile file;
    // The 0 is a position in the list, here Main board, whose subjects have messages to ask for.
    EXPECT_EQ(collection.Collect(client, {0}, "old.kvt", quiet, file), CollectResult::NoAnswer);
    EXPECT_EQ(kivtest::ReadText(target), "the file of yesterday\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work), {}), 1)
        << "no temporary file is left";
}

TEST_F(ConferenceTest, OutputThatCannotBeMadeIsReported) {
    collect::ConferenceCollection collection;
    ASSERT_TRUE(collection.Fill(client, quiet));
    struct Case {
        const char* path;
        CollectResult result;
    };
    // An existing directory serves two cases: as a target it cannot be replaced by a file, and as
    // a parent it can hold one.
    std::filesystem::create_directories(work / "sub");
    // The last path uses a backslash, which has to act as a separator: the file ends up in `sub`
    // and not under a name with a backslash in it.
    const Case cases[] = {
        {"", CollectResult::NoFileName},
        {"missing/dir/out.kvt", CollectResult::CannotCreate},
        {"sub", CollectResult::CannotCreate},
        {"sub\\out.kvt", CollectResult::Written},
    };
    for (const Case& c : cases) {
        collect::OutputFile file;
        // Position 1 is conference 3, Files, since the list starts with Main board. Each case gets
        // an OutputFile of its own, so no state of a failed one is carried over.
        EXPECT_EQ(collection.Collect(client, {1}, c.path, quiet, file), c.result) << c.path;
    }
    EXPECT_NE(kivtest::ReadText(work / "sub" / "out.kvt").find("Conference: Files"),
              std::string::npos);
    // A file the user may not write stays as it is (root may write any).
    if (::geteuid() != 0) {
        kivtest::WriteText(work / "locked.kvt", "locked\n");
        // The directory stays writable, and there a rename could replace even a read-only file.
        // The refusal therefore has to come from looking at the file's own permissions.
        std::filesystem::permissions(work / "locked.kvt", std::filesystem::perms::owner_read);
        collect::OutputFile file;
        EXPECT_EQ(collection.Collect(client, {1}, "locked.kvt", quiet, file),
                  CollectResult::CannotCreate);
        EXPECT_EQ(kivtest::ReadText(work / "locked.kvt"), "locked\n");
    }
}

// ---- File lists -----------------------------------------------------------

using FileListTest = CollectionTest;

// The start of every list with the default date settings. Its date and time come from the fixed
// clock, and tests with other settings cut the text off at 12-22-26 and add their own form.
const std::string kHeading = std::string("Kiv Collect\n") + collect::kFileListNotice[0] + "\n" +
                             collect::kFileListNotice[1] + "\n" + collect::kFileListNotice[2] +
                             "\n12-22-26 10:30 AM\n" + Line('=') + "\n";

// The local path line appears only when a path is passed; a null pointer leaves it out.
std::string LibraryHeading(const std::string& title, const char* localPath = nullptr) {
    std::string heading = Line('=') + "\nConference/Library: " + title + "\n";
    if (localPath != nullptr) heading += std::string("Local path: ") + localPath + "\n";
    return heading + Line('=') + "\n";
}

// The closing block of a list. It sums all libraries, while each library that has lines gets its
// own indented total before it.
std::string Totals(long files, long bytes) {
    return Line('=') + "\nTotals:\n" + std::to_string(files) + " files in " +
           std::to_string(bytes) + " bytes.\n\n" + Line('=') + "\n";
}

// Runs GenerateFileList and reads the result back from disk. It keeps a reference to the client,
// which must outlive it, and always writes to list.kvt, so each call replaces the previous list.
class FileList {
  public:
    FileList(TestClient& client, const std::filesystem::path& work)
        : client_(client), work_(work) {}
    // The file of the libraries with the options, or what went wrong.
    std::string Generate(const std::vector<int32_t>& libraries,
                         const collect::FileListOptions& options) {
        collect::Progress quiet;
        collect::OutputFile file;
        // Cleared first, so that a path left from an earlier call cannot be taken for one shown by
        // this call.
        shown.clear();
        const CollectResult result =
            collect::GenerateFileList(client_, "list.kvt", options, libraries, quiet, file,
                                      [this](const std::string& path) { shown = path; });
        // A failure comes back as text such as "result " and the number, so a test compares it in
        // the same way as a list, and a list test that fails shows the result code.
        if (result != CollectResult::Written) return "result " + std::to_string(int(result));
        return kivtest::ReadText(work_ / "list.kvt");
    }
    // The path handed to the callback, or empty when the callback was not called.
    std::string shown;

  private:
    TestClient& client_;
    std::filesystem::path work_;
};

collect::FileListOptions Options(uint8_t flags, const char* missing = "") {
    collect::FileListOptions options;
    options.flags = flags;
    // snprintf cuts a longer text to the size of the field and always ends it with a zero byte.
    std::snprintf(options.missingDescription, sizeof options.missingDescription, "%s", missing);
    return options;
}

TEST_F(FileListTest, NoLibraryGivesTheHeadingAndZeroTotals) {
    FileList list(client, work);
    // A list without libraries is still a complete file, with both headings and totals of zero.
    EXPECT_EQ(list.Generate({}, Options(collect::kShowDescription)), kHeading + Totals(0, 0));
    EXPECT_EQ(list.shown, (work / "list.kvt").string());
}

TEST_F(FileListTest, LinesShowWhatTheOptionsAsk) {
    using namespace collect;
    // `lines` holds only the rows; the headings and totals are the same in all cases and are added
    // in the loop.
    struct Case {
        uint8_t flags;
        const char* missing;
        const char* lines;
    };
    // Columns are aligned to the right: names in 12 places, sizes in 8, dates in 10, so 6-01-95
    // gets three blanks and 12-30-96 two. Downloads take 4, and a negative count is written as it
    // is.
    const Case cases[] = {
        // Three question marks at the start mean no description; two do not.
        {kShowDescription, "(none)",
         "    ZERO.TXT\t    1000\t   6-01-95\t(none)\n"
         "    LATE.ZIP\t    2000\t  12-30-96\t(none)\n"
         "     FEB.ZIP\t    3000\t   2-14-96\t?? two marks\n"},
        {kShowDescription, "",
         "    ZERO.TXT\t    1000\t   6-01-95\t\n"
         "    LATE.ZIP\t    2000\t  12-30-96\t\n"
         "     FEB.ZIP\t    3000\t   2-14-96\t?? two marks\n"},
        // The sysop uploads as -1; names are cased.
        {kShowUploaders | kShowDownloads, "",
         "    ZERO.TXT\t    1000\t   6-01-95\t  -2\t0000 Sysop [Sysop]\n"
         "    LATE.ZIP\t    2000\t  12-30-96\t 300\t0003 Piet Van Der Berg [Dutch]\n"
         "     FEB.ZIP\t    3000\t   2-14-96\t   7\t0012 Dova Daru [Dova]\n"},
        {kShowNothing, "x",
         "    ZERO.TXT\t    1000\t   6-01-95\t\n"
         "    LATE.ZIP\t    2000\t  12-30-96\t\n"
         "     FEB.ZIP\t    3000\t   2-14-96\t\n"},
    };
    FileList list(client, work);
    for (const Case& c : cases) {
        // All three files are counted whatever columns are shown: 1000 + 2000 + 3000 = 6000.
        EXPECT_EQ(list.Generate({1}, Options(c.flags, c.missing)),
                  kHeading + LibraryHeading("Files/Uploads") + c.lines +
                      "\n\t3 files in 6000 bytes.\n\n" + Totals(3, 6000))
            << int(c.flags);
    }
    // The library heading with its path must begin exactly where the list's heading ends.
    EXPECT_EQ(list.Generate({1}, Options(kShowNothing | kShowLocalPath))
                  .find(LibraryHeading("Files/Uploads", "C:\\VURUD\\UPLOAD")),
              kHeading.size());
}

TEST_F(FileListTest, EmptyLibrariesOnlyWithTheirOption) {
    FileList list(client, work);
    const std::string uploads = LibraryHeading("Files/Uploads") +
                                "    ZERO.TXT\t    1000\t   6-01-95\t\n"
                                "    LATE.ZIP\t    2000\t  12-30-96\t\n"
                                "     FEB.ZIP\t    3000\t   2-14-96\t\n"
                                "\n\t3 files in 6000 bytes.\n\n";
    // Library 2 has no files and is asked for first. Without the option it leaves no trace, not
    // even a heading.
    EXPECT_EQ(list.Generate({2, 1}, Options(collect::kShowNothing)),
              kHeading + uploads + Totals(3, 6000));
    // With the option the empty library gets a heading but no line of its own totals, and the
    // final totals do not change.
    EXPECT_EQ(list.Generate({2, 1}, Options(collect::kShowNothing | collect::kIncludeEmpty)),
              kHeading + LibraryHeading("Files/Archive") + uploads + Totals(3, 6000));
}

TEST_F(FileListTest, DateRangeInTheOrderOfTheSettings) {
    // iDate=2 puts the year first. The two range texts below have to be in that same order to be
    // understood.
    WriteWinIni("[intl]\niDate=2\n");
    collect::FileListOptions options = Options(collect::kShowNothing);
    // The range from 15 January to 10 February keeps three of the four files, 100 + 200 + 400 =
    // 700 bytes. FEB11.ZIP with 300 bytes lies one day past the end.
    std::snprintf(options.fromDate, sizeof options.fromDate, "96-01-15");
    std::snprintf(options.toDate, sizeof options.toDate, "96-02-10");
    FileList list(client, work);
    // The 20-character name shows its first 12 characters.
    EXPECT_EQ(list.Generate({3}, options), kHeading.substr(0, kHeading.find("12-22-26")) +
                                               "26-12-22 10:30 AM\n" + Line('=') + "\n" +
                                               LibraryHeading("Main board/Dates") +
                                               "   JAN20.ZIP\t     100\t  96-01-20\t\n"
                                               "   FEB05.ZIP\t     200\t  96-02-05\t\n"
                                               "ABCDEFGHIJKL\t     400\t  96-01-25\t\n"
                                               "\n\t3 files in 700 bytes.\n\n" +
                                               Totals(3, 700));
}

// The list's dates follow the order and the separator of the settings, as
// the heading's date does.
TEST_F(FileListTest, DatesInTheOrderAndSeparatorOfTheSettings) {
    // `dates` holds the dates of ZERO.TXT, LATE.ZIP and FEB.ZIP in the order of the list, each
    // with the blanks that fill its 10 places.
    struct Case {
        const char* ini;
        const char* today;
        const char* dates[3];
    };
    // When the day or month comes first it has no leading zero, as in 1.06.95 and 6/01/95; the
    // later parts keep theirs, as in 95-06-01. The last case sets no separator and gets dashes.
    const Case cases[] = {
        {"[intl]\niDate=1\nsDate=.\n", "22.12.26", {"   1.06.95", "  30.12.96", "  14.02.96"}},
        {"[intl]\niDate=0\nsDate=/\n", "12/22/26", {"   6/01/95", "  12/30/96", "   2/14/96"}},
        {"[intl]\niDate=2\n", "26-12-22", {"  95-06-01", "  96-12-30", "  96-02-14"}},
    };
    for (const Case& c : cases) {
        // Rewritten in every round within one process, so the settings must be read anew for each
        // list and not kept from the first.
        WriteWinIni(c.ini);
        FileList list(client, work);
        EXPECT_EQ(list.Generate({1}, Options(collect::kShowNothing)),
                  kHeading.substr(0, kHeading.find("12-22-26")) + c.today + " 10:30 AM\n" +
                      Line('=') + "\n" + LibraryHeading("Files/Uploads") +
                      "    ZERO.TXT\t    1000\t" + c.dates[0] + "\t\n" +
                      "    LATE.ZIP\t    2000\t" + c.dates[1] + "\t\n" +
                      "     FEB.ZIP\t    3000\t" + c.dates[2] + "\t\n" +
                      "\n\t3 files in 6000 bytes.\n\n" + Totals(3, 6000))
            << c.ini;
    }
}

TEST_F(FileListTest, DateTextsCountOnlyWithTheirDashes) {
    struct Case {
        const char* text;
        int order;
        collect::DateBound bound;
    };
    // Orders other than 1 and 2, such as 7 and -1, are read as month, day, year. Slashes or a
    // one-digit month break the fixed places of the dashes and give all zeros, while 96-01- has
    // both dashes and only lacks its day, which becomes 0.
    const Case cases[] = {
        {"96-01-15", 2, {96, 1, 15}},  {"01-15-96", 0, {96, 1, 15}},
        {"15-01-96", 1, {96, 1, 15}},  {"01-15-96", 7, {96, 1, 15}},
        {"01-15-96", -1, {96, 1, 15}}, {"96/01/15", 2, {0, 0, 0}},
        {"96-1-15", 2, {0, 0, 0}},     {"", 2, {0, 0, 0}},
        {"96-01-", 2, {96, 1, 0}},
    };
    for (const Case& c : cases) {
        const collect::DateBound bound = collect::ParseDateText(c.text, c.order);
        EXPECT_EQ(std::vector<int>({bound.year, bound.month, bound.day}),
                  std::vector<int>({c.bound.year, c.bound.month, c.bound.day}))
            << c.text << " " << c.order;
    }
    // An upper bound without a day must not exclude anything. It turns into month 13 and day 32 of
    // a far year, which lies after every real date.
    const collect::DateBound open = collect::UpperBound({96, 1, 0});
    EXPECT_EQ(std::vector<int>({open.year, open.month, open.day}),
              std::vector<int>({32765, 13, 32}));
}

TEST_F(FileListTest, OneUploaderOnly) {
    // The id counts only together with the kOneUploader flag; both have to be set.
    collect::FileListOptions options = Options(collect::kShowNothing | collect::kOneUploader);
    options.uploaderId = 12;
    FileList list(client, work);
    // Totals cover only the rows that are shown: one file of 3000 from the first library and 100 +
    // 300 from the second give 3 files in 3400 bytes.
    EXPECT_EQ(list.Generate({1, 3}, options), kHeading + LibraryHeading("Files/Uploads") +
                                                  "     FEB.ZIP\t    3000\t   2-14-96\t\n" +
                                                  "\n\t1 files in 3000 bytes.\n\n" +
                                                  LibraryHeading("Main board/Dates") +
                                                  "   JAN20.ZIP\t     100\t   1-20-96\t\n"
                                                  "   FEB11.ZIP\t     300\t   2-11-96\t\n"
                                                  "\n\t2 files in 400 bytes.\n\n" +
                                                  Totals(3, 3400));
}

TEST_F(FileListTest, UnknownLibraryStopsTheList) {
    // An earlier list is put in place so that the test can tell a dropped list from an overwritten
    // one.
    kivtest::WriteText(work / "list.kvt", "kept\n");
    FileList list(client, work);
    // Library 1 is answered before 99 is refused, yet its rows must not reach the file: a list is
    // written whole or not at all.
    EXPECT_EQ(list.Generate({1, 99}, Options(collect::kShowNothing)),
              "result " + std::to_string(int(CollectResult::NoAnswer)));
    // The callback that shows the list is not called after a failure.
    EXPECT_EQ(list.shown, "");
    EXPECT_EQ(kivtest::ReadText(work / "list.kvt"), "kept\n");
    EXPECT_EQ(client.errors, std::vector<int>{4}) << "Grail has no library 99";
}

class TwoPartTest : public FileListTest {
  protected:
    void SetUp() override {
        // Set before the base SetUp, which starts the server with these arguments. Set afterwards
        // they would have no effect.
        serverArguments = {"--part-rows", "2"};
        FileListTest::SetUp();
    }
};

// Library 3 has four files and the server sends two rows at a time, so the second part must
// continue the first: no new heading, and one sum over both parts.
TEST_F(TwoPartTest, LibraryInTwoPartsHasOneHeadingAndOneTotal) {
    FileList list(client, work);
    EXPECT_EQ(list.Generate({3}, Options(collect::kShowNothing)),
              kHeading + LibraryHeading("Main board/Dates") +
                  "   JAN20.ZIP\t     100\t   1-20-96\t\n"
                  "   FEB05.ZIP\t     200\t   2-05-96\t\n"
                  "   FEB11.ZIP\t     300\t   2-11-96\t\n"
                  "ABCDEFGHIJKL\t     400\t   1-25-96\t\n"
                  "\n\t4 files in 1000 bytes.\n\n" +
                  Totals(4, 1000));
    // The server's log holds exactly one acknowledgement for the two parts.
    EXPECT_EQ(kivtest::CountLines(server.Output(0), "ack: FILE"), 1) << server.Output(0);
}

TEST_F(FileListTest, LibrariesAndUsersOfTheDialog) {
    collect::LibraryList libraries;
    ASSERT_TRUE(libraries.Fill(client, quiet));
    std::vector<std::string> visible, working;
    // The same libraries are read in two forms, the text for the user and the one with fields
    // divided by bars that the program works with.
    for (const auto& library : libraries.Libraries()) {
        visible.push_back(library.VisibleText());
        working.push_back(library.Text());
    }
    // The text ends in a blank when the library is not writable, and the comparison includes it.
    EXPECT_EQ(visible,
              (std::vector<std::string>{"Main board / Dates ", "Files / Uploads (Writable)",
                                        "Files / Archive "}));
    // The fields are library id, writable flag, name, local path and conference id: Uploads is
    // library 1, writable, in conference 3.
    EXPECT_EQ(working, (std::vector<std::string>{"0003|0|Dates|D:\\DATES|0001",
                                                 "0001|1|Uploads|C:\\VURUD\\UPLOAD|0003",
                                                 "0002|0|Archive|C:\\VURUD\\ARCHIVE|0003"}));
    std::vector<std::string> users;
    ASSERT_TRUE(collect::ReadUserList(client, users));
    // Negative ids are listed here too, with the sign counted in the four places: -5 becomes -005.
    EXPECT_EQ(users, (std::vector<std::string>{
                         "-005 Board Robot", "0001 \xD6sten Lind\xE9n", "0002 Divu-Lena \xC5kesson",
                         "0003 Piet Van Der Berg", "0006 \xC6sa H\xF8jgaard", "0012 Dova Daru",
                         "1000 Kilo User", "10000 Myria User"}));
    // The id is recovered from the front of such a text; its leading zeros do not make it octal.
    EXPECT_EQ(collect::LeadingNumber("0012 Dova Daru"), 12);
}

// ---- Private mail ------------------------------------------------------------

using MailTest = CollectionTest;

// Write is called without a MailCollection object, so no user list has to be filled first.
std::string Mail(TestClient& client, int32_t user, collect::MailMode mode) {
    collect::StringOut out;
    EXPECT_TRUE(collect::MailCollection::Write(client, user, mode, out));
    return out.Text();
}

TEST_F(MailTest, UsersAreThoseWhoSentOrReceivedMail) {
    collect::MailCollection mail;
    ASSERT_TRUE(mail.FillUsers(client, quiet));
    // 3 only ever sent mail; -5 is left out; 1000 is there beside 10000.
    EXPECT_EQ(mail.Users(),
              (std::vector<std::string>{"0002 Divu-Lena \xC5kesson", "0001 \xD6sten Lind\xE9n",
                                        "0012 Dova Daru", "0003 Piet Van Der Berg",
                                        "10000 Myria User", "1000 Kilo User"}));
}

TEST_F(MailTest, ModesTakeTheMailToOrFromTheUser) {
    // A double line opens the text and closes every mail. The mail sent 970102 comes before that
    // of 960401.
    EXPECT_EQ(Mail(client, 1, collect::MailMode::To), Line('=') +
                                                          "From:\t\tDova Daru [Dova]\n"
                                                          "To:\t  \t\xD6sten Lind\xE9n [Osten]\n"
                                                          "Date sent: 970102\n"
                                                          "Date recieved: 970103\n"
                                                          "Subject: Files\n" +
                                                          Line('-') + "Thanks.\n" + Line('=') +
                                                          "From:\t\tPiet Van Der Berg [Dutch]\n"
                                                          "To:\t  \t\xD6sten Lind\xE9n [Osten]\n"
                                                          "Date sent: 960401\n"
                                                          "Date recieved: 960402\n"
                                                          "Subject: Hello\n" +
                                                          Line('-') + "Hi there\n" + Line('='));
    // The same user in the other mode gives only what he sent, so Meeting is here and the two
    // mails above are not.
    EXPECT_EQ(Mail(client, 1, collect::MailMode::From), Line('=') +
                                                            "From:\t\t\xD6sten Lind\xE9n [Osten]\n"
                                                            "To:\t  \tDivu-Lena \xC5kesson [Divu]\n"
                                                            "Date sent: 960312\n"
                                                            "Date recieved: 960313\n"
                                                            "Subject: Meeting\n" +
                                                            Line('-') + "Friday?\n" + Line('='));
    // Without any mail only the opening line remains.
    EXPECT_EQ(Mail(client, 12, collect::MailMode::To), Line('='));
    // Having no mail is an ordinary answer and must not be reported as a refusal.
    EXPECT_TRUE(client.errors.empty());
}

TEST_F(MailTest, FileIsWrittenOnlyWhenComplete) {
    collect::OutputFile file;
    EXPECT_EQ(collect::MailCollection::Collect(client, 3, collect::MailMode::From, "mail.kvt",
                                               quiet, file),
              CollectResult::Written);
    // The file object gives the full path, although the collection was started with a bare name.
    EXPECT_EQ(file.Path(), work / "mail.kvt");
    EXPECT_NE(kivtest::ReadText(work / "mail.kvt").find("Subject: Hello\n"), std::string::npos);

    // The second collection goes to the same name with Grail gone, so it has an existing file to
    // spare.
    server.Kill();
    collect::OutputFile again;
    EXPECT_EQ(collect::MailCollection::Collect(client, 1, collect::MailMode::To, "mail.kvt", quiet,
                                               again),
              CollectResult::NoAnswer);
    EXPECT_NE(kivtest::ReadText(work / "mail.kvt").find("Subject: Hello\n"), std::string::npos);
}

}  // namespace
