// Readers of the two statistics files that the statistics program kiv.exe leaves in
// the board's directory: KIVPROIO.KVB (tagged sections) and KIVPROUL.KVB (the users).
//
// Every reader opens the file by its bare name relative to the host's working
// directory (the board's directory) and scans it from the start. Without a
// StatsFileCache it reads the file anew each time; with the cache of a run it
// reads each file once for that run and uses the bytes again as long as the
// file by that name is still the same file (device, inode, size, modification
// time), so a file replaced between two screens, or during one, is seen by the
// next reader.
// A missing file or section yields nothing (std::nullopt or false); no reader ever
// reads past its buffers, whatever the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The file names. The text plug-in opens them under their lower-case names; the
// lookup is case-insensitive, so either name finds a file written in either case.
inline constexpr const char* kStatsFileName = "KIVPROIO.KVB";
inline constexpr const char* kUserListFileName = "KIVPROUL.KVB";
inline constexpr const char* kStatsFileNameLower = "kivproio.kvb";
inline constexpr const char* kUserListFileNameLower = "kivproul.kvb";

// Section tags of KIVPROIO.KVB; a header line begins with its tag in column 1.
inline constexpr const char* kTagBbsGrow = "<bbs grow>";                // 13 lines: new users
inline constexpr const char* kTagCallsTotal = "<calls total>";          // 24 lines: calls per hour
inline constexpr const char* kTagCallsToday = "<calls today>";          // 24 lines: today's
inline constexpr const char* kTagTotalCalls = "<total calls>";          // number (32-bit)
inline constexpr const char* kTagTotalFiles = "<total files>";          // number
inline constexpr const char* kTagTotalDls = "<total dls>";              // number
inline constexpr const char* kTagTodaysCallers = "<todays callers>";    // count, entries
inline constexpr const char* kTagTopCallers = "<top callers>";          // count, entries
inline constexpr const char* kTagTopDl = "<top dl>";                    // count, entries
inline constexpr const char* kTagTopUl = "<top ul>";                    // count, entries
inline constexpr const char* kTagTopFiles = "<topfiles total>";         // count, entries
inline constexpr const char* kTagTopUploadFiles = "<topufiles total>";  // count, entries

// Buffer sizes of the readers: lines and fields of the statistics file hold 255
// characters, those of the user list 254; the value macros take 299.
inline constexpr std::size_t kStatsLineSize = 256;
inline constexpr std::size_t kUserListLineSize = 255;
inline constexpr std::size_t kValueLineSize = 300;

inline constexpr int kGrowthValueCount = 13;  // last December, then January to December
inline constexpr int kHourValueCount = 24;    // hour 0 first

// ---- Numbers ----------------------------------------------------------------------

// A decimal number as the statistics files hold it: leading blanks and tabs are
// skipped, one sign is taken, and the digits up to the first non-digit are read as
// a 32-bit signed value (wrapping beyond 32 bits). No digits give 0.
int32_t ParseNumber(const char* text);

// The low 16 bits of a value, as the 16-bit fields hold it: above 32767 it turns negative.
constexpr int16_t Low16(int32_t value) { return static_cast<int16_t>(value); }

// The number of a section's header line, parsed from the character at (tag length
// + 1): the one separator after the tag is skipped without looking at it, so
// '<todays callers>12' gives 2. A header that ends before that character gives 0.
int32_t HeaderNumber(const char* header, const char* tag);

// ---- Entry lines of the lists --------------------------------------------------

// How one entry line is split. Fields are numbered from 1 and end at the delimiter
// or at the end of the line (a field never reaches into the next line); the last
// field of a layout with lastToEndOfLine runs to the end of the line, delimiters and all.
struct EntryLayout {
    int leadingColumns;    // characters before field 1 (login or rank column)
    char delimiter;        // '\t' or ','
    int fieldCount;        // fields read, at most kMaxEntryFields
    bool lastToEndOfLine;  // the last field takes the rest of the line
    std::size_t lineSize;  // line buffer: kStatsLineSize or kUserListLineSize
};

inline constexpr int kMaxEntryFields = 6;

// "<todays callers>": columns 1-15 the login column (its text before the first blank
// is the login time, Entry::leading); fields 1 name, 2 handle, 3 city, 4 logout time;
// further fields are ignored.
inline constexpr EntryLayout kTodaysCallersLayout = {15, '\t', 4, false, kStatsLineSize};
// "<top callers>": 7 rank columns; 1 name, 2 handle, 3 city, 4 calls, 5 state.
inline constexpr EntryLayout kTopCallersLayout = {7, '\t', 5, true, kStatsLineSize};
// "<top dl>" and "<top ul>": 7 rank columns; 1 name, 2 handle, 3 city, 4 bytes,
// 5 state, 6 files.
inline constexpr EntryLayout kTopTransferLayout = {7, '\t', 6, true, kStatsLineSize};
// "<topfiles total>" and "<topufiles total>": 1 file name, 2 title, 3 uploader's
// handle, 4 downloads.
inline constexpr EntryLayout kTopFilesLayout = {0, '\t', 4, true, kStatsLineSize};
// A user line of KIVPROUL.KVB: 1 not shown, 2 last name, 3 first name, 4 handle,
// 5 city; the fields after the city are not read.
inline constexpr EntryLayout kUserListLayout = {0, ',', 5, false, kUserListLineSize};

// One entry line split by its layout. Fields the line does not have are empty.
struct Entry {
    char leading[kStatsLineSize];                 // column 1 up to the first blank
    char field[kMaxEntryFields][kStatsLineSize];  // field[0] is field 1
    // Field `number` (from 1); "" for a number outside the layout.
    const char* Field(int number) const;
};

// Splits one line (without its line feed) into `entry` by `layout`.
void ParseEntry(const char* line, const EntryLayout& layout, Entry& entry);

// True when a logout field of today's callers is a time ('12:34': at least three
// characters, the third a colon); otherwise the caller is still on line.
bool LogoutIsTime(const char* logout);

// The displayed name of a user line: field 3, one blank, field 2 ('17,Smith,Divu,...'
// shows 'Divu Smith'), cut to size - 1 characters. Returns `name`.
char* UserDisplayName(const Entry& user, char* name, std::size_t size);

// Removes trailing blanks and tabs where the text stands (list rows); returns it.
char* TrimTrailingBlanks(char* text);

// ---- The bytes of one run ------------------------------------------------------

// The statistics files as one run of a plug-in (one screen, one text) has read
// them. A screen full of statistics macros would otherwise read the same file
// dozens of times. Each file is read once, as far as a reader needs it, and its
// bytes are used again while the file found under that name still has the
// device, inode, size and modification time it had when it was read; any
// change, a replacement, or a missing file makes the next reader open it anew.
// Belongs to the run: it is made at the run's start and goes with it, so no
// run sees what an earlier one read.
class StatsFileCache {
  public:
    StatsFileCache();
    ~StatsFileCache();
    StatsFileCache(StatsFileCache&&) noexcept;
    StatsFileCache& operator=(StatsFileCache&&) noexcept;

    // Forgets every file read so far and closes what is still open.
    void Clear();

    // One file as read so far (stats.cpp).
    struct Kept;

  private:
    friend class StatsFile;
    // The kept bytes of the file by `fileName` when it is still the same file,
    // else the file opened anew; nullptr when it cannot be opened.
    std::shared_ptr<Kept> Use(const char* fileName);

    std::vector<std::shared_ptr<Kept>> files;
};

// ---- The reader ---------------------------------------------------------------

// One open statistics file, read line by line from the start. Lines end at a line
// feed; a carriage return before it is not part of the line. A line longer than
// its buffer is cut there and the rest of it is skipped, so it never counts as a
// line of its own. Closed when the object goes.
//
// The file is read in large blocks and lines are cut out of the block, or,
// with a run's cache, lines are cut out of the bytes the run keeps: every macro
// scans the statistics file from its start, so a screen full of them scans it
// dozens of times.
class StatsFile {
  public:
    // Opens `fileName` for reading, by bare name relative to the working directory
    // and without regard to case. IsOpen() says whether that worked.
    // With `cache`, the bytes are those the run has kept of the file, as long as
    // it is still the same file (StatsFileCache).
    explicit StatsFile(const char* fileName, StatsFileCache* cache = nullptr);
    ~StatsFile();
    StatsFile(const StatsFile&) = delete;
    StatsFile& operator=(const StatsFile&) = delete;
    bool IsOpen() const { return descriptor >= 0 || kept != nullptr; }

    // Reads the next line into `line` (cut to size - 1 characters). False when the
    // file has nothing left (line is then empty).
    bool ReadLine(char* line, std::size_t size);
    // Skips up to `count` lines; returns how many there were.
    int SkipLines(int count);
    // The next line parsed as a number (32-bit); nullopt when the file has nothing left.
    std::optional<int32_t> ReadNumberLine(std::size_t lineSize = kStatsLineSize);

    // Reads lines from the current position until one begins with `tag` in column 1
    // and copies it into `header` (cut to size - 1). A line with the tag elsewhere,
    // or after leading blanks, is no header. False when the end of the file comes first.
    bool FindSection(const char* tag, char* header, std::size_t size);
    // FindSection, then the header's number (HeaderNumber) held in 16 bits: the entry
    // count of a list section. nullopt when the section is missing.
    std::optional<int16_t> FindCountedSection(const char* tag);

    // Reads the next line as an entry of `layout`. False when the file has nothing left.
    bool ReadEntry(const EntryLayout& layout, Entry& entry);

    // The reads' size.
    static constexpr std::size_t kBlockSize = 64 * 1024;

  private:
    // Keeps the numbers it read with the run's bytes.
    friend bool ReadSectionValues(const char* tag, int16_t* values, int count, const char* fileName,
                                  StatsFileCache* cache);

    // Reads the next block; false at the end of the file or on a read error.
    bool Refill();
    // The kept bytes as they stand after a read on (they may have moved).
    void Rejoin();
    // Makes at least `count` unread bytes stand in the block, reading on; false
    // when the file ends first.
    bool Ensure(std::size_t count);
    // Passes over the next line and its line feed without copying it; false when
    // the file has nothing left.
    bool SkipLine();

    int descriptor = -1;  // read block by block, without a cache
    std::unique_ptr<char[]> block;
    std::shared_ptr<StatsFileCache::Kept> kept;  // or the run's bytes of the file
    const char* data = nullptr;                  // the block, or the kept bytes
    std::size_t blockBegin = 0;                  // the unread bytes of the block
    std::size_t blockEnd = 0;
};

// ---- Whole readers: open, scan, close at every call ---------------------------------
// With a run's cache they scan the bytes it keeps (StatsFileCache).

// The number of a value section's header ("<total files>", "<total dls>", the count
// of "<todays callers>"), held in 16 bits. nullopt: file or section missing.
std::optional<int16_t> ReadHeaderValue(const char* tag, const char* fileName = kStatsFileName,
                                       StatsFileCache* cache = nullptr);

// "<total calls>": the number right after the tag (blanks skipped, so '<total
// calls>12345' and '<total calls> 12345' agree), held in 32 bits.
std::optional<int32_t> ReadTotalCalls(const char* fileName = kStatsFileName,
                                      StatsFileCache* cache = nullptr);

// Line 1 of the user list file: the number of users (32-bit). nullopt when the file
// cannot be opened or is empty.
std::optional<int32_t> ReadTotalUsers(const char* fileName = kUserListFileName,
                                      StatsFileCache* cache = nullptr);

// The `count` lines after a section's header, one number each held in 16 bits:
// "<bbs grow>" (kGrowthValueCount), "<calls total>" and "<calls today>"
// (kHourValueCount). Lines missing at the end of the file give 0. False when the
// file or the section is missing (values are then all 0). With a run's cache the
// numbers are kept with the bytes they were read from, for the next reader of
// the same section and count.
bool ReadSectionValues(const char* tag, int16_t* values, int count,
                       const char* fileName = kStatsFileName, StatsFileCache* cache = nullptr);
