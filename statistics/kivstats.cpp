/*
 * Makes the board's statistics once, or again and again under --watch. Each turn of Main's loop
 * reads the settings anew and hands them to RunOnce, which loads the exclusions, gathers figures
 * and user list from the database, builds both texts in memory and only then replaces the files
 * and records the date. Failures travel up as base::Result, and Main turns them into a line on
 * stderr and, without --watch, an exit status. A stop signal only sets a flag, which Pause and
 * Main look at between runs.
 */
#include "statistics/kivstats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "base/args.h"
#include "base/decimal.h"
#include "boarddb/schema.h"
#include "common/stats.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "platform/windir.h"
#include "statistics/files.h"

namespace kivstats {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSettingsFile = "kiv.ini";
constexpr const char* kDefaultCamelot = "c:\\vurud";
// Text and not a number, because it serves as the fallback of a profile read and is then parsed
// like a value from the file.
constexpr const char* kDefaultUsageDays = "31";
constexpr const char* kDefaultPollRate = "2";
constexpr int kDefaultTop = 10;
constexpr int kMaxTop = 32767;  // the readers hold a section's count in 16 bits
constexpr const char* kDatabaseName = "board.db";

// The one thing the signal handler touches; anything more, such as printing, is not allowed in a
// handler.
std::atomic<bool> stopRequested{false};

void OnStopSignal(int) { stopRequested = true; }

void Report(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
}

// An empty `db` means the database in the Camelot directory. Without `now` each run takes the
// clock; with it, every run of --watch has the same time.
struct Options {
    std::string db;
    bool watch = false;
    bool help = false;
    int top = kDefaultTop;
    std::optional<BoardTime> now;
};

// The settings of one run, read from kiv.ini anew every time.
struct Settings {
    std::string camelot;
    int usageDays = 31;
    bool fileStats = true;
    double pollMinutes = 2;
};

// A path in the Camelot directory, built as the suite builds it: the value,
// a backslash unless it ends in one, the file name.
fs::path InCamelot(const std::string& camelot, const char* fileName) {
    std::string name = camelot;
    // "c:\vurud" and "excluded.kvb" give "c:\vurud\excluded.kvb". An empty value gets no
    // backslash, so the bare file name is left.
    if (!name.empty() && name.back() != '\\') name += '\\';
    return win::TranslatePath(name + fileName);
}

std::string ReadSetting(const char* section, const char* key, const char* fallback) {
    char value[256];
    win::GetPrivateProfileString(section, key, fallback, value, sizeof value, kSettingsFile);
    return value;
}

// Minutes, with an optional fraction: "2", "0.5".
std::optional<double> ParseMinutes(const std::string& text) {
    // "0.5" takes 0 as the whole part, steps over the point and adds 5 * 0.1. In "1.25" the scale
    // falls from 0.1 to 0.01, which adds 0.2 and 0.05. Digits on either side of the point are
    // enough.
    const base::DecimalResult<int64_t> whole = base::ParseDecimal<int64_t>(text);
    size_t at = whole.used;
    double value = static_cast<double>(whole.value);
    bool digits = whole.digits;
    if (at < text.size() && text[at] == '.') {
        double scale = 0.1;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10) {
            value += (text[at] - '0') * scale;
            digits = true;
        }
    }
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    // Zero is refused as well as text behind the number: a pause of no length would make --watch
    // run without rest.
    if (!digits || at != text.size() || value <= 0) return std::nullopt;
    return value;
}

base::Result<Settings> ReadSettings() {
    const fs::path ini = win::TranslatePath(kSettingsFile, win::WindowsDirectory());
    std::error_code ec;
    // Asked for up front, since the profile calls below would answer a missing file with their
    // fallbacks and the run would go on with defaults.
    if (!fs::is_regular_file(ini, ec)) {
        return base::MakeError("no settings file " + ini.string() +
                               " (kiv.ini in the Windows directory, KIV_WINDIR)");
    }
    Settings settings;
    settings.camelot = ReadSetting("PATHS", "Camelot", kDefaultCamelot);
    const std::string usageDays = ReadSetting("KIV", "UsageDays", kDefaultUsageDays);
    const base::DecimalResult<int> days = base::ParseDecimal<int>(usageDays);
    // Only the start of the value has to be a number of 1 or more; text behind it is not looked
    // at, unlike in ParseMinutes.
    if (!days.digits || days.value < 1) {
        Report("UsageDays=" + usageDays + " in kiv.ini is no number of days; taking " +
               kDefaultUsageDays);
        settings.usageDays = std::atoi(kDefaultUsageDays);
    } else {
        settings.usageDays = days.value;
    }
    settings.fileStats = win::GetPrivateProfileInt("KIV", "Filestats", 1, kSettingsFile) != 0;
    const std::string pollRate = ReadSetting("KIV", "PollRate", kDefaultPollRate);
    if (std::optional<double> minutes = ParseMinutes(pollRate)) {
        settings.pollMinutes = *minutes;
    } else {
        settings.pollMinutes = std::atof(kDefaultPollRate);
    }
    return settings;
}

BoardTime ClockNow() {
    const win::LocalTime now = win::Now();
    return BoardTime{now.year, now.month, now.day, now.hour, now.minute, now.second};
}

// Writes every file beside its target first (win::ReplacementFile: nameless
// until it is put in place) and renames them into place only when all are
// written and on disk, so that a failure leaves every previous file whole and
// a reader never sees part of one.
base::Result<void> ReplaceFiles(const std::vector<std::pair<fs::path, std::string>>& files) {
    std::vector<std::unique_ptr<win::ReplacementFile>> replacements;
    for (const auto& [path, data] : files) {
        auto replacement = std::make_unique<win::ReplacementFile>();
        base::Result<void> done = replacement->Open(path, 0644);
        // Each step runs only if the one before succeeded, so ErrorNumber below belongs to the
        // step that failed.
        if (done) done = replacement->Write(data);
        if (done) done = replacement->Sync();
        if (!done) {
            return base::MakeError("cannot write " + path.string() + ": " +
                                   std::strerror(replacement->ErrorNumber()));
        }
        replacements.push_back(std::move(replacement));
    }
    // The first loop pushed exactly one replacement per file, in order, so index i names the same
    // file in both vectors.
    for (size_t i = 0; i < files.size(); ++i) {
        if (!replacements[i]->Commit()) {
            return base::MakeError("cannot replace " + files[i].first.string() + ": " +
                                   std::strerror(replacements[i]->ErrorNumber()));
        }
    }
    return {};
}

// One run: the settings, the exclusions, the database, both files, the date.
base::Result<std::string> RunOnce(const Options& options, const Settings& settings) {
    const fs::path directory = win::TranslatePath(settings.camelot);
    std::error_code ec;
    // Checked first because a missing exclusion file counts as an empty one: without this test a
    // wrong Camelot would go unnoticed until later steps.
    if (!fs::is_directory(directory, ec)) {
        return base::MakeError("the statistics directory " + directory.string() +
                               " (Camelot in kiv.ini) is missing");
    }
    GatherOptions gather;
    // The time is taken once, so the figures, the first line of the statistics file and
    // DateOfStats all speak of the same moment.
    gather.now = options.now ? *options.now : ClockNow();
    gather.usageDays = settings.usageDays;
    gather.fileStats = settings.fileStats;
    gather.top = options.top;
    base::Result<std::vector<int32_t>> users =
        ReadExclusionFile(InCamelot(settings.camelot, "excluded.kvb"));
    if (!users) return users.error();
    gather.excludedUsers = std::move(*users);
    base::Result<std::vector<int32_t>> files =
        ReadExclusionFile(InCamelot(settings.camelot, "fxcluded.kvb"));
    if (!files) return files.error();
    gather.excludedFiles = std::move(*files);

    // A --db value is used as given, without path translation, since it may be a connection
    // string.
    const std::string target =
        options.db.empty() ? InCamelot(settings.camelot, kDatabaseName).string() : options.db;
    base::Result<std::unique_ptr<boarddb::Connection>> db =
        boarddb::OpenBoard(target, boarddb::Missing::Fail);
    if (!db) return base::MakeError("the board database: " + db.error().message);

    UserListText userList;
    int64_t userCount = 0;
    // The sink writes each user into the text as it arrives, so no second list of users is built
    // here. The count has to arrive before the users.
    base::Result<BoardFigures> figures =
        GatherFigures(**db, gather,
                      UserListSink{[&](int64_t count) {
                                       userCount = count;
                                       userList.Count(count);
                                   },
                                   [&](const ListedUser& user) { userList.Add(user); }});
    if (!figures) return base::MakeError("the board database: " + figures.error().message);

    const fs::path statsPath = InCamelot(settings.camelot, kStatsFileName);
    const fs::path userListPath = InCamelot(settings.camelot, kUserListFileName);
    if (base::Result<void> written = ReplaceFiles(
            {{statsPath, StatsFileText(*figures, gather.now)}, {userListPath, userList.Text()}});
        !written) {
        return written.error();
    }
    // The date comes last, so DateOfStats never announces files that are not in place. If this
    // write fails the run counts as failed, though both files are new.
    const std::string date = DateOfStatsText(gather.now);
    if (!win::WritePrivateProfileString("KIV", "DateOfStats", date.c_str(), kSettingsFile)) {
        return base::MakeError("wrote the statistics, but cannot write DateOfStats to kiv.ini");
    }
    return "wrote " + statsPath.string() + " (" + std::to_string(figures->todaysCallers.size()) +
           " calls today) and " + userListPath.string() + " (" + std::to_string(userCount) +
           " users); DateOfStats=" + date;
}

// Waits `minutes`, or less when a signal asks the program to end.
void Pause(double minutes) {
    // 0.5 minutes become 30 seconds. The steady clock keeps the wait right when the system time is
    // changed.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double, std::ratio<60>>(minutes));
    while (!stopRequested && std::chrono::steady_clock::now() < until) {
        const auto left = until - std::chrono::steady_clock::now();
        // The signal handler wakes nobody, so the wait goes in slices of at most 100 ms and a stop
        // is noticed about that soon. `left` may have run out by now; sleep_for then returns at
        // once.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(100)));
    }
}

std::string UsageLine() {
    return std::string("usage: ") + kProgram + " [--db DB] [--watch] [--top N] [--now TIME]";
}

}  // namespace

std::string DateOfStatsText(const BoardTime& time) {
    // The order and the separator of the screens' own dates (FormatDate),
    // but every number with two digits, as the statistics have always had it.
    const int order = win::GetProfileInt("intl", "iDate", 0);
    // Room for one character and the end mark, so a longer sDate cannot widen the date.
    char separator[2];
    win::GetProfileString("intl", "sDate", "-", separator, sizeof separator);
    const int year = time.year % 100;
    // For 7 May 1996 with "-": order 0 gives 05-07-96, order 1 gives 07-05-96, order 2 gives
    // 96-05-07. Any other iDate is treated as 0.
    int first = time.month, second = time.day, third = year;
    if (order == 1) {
        first = time.day;
        second = time.month;
    } else if (order == 2) {
        first = year;
        second = time.month;
        third = time.day;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02d%s%02d%s%02d", first % 100, separator, second % 100,
                  separator, third);
    return text;
}

int Main(int argc, char** argv) {
    Options options;
    base::ArgsParser parser;
    parser.AddOption("--db", options.db, "DB",
                     "the board database: an SQLite file, or postgresql://... or a libpq "
                     "connection string (default: board.db in the Camelot directory)");
    parser.AddFlag("--watch", options.watch, "run again every PollRate minutes until stopped");
    parser.AddOption(
        "--top",
        [&](std::string_view text) -> base::Result<void> {
            // Saturating makes a number too big for int end up above kMaxTop, where it is refused,
            // instead of wrapping into range. The `used` test refuses "10x". 0 is accepted.
            const base::DecimalResult<int> top = base::ParseDecimal<int>(
                text,
                {base::Overflow::Saturate, base::LeadingBlanks::Keep, base::Sign::DigitsOnly});
            if (!top.digits || top.used != text.size() || top.value > kMaxTop)
                return base::MakeError("wants a number from 0 to " + std::to_string(kMaxTop));
            options.top = top.value;
            return {};
        },
        "N", "the length of the top lists (default 10)");
    parser.AddOption(
        "--now",
        [&](std::string_view text) -> base::Result<void> {
            options.now = BoardTime::Parse(std::string(text));
            if (!options.now) return base::MakeError("wants \"YYYY-MM-DD HH:MM[:SS]\"");
            return {};
        },
        "TIME", "take TIME as the time of the statistics");
    parser.AddFlag("--help", options.help, "show this help");
    bool version = false;
    parser.AddFlag("--version", version, "show the program's version");
    if (base::Result<void> parsed = parser.Parse(argc, argv); !parsed) {
        Report(parsed.error().message);
        std::fprintf(stderr, "%s\n", UsageLine().c_str());
        return kExitUsage;
    }
    if (options.help) {
        std::printf(
            "%s\n\nWrites the board's statistics files KIVPROIO.KVB and KIVPROUL.KVB "
            "from the board database,\nthen DateOfStats in kiv.ini.\n\n%s",
            UsageLine().c_str(), parser.OptionsHelp().c_str());
        return kExitDone;
    }
    if (version) {
        std::printf("%s\n", base::VersionLine(kProgram).c_str());
        return kExitDone;
    }

    // A signal during a run does not break it off: the run finishes its files and the flag is
    // looked at afterwards.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    for (;;) {
        base::Result<Settings> settings = ReadSettings();
        // Without settings RunOnce is not called, and their error stands as the outcome of the
        // run.
        base::Result<std::string> ran =
            settings ? RunOnce(options, *settings) : base::Result<std::string>(settings.error());
        if (ran) {
            std::printf("%s: %s\n", kProgram, ran->c_str());
            // Into a pipe or file stdout is buffered, and under --watch the line would otherwise
            // sit in the buffer through the pauses.
            std::fflush(stdout);
        } else {
            Report(ran.error().message);
        }
        if (!options.watch) return ran ? kExitDone : kExitFailed;
        // A failed run waits as well, with the default rate if the settings could not be read.
        // After a stop signal the program ends with status 0, whatever the last run gave.
        Pause(settings ? settings->pollMinutes : std::atof(kDefaultPollRate));
        if (stopRequested) return kExitDone;
    }
}

}  // namespace kivstats
