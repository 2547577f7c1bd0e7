// Screen generation against its floor.
//
// The benchmark builds a board in a temporary directory: a statistics file with
// six lists of 1,000 entries, a user list of 5,000 users, and a template of 200
// records with 60 value macros, 6 lists and 4 graphs; and a large board of the
// same shape with 1,000,000 entries in all (six lists of 125,000, 250,000
// users). The plug-in kivpro.so is loaded as kivhost loads it and driven
// in-process through alchemw's host side, so the figures are those of the
// screen, not of starting a program.
//
// The floor does what no implementation can avoid: it reads the template once,
// reads each statistics file once from its start to its end, looking at every
// byte once, and writes the generated screen's bytes once, all with plain read
// and write. A run of the plug-in may keep what it read of a statistics file
// for the rest of the run, so one read of each file is what it needs.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/hosted_plugin.h"

namespace {

constexpr const char* kTemplateName = "BENCH.SCR";
constexpr const char* kParameters = "BENCH.SCR UL=40 TC=0";
constexpr const char* kStatsFile = "KIVPROIO.KVB";
constexpr const char* kUserFile = "KIVPROUL.KVB";
constexpr int kTemplateRecords = 200;
constexpr int kUserListPage = 40;
constexpr int kFileNumber = 7;

constexpr uint8_t kLineType = 1;
constexpr uint8_t kBoxType = 6;
constexpr uint8_t kTextType = 8;
constexpr uint8_t kButtonType = 53;
constexpr int kListLineHeight = 16;
constexpr int kListRows = 25;

// ---- The board ------------------------------------------------------------------

// A statistics file being written, with the line number of every section header.
class LineFile {
  public:
    void Line(const std::string& line) {
        text += line;
        text += '\n';
        ++lines;
        lineEnds.push_back(text.size());
    }
    void Header(const std::string& tag, const std::string& rest = {}) {
        headers.push_back({tag, lines});
        Line(tag + rest);
    }
    // Bytes from the start of the file up to the end of the `following` lines
    // behind the header of `tag`, or behind line 1 without a tag.
    size_t BytesThrough(const char* tag, int following) const {
        int line = 0;
        if (tag != nullptr) {
            for (const auto& [name, header] : headers) {
                if (name == tag) line = header;
            }
        }
        return lineEnds.at(static_cast<size_t>(line + following));
    }

    std::string text;
    int lines = 0;
    std::vector<std::pair<std::string, int>> headers;
    std::vector<size_t> lineEnds;
};

std::string Number(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

// The board's size: entries of each of the six lists, and users.
struct BoardSize {
    int listEntries;
    int users;
};

// The sizes by the benchmark's argument, the number of entries in all.
BoardSize SizeOf(int64_t entries) {
    if (entries >= 1000000) return {125000, 250000};
    return {1000, 5000};
}

LineFile MakeStatsFile(int listEntries) {
    LineFile file;
    file.Line("Kiv statistics");
    // The lists first, so the value sections lie behind them and every value
    // macro scans the whole file.
    file.Header("<todays callers>", " " + std::to_string(listEntries));
    for (int i = 0; i < listEntries; ++i) {
        const std::string time = Number(i / 60 % 24, 2) + ":" + Number(i % 60, 2);
        std::string login = time + " line " + Number(i % 8, 2);
        login.resize(15, ' ');
        file.Line(login + "Caller Person " + Number(i, 4) + "\tcaller" + Number(i, 4) +
                  "\tTrondheim\t" + (i % 10 == 9 ? "on line" : time) + "\t\t");
    }
    file.Header("<top callers>", " " + std::to_string(listEntries));
    for (int i = 0; i < listEntries; ++i) {
        file.Line(Number(i + 1, 5) + ". Top Caller " + Number(i, 4) + "\ttop" + Number(i, 4) +
                  "\tBergen\t" + std::to_string(5000 - i) + "\tHordaland");
    }
    for (const char* tag : {"<top dl>", "<top ul>"}) {
        file.Header(tag, " " + std::to_string(listEntries));
        for (int i = 0; i < listEntries; ++i) {
            file.Line(Number(i + 1, 5) + ". Transfer User " + Number(i, 4) + "\txfer" +
                      Number(i, 4) + "\tStavanger\t" + std::to_string(900000 - i * 37) +
                      "\tRogaland\t" + std::to_string(2000 - i));
        }
    }
    for (const char* tag : {"<topfiles total>", "<topufiles total>"}) {
        file.Header(tag, " " + std::to_string(listEntries));
        for (int i = 0; i < listEntries; ++i) {
            file.Line("FILE" + Number(i, 4) + ".ZIP\tA file of the board, number " +
                      std::to_string(i) + "\tuploader" + Number(i % 97, 2) + "\t" +
                      std::to_string(3000 - i));
        }
    }
    file.Header("<bbs grow>");
    for (int i = 0; i < 13; ++i) file.Line(std::to_string(40 + i * 7 % 23));
    file.Header("<calls total>");
    for (int i = 0; i < 24; ++i) file.Line(std::to_string(300 + i * 53 % 211));
    file.Header("<calls today>");
    for (int i = 0; i < 24; ++i) file.Line(std::to_string(i * 5 % 17));
    file.Header("<total calls>", " 123456");
    file.Header("<total files>", " 4321");
    file.Header("<total dls>", " 9876");
    return file;
}

LineFile MakeUserFile(int userCount) {
    LineFile file;
    file.Line(std::to_string(userCount));
    for (int i = 0; i < userCount; ++i) {
        file.Line(std::to_string(i + 1) + ",Lastname" + Number(i, 4) + ",First" + Number(i, 4) +
                  ",handle" + Number(i, 4) + ",Tromso,N,9000,1994-05-01");
    }
    return file;
}

// Records of the host's screen format: a count byte and that many bytes.
void PutWord(std::string& record, int value) {
    record += static_cast<char>(value & 0xFF);
    record += static_cast<char>((value >> 8) & 0xFF);
}

std::string Framed(std::string body) { return static_cast<char>(body.size()) + body; }

std::string TextRecord(int left, int top, int right, int bottom, int lineHeight,
                       const std::string& text) {
    std::string body(1, static_cast<char>(kTextType));
    body += '\x01';  // font
    body += '\x00';
    body += static_cast<char>(lineHeight);
    body += '\x00';
    body += '\x0F';  // colour
    PutWord(body, left);
    PutWord(body, top);
    PutWord(body, right);
    PutWord(body, bottom);
    body += text;
    body += '\0';
    return Framed(body);
}

std::string LineRecord(int x1, int y1, int x2, int y2) {
    std::string body(1, static_cast<char>(kLineType));
    body += '\x07';
    body += '\x01';
    PutWord(body, x1);
    PutWord(body, y1);
    PutWord(body, x2);
    PutWord(body, y2);
    return Framed(body);
}

std::string BoxRecord(int left, int top, int right, int bottom) {
    std::string body(1, static_cast<char>(kBoxType));
    body += "\x07\x01\x02\x03\x04";
    PutWord(body, left);
    PutWord(body, top);
    PutWord(body, right);
    PutWord(body, bottom);
    return Framed(body);
}

std::string ButtonRecord(int id, int action, const std::string& text) {
    std::string body(1, static_cast<char>(kButtonType));
    body += static_cast<char>(id);
    body += static_cast<char>(action);
    body += text;
    body += '\0';
    return Framed(body);
}

// One read of a statistics file from its start: the floor reads `bytes` bytes.
struct FloorRead {
    const char* file;
    size_t bytes;
};

struct Board {
    std::string templateBytes;
    std::vector<FloorRead> reads;  // in template order, one per file a macro opens
};

Board MakeBoard(const std::filesystem::path& dir, const BoardSize& size) {
    const int listEntries = size.listEntries;
    const LineFile stats = MakeStatsFile(size.listEntries);
    kivbench::WriteFile(dir / kStatsFile, stats.text);
    const LineFile users = MakeUserFile(size.users);
    kivbench::WriteFile(dir / kUserFile, users.text);

    Board board;
    std::string& screen = board.templateBytes;
    screen += '\x01';  // the leading byte of the screen format
    int records = 0;
    auto add = [&](const std::string& record) {
        screen += record;
        ++records;
    };

    // Value macros: twelve that read the statistics files, eight from the host
    // and the clock; three rounds make 60.
    struct Value {
        const char* macro;
        const char* file;  // nullptr: no file
        const char* tag;   // nullptr: line 1 of the user list
        int following;
    };
    const Value values[] = {
        {"BBS.TOTALCALLS", kStatsFile, "<total calls>", 0},
        {"BBS.TOTALFILES", kStatsFile, "<total files>", 0},
        {"BBS.TOTALDL", kStatsFile, "<total dls>", 0},
        {"TODAY.CALLS", kStatsFile, "<todays callers>", 0},
        {"BBS.TOTALUSERS", kUserFile, nullptr, 0},
        {"NEWUSERS.JAN", kStatsFile, "<bbs grow>", 13},
        {"NEWUSERS.JUN", kStatsFile, "<bbs grow>", 13},
        {"NEWUSERS.DEC", kStatsFile, "<bbs grow>", 13},
        {"NEWUSERS.NOW", kStatsFile, "<bbs grow>", 13},
        {"NEWUSERS.PREV", kStatsFile, "<bbs grow>", 13},
        {"NEWUSERS.MAX", kStatsFile, "<bbs grow>", 13},
        {"NEWUSERS.MAX.MONTH", kStatsFile, "<bbs grow>", 13},
        {"USER.CITY", nullptr, nullptr, 0},
        {"USER.HANDLE", nullptr, nullptr, 0},
        {"TODAY", nullptr, nullptr, 0},
        {"NOW", nullptr, nullptr, 0},
        {"TODAY.WEEKDAY", nullptr, nullptr, 0},
        {"USER.CALLS", nullptr, nullptr, 0},
        {"USER.BYTERATIO", nullptr, nullptr, 0},
        {"BBS.NAME", nullptr, nullptr, 0},
    };
    auto addRead = [&](const char* file, const char* tag, int following) {
        if (file == nullptr) return;
        const LineFile& lines = file == kUserFile ? users : stats;
        board.reads.push_back({file, lines.BytesThrough(tag, following)});
    };

    int y = 10;
    for (int round = 0; round < 3; ++round) {
        for (const Value& value : values) {
            add(TextRecord(10, y, 300, y + 12, 12,
                           std::string("The value: ^") + value.macro + "^ as of today"));
            addRead(value.file, value.tag, value.following);
            y += 14;
        }
    }

    // Six lists of 25 rows each: today's callers on their last page, the top
    // lists on their first, the user list on page 40.
    struct List {
        const char* macro;
        const char* file;
        const char* tag;
        int following;
    };
    const List lists[] = {
        {"TODAYCALLERS.NAME", kStatsFile, "<todays callers>", listEntries},
        {"TOPCALLERS.CALLS", kStatsFile, "<top callers>", kListRows},
        {"TOPDL.BYTES", kStatsFile, "<top dl>", kListRows},
        {"TOPUL.NAME", kStatsFile, "<top ul>", kListRows},
        {"TOPFILES.ALL.TITLE", kStatsFile, "<topfiles total>", kListRows},
        {"USERLIST.NAME", kUserFile, nullptr, kUserListPage * kListRows},
    };
    int x = 320;
    for (const List& list : lists) {
        add(TextRecord(x, 10, x + 100, 10 + kListRows * kListLineHeight, kListLineHeight,
                       std::string("^") + list.macro + "^"));
        addRead(list.file, list.tag, list.following);
        x += 110;
    }

    // Four graphs, with a few drawing settings before them.
    add(TextRecord(0, 0, 10, 10, 10, "^SHDEPTH=3^^HGRID=ON^^VGRID=ON^^BARWIDTH=60^"));
    add(TextRecord(20, 500, 320, 700, 10, "^GRAPH.GROWTH.BAR^"));
    addRead(kStatsFile, "<bbs grow>", 13);
    add(TextRecord(340, 500, 640, 700, 10, "^GRAPH.USAGE.TOTAL.LINE^"));
    addRead(kStatsFile, "<calls total>", 24);
    add(TextRecord(660, 500, 960, 700, 10, "^GRAPH.USAGE.TODAY.BAR%^"));
    addRead(kStatsFile, "<calls today>", 24);
    add(TextRecord(20, 720, 320, 920, 10, "^GRAPH.GROWTH.LINE+^"));
    addRead(kUserFile, nullptr, 0);
    addRead(kStatsFile, "<bbs grow>", 13);

    // Paging buttons and other buttons, then plain texts, lines and boxes up to
    // the 200 records.
    add(ButtonRecord(1, 2, "^USERLIST.NEXT^"));
    add(ButtonRecord(2, 2, "^USERLIST.PREV^"));
    add(ButtonRecord(3, 2, "^TODAYCALLERS.NEXT^"));
    add(ButtonRecord(4, 2, "^TODAYCALLERS.PREV^"));
    for (int i = 0; i < 16; ++i) add(ButtonRecord(10 + i, 1, "Conference " + std::to_string(i)));
    for (int i = 0; records < kTemplateRecords; ++i) {
        switch (i % 3) {
            case 0:
                add(TextRecord(
                    10, 940 + i, 600, 952 + i, 12,
                    "A plain line of text on the welcome screen, number " + std::to_string(i)));
                break;
            case 1:
                add(LineRecord(0, i * 4, 1000, i * 4));
                break;
            default:
                add(BoxRecord(i, i, i + 40, i + 20));
                break;
        }
    }
    kivbench::WriteFile(dir / kTemplateName, screen);
    return board;
}

// ---- The floor ------------------------------------------------------------------

constexpr size_t kReadChunk = 64 * 1024;

// Reads a whole file and looks at each of its bytes once, as a search for a
// section header must (one memchr pass, which finds nothing).
size_t ScanFile(const char* name) {
    static char buffer[kReadChunk];
    size_t found = 0;
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return found;
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        if (std::memchr(buffer, '\x01', static_cast<size_t>(n)) != nullptr) ++found;
    }
    ::close(fd);
    return found;
}

void FloorScreen(const std::string& generated) {
    static char buffer[kReadChunk];
    int fd = ::open(kTemplateName, O_RDONLY | O_CLOEXEC);
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
    benchmark::DoNotOptimize(ScanFile(kStatsFile));
    benchmark::DoNotOptimize(ScanFile(kUserFile));
    fd = ::open("floor.scr", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (::write(fd, generated.data(), generated.size()) < 0) std::perror("floor.scr");
    ::close(fd);
}

// ---- The benchmarks ---------------------------------------------------------------

struct Setup {
    kivbench::TempDir root{"kivbench-screen"};
    std::filesystem::path dir;
    Board board;
    size_t statsBytes = 0;
    kivbench::HostedPlugin plugin;
    std::string generated;  // the generated screen, for the floor's write
    std::string error;

    explicit Setup(const BoardSize& size) {
        const auto windir = root.Path() / "windir";
        dir = root.Path() / "board";
        std::filesystem::create_directories(windir);
        std::filesystem::create_directories(dir);
        // A Windows directory as a board's machine has it: the date and time
        // formats in win.ini.
        kivbench::WriteFile(windir / "win.ini",
                            "[intl]\r\niDate=1\r\nsDate=.\r\niTime=1\r\nsTime=:\r\n");
        ::setenv("KIV_WINDIR", windir.c_str(), 1);
        ::setenv("KIV_NOW", "2026-12-15 14:30", 1);
        std::filesystem::current_path(dir);
        board = MakeBoard(dir, size);
        statsBytes = std::filesystem::file_size(dir / kStatsFile) +
                     std::filesystem::file_size(dir / kUserFile);
        if (!plugin.Load("KIVPRO.DLL", kFileNumber, error)) return;
        if (plugin.Run(kParameters) != 2 || plugin.handedOver != 1) {
            error = "the plug-in did not generate the screen";
            return;
        }
        generated = kivbench::ReadFile(dir / ("kiv" + Number(kFileNumber, 5) + ".scr"));
    }
};

// The board of a size, made once and entered: the plug-in opens its files
// relative to the working directory.
Setup& TheSetup(int64_t entries) {
    static std::map<int64_t, std::unique_ptr<Setup>> setups;
    std::unique_ptr<Setup>& setup = setups[entries];
    if (!setup) setup = std::make_unique<Setup>(SizeOf(entries));
    std::filesystem::current_path(setup->dir);
    return *setup;
}

void ScreenGeneration(benchmark::State& state) {
    Setup& setup = TheSetup(state.range(0));
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    kivbench::CpuTimes times(state);
    for (auto _ : state) benchmark::DoNotOptimize(setup.plugin.Run(kParameters));
    times.Stop();
    const int64_t peak = kivbench::ChildPeakGrowthKb([&] { setup.plugin.Run(kParameters); });
    state.counters["peak_kb"] = static_cast<double>(peak);
    state.counters["screen_bytes"] = static_cast<double>(setup.generated.size());
    state.counters["stats_bytes"] = static_cast<double>(setup.statsBytes);
    state.counters["macro_reads"] = static_cast<double>(setup.board.reads.size());
}

void ScreenGeneration_Floor(benchmark::State& state) {
    Setup& setup = TheSetup(state.range(0));
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    kivbench::CpuTimes times(state);
    for (auto _ : state) FloorScreen(setup.generated);
    times.Stop();
    const int64_t peak = kivbench::ChildPeakGrowthKb([&] { FloorScreen(setup.generated); });
    state.counters["peak_kb"] = static_cast<double>(peak);
}

BENCHMARK(ScreenGeneration)
    ->Arg(11000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(kivbench::AddMinimum);
BENCHMARK(ScreenGeneration_Floor)
    ->Arg(11000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(kivbench::AddMinimum);

}  // namespace

int main(int argc, char** argv) {
    kivbench::SetGoal("ScreenGeneration", 1.5);
    return kivbench::Main(argc, argv);
}
