// kivscr: the text form builds the bytes it says, and a dump of any file
// builds back to the same file.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "testing/screen_board.h"
#include "tools/kivscr/screen_text.h"

namespace {

using kivtest::ProgramResult;
using kivtest::RunProgram;

// Drives the kivscr program on files in the temporary work directory: Build turns a text source
// into a binary screen file, and Dump prints a binary file as text on standard output, which a
// test can feed to Build again. The random round trip calls the library functions behind the
// program directly instead. Together the tests pin the byte layout, the lossless way back from a
// dump, and the error messages with their exit codes.
class Kivscr : public kivtest::TempWindirTest {
  protected:
    // Each call overwrites source.txt, while the output name can be chosen so that two built files
    // can stand side by side for comparison.
    ProgramResult Build(const std::string& source, const std::string& output = "out.scr") {
        kivtest::WriteText(work / "source.txt", source);
        return RunProgram(kivtest::BinProgram("kivscr"), {"build", (work / "source.txt").string(),
                                                          "-o", (work / output).string()});
    }
    ProgramResult Dump(const std::string& file) {
        return RunProgram(kivtest::BinProgram("kivscr"), {"dump", (work / file).string()});
    }
};

// A screen in text form: its first line that is neither blank nor a comment
// is the screen line.
bool IsScreenText(const std::string& source) {
    for (const std::string& line : kivtest::Lines(source)) {
        // The carriage return is in the set so that an empty line with a CR LF ending still counts
        // as blank.
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        // The blank after the word is part of the match, so a line starting with "screens" does
        // not count. A line shorter than seven characters simply compares unequal.
        return line.compare(start, 7, "screen ") == 0;
    }
    return false;
}

// Takes ints because values such as 0xFF would be a narrowing error in a list of signed chars.
// Zero bytes are kept, unlike in a string made from a plain literal.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out += static_cast<char>(b);
    return out;
}

TEST_F(Kivscr, ExampleBuildsTheBytesItDescribes) {
    ASSERT_EQ(Build(kivtest::ReadFixture("kivscr/example.txt")).exitStatus, 0);
    const std::string screen = kivtest::ReadText(work / "out.scr");
    ASSERT_FALSE(screen.empty());
    // The file opens with the lead byte of the screen line. Records follow, each a count byte and
    // then that many bytes, the first of which is the type.
    EXPECT_EQ(screen[0], 1);
    // The line record of the example: (10, 20) to (30, 40), colour 12, width 2.
    EXPECT_NE(screen.find(
                  Bytes({0x0B, 0x01, 0x0C, 0x02, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00, 0x28, 0x00})),
              std::string::npos);
    // The display-library record for MAIN: count 31.
    EXPECT_NE(screen.find(std::string("\x1f\x3b"
                                      "KIVPROST.DLL") +
                          '\0' + "Kiv Pro 1.0 MAIN" + '\0'),
              std::string::npos);
    // A text with escapes and a tail after its NUL.
    EXPECT_NE(screen.find(std::string("K\xf6ln \"quoted\" caf\xe9") + '\0' + "\x00\x41"),
              std::string::npos);
    // The last record is cut short: count 9, two bytes.
    EXPECT_EQ(screen.substr(screen.size() - 3), Bytes({9, 8, 0}));
}

TEST_F(Kivscr, NamedFieldsLayOutTheirRecords) {
    ASSERT_EQ(Build("screen 0\n"
                    "text font=1,2,14,3 colour=7 centre right rect=-1,2,300,4 \"\xc3\xa4\"\n"
                    "button tag=9 action=3 \"KIVPRO.DLL\" \"M UL=1 TC=1\" tail=ff\n"
                    "box rect=1,2,3,4\n"
                    "pie pattern=2 bg=15\n")
                  .exitStatus,
              0);
    // In the text record 16 counts the type, 4 font bytes, the colour byte, 8 bytes of rectangle,
    // one character and its NUL. Coordinates are 16 bits, low byte first: -1 is FF FF and 300 is
    // 2C 01. The UTF-8 pair in the source becomes the single byte E4. Colour 7 sits in the low
    // half of 0x37, and the pie's bg=15 in the high half of 0xF0. Fields left out, such as the
    // pie's rectangle, are written as zeros.
    EXPECT_EQ(kivtest::ReadText(work / "out.scr"),
              Bytes({0, 16, 8, 1, 2, 14, 3, 0x37, 0xFF, 0xFF, 2, 0, 0x2C, 0x01, 4, 0, 0xE4, 0}) +
                  Bytes({27, 53, 9, 3}) + "KIVPRO.DLL" + '\0' + "M UL=1 TC=1" + '\0' + "\xff" +
                  Bytes({13, 6, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0}) +
                  Bytes({21, 11, 0, 0, 0x42, 0xF0}) + std::string(16, '\0'));
}

TEST_F(Kivscr, DumpThenBuildGivesBackAnyFile) {
    // Random files of every record type, zero counts, odd bits and cut ends.
    std::mt19937 random(20261222);
    // The seed above is fixed, so a failing round comes up again on the next run.
    const int types[] = {1, 3, 6, 8, 11, 22, 53, 59, 99};
    for (int round = 0; round < 400; ++round) {
        std::string screen(1, static_cast<char>(random() % 256));
        const int records = static_cast<int>(random() % 8);
        for (int r = 0; r < records; ++r) {
            if (random() % 10 == 0) {
                // A zero count stands alone, without even a type byte, and has to survive the
                // round trip as well.
                screen += '\0';
                continue;
            }
            const int count = static_cast<int>(1 + random() % 40);
            screen += static_cast<char>(count);
            screen += static_cast<char>(types[random() % std::size(types)]);
            // Starts at 1 because the type byte is already part of the count; a count of 1 is a
            // record with nothing but its type.
            for (int i = 1; i < count; ++i) {
                // Mostly small values and NULs, so the named forms get a chance.
                int choice = static_cast<int>(random() % 4);
                screen += static_cast<char>(choice == 0   ? 0
                                            : choice == 1 ? random() % 16
                                                          : random() % 256);
            }
        }
        // About a third of the files are cut at a random length from 0 to the full size, so the
        // end may fall inside a record or leave no lead byte at all. The + 1 makes the full length
        // possible.
        if (random() % 3 == 0) screen.resize(random() % (screen.size() + 1));
        const std::string text = kivscr::DumpScreen(screen);
        kivscr::BuildResult built = kivscr::BuildScreen(text);
        ASSERT_TRUE(built.ok) << built.line << ": " << built.error << "\n" << text;
        ASSERT_EQ(built.screen, screen) << text;
    }
}

TEST_F(Kivscr, EveryTestTemplateRoundTripsThroughThePrograms) {
    int templates = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(KIV_TEST_DATA))) {
        if (entry.path().extension() != ".txt") continue;
        const std::string source = kivtest::ReadText(entry.path());
        // The test data also holds .txt files that are not screen sources; building those would
        // fail.
        if (!IsScreenText(source)) continue;
        ++templates;
        ASSERT_EQ(Build(source, "a.scr").exitStatus, 0) << entry.path();
        ProgramResult dump = Dump("a.scr");
        ASSERT_EQ(dump.exitStatus, 0);
        ASSERT_EQ(Build(dump.out, "b.scr").exitStatus, 0) << dump.out;
        // Compares the binaries, not the texts: comments and spacing of the source have no place
        // in the screen file, so a dump cannot give them back.
        EXPECT_EQ(kivtest::ReadText(work / "a.scr"), kivtest::ReadText(work / "b.scr"))
            << entry.path();
    }
    // Guards against a wrong or empty data directory, where the loop would check nothing and still
    // pass.
    EXPECT_GE(templates, 10);
}

TEST_F(Kivscr, BadSourcesAreReportedWithTheirLine) {
    struct Case {
        const char* source;
        const char* message;
    };
    // The expected texts start at the line number, as the rest of the message varies. Some cases
    // sit right at a limit: "truncated 2 01 02" supplies as many bytes as its count and so is not
    // cut short, and the library name has 13 characters, one more than KIVPROST.DLL in the
    // example. The item after a truncated record is reported at its own line, 3, not at the
    // record's.
    const Case cases[] = {
        {"text \"x\"\n", ":1: the first line must be 'screen LEAD'"},
        {"screen 1\nscreen 2\n", ":2: the screen line comes once"},
        {"screen 300\n", ":1: the leading byte must be a number from 0 to 255"},
        {"screen 1\nline colour=16\n", ":2: colour must be a number from 0 to 15"},
        {"screen 1\nline from=1\n", ":2: from needs 2 numbers"},
        {"screen 1\ntext \"unterminated\n", ":2: unterminated string"},
        {"screen 1\ntext \"bad \\q escape\"\n", ":2: bad escape"},
        {"screen 1\ntext \"a\" \"b\"\n", ":2: a text record takes exactly one string"},
        {"screen 1\nwidget 3\n", ":2: unknown item 'widget'"},
        {"screen 1\nbox colour=3\n", ":2: unknown field 'colour'"},
        {"screen 1\nrecord 3 0g\n", ":2: expected hex bytes"},
        {"screen 1\ntruncated 2 01 02\n", ":2: a truncated record has fewer bytes"},
        {"screen 1\ntruncated 5 01\nempty\n", ":3: nothing may follow a truncated record"},
        {"screen 1\nlibrary \"THIRTEENCHARS\"\n", ":2: a library record starts with a name"},
    };
    for (const Case& c : cases) {
        ProgramResult run = Build(c.source);
        EXPECT_EQ(run.exitStatus, 1) << c.source;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.source << " -> " << run.err;
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(run.err.rfind("kivscr: ", 0), 0u) << run.err;
    }
    // The text record spends 14 bytes on type, font, colour and rectangle and one on the NUL. With
    // 241 characters that makes 256, one too many for the count byte; 240 would just fit.
    std::string tooLong = "screen 1\ntext \"" + std::string(241, 'x') + "\"\n";
    EXPECT_NE(Build(tooLong).err.find(":2: a record holds at most 255 bytes"), std::string::npos);
    // A failed build leaves no output behind.
    EXPECT_FALSE(std::filesystem::exists(work / "out.scr"));
}

TEST_F(Kivscr, UsageAndMissingFiles) {
    EXPECT_EQ(RunProgram(kivtest::BinProgram("kivscr"), {}).exitStatus, 2);
    // A build without -o is a usage error and exits with 2, whereas a well-formed command that
    // fails on its file, as below, exits with 1.
    EXPECT_EQ(RunProgram(kivtest::BinProgram("kivscr"), {"build", "x"}).exitStatus, 2);
    ProgramResult run =
        RunProgram(kivtest::BinProgram("kivscr"), {"dump", (work / "none.scr").string()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("kivscr: cannot read"), std::string::npos);
}

}  // namespace
