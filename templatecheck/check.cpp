// Checking templates: each text goes through the plug-ins' own token scan
// with their own macro table, and what the scan finds is compared with what
// the plug-in would make of it; records and the files they name are looked
// at as the screen driver and the host see them.
#include "templatecheck/check.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/stats.h"
#include "macros/list_kinds.h"
#include "macros/scan.h"
#include "macros/table.h"
#include "macros/values.h"
#include "platform/path.h"
#include "screenfile/layout.h"
#include "screenfile/reader.h"
#include "tools/kivscr/screen_text.h"

namespace templatecheck {
namespace {

namespace fs = std::filesystem;
using screenfile::RecordType;
using screenfile::RecordView;

constexpr size_t kContextSpan = 20;         // characters shown either side of a caret
constexpr size_t kTextWordPiece = 254;      // the text plug-in reads words of at most this
constexpr size_t kArgumentNameSize = 79;    // data file and nested template names
constexpr size_t kLongestUnknownName = 60;  // longer runs between carets are no name
constexpr int kLongestTableName = 20;       // month, weekday and hour names as Windows gives them

// ------------------------------------------------------------ texts

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A byte from 0x80 up becomes two: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            // Findings carry names and contexts in this form because JsonString passes such bytes
            // on unchanged.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string Upper(std::string_view text) {
    std::string out(text);
    // toupper is defined only for unsigned char values and EOF, so a negative char must not reach
    // it.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

// The text around position `at` of `text`, on one line.
std::string ContextAround(std::string_view text, size_t at) {
    // Clamped at 0, as the subtraction would wrap. For `at` 30 the piece runs from byte 10 to byte
    // 50; for `at` 5 it starts at 0 and still takes up to 41 bytes.
    const size_t from = at > kContextSpan ? at - kContextSpan : 0;
    std::string context = Latin1ToUtf8(text.substr(from, 2 * kContextSpan + 1));
    for (char& c : context)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return context;
}

// The name as a template writes it between carets: '=' and '(' names with
// their argument, others alone.
std::string TokenText(const MacroRow& row) { return std::string("^") + row.name + "^"; }

// ------------------------------------------------------------ the scan

// What the plug-in's scan finds in one text: the recognised tokens, the
// carets that start no name, and how much literal text it keeps.
struct ScannedText {
    // Positions are offsets into `text`, so they stay good when the scanned buffer is gone. `row`
    // points into the table given to Scan, which has to outlive the result.
    struct Token {
        const MacroRow* row;
        size_t caret;     // position of the opening caret
        size_t argument;  // position right behind the name
    };
    std::string text;  // the text as the template has it
    std::vector<Token> tokens;
    std::vector<size_t> vanished;  // carets that start no name
    size_t literalLength = 0;
};

// Listens to ScanMacros and works out which carets came to nothing, which the scan does not tell
// directly. A literal that stops short of the end of the text has a caret behind it; that caret is
// held in pending_ until the next call settles it. Another literal means it started no name, a
// token means it opened that token.
class Recorder : public MacroActions {
  public:
    Recorder(const char* base, size_t length, ScannedText& scanned)
        : base_(base), length_(length), scanned_(scanned) {}

    void Literal(const char* text, size_t length) override {
        // For "a^b", reported as the literals "a" and "b", the first call leaves position 1
        // pending and the second records it as vanished. "b" ends at 3, the length of the text, so
        // nothing is pending then and literalLength is 2.
        if (pending_) scanned_.vanished.push_back(*pending_);
        scanned_.literalLength += length;
        const size_t end = static_cast<size_t>(text - base_) + length;
        pending_.reset();
        if (end < length_) pending_ = end;
    }

    ScanStep Token(const MacroRow& macro, const char* argument) override {
        pending_.reset();
        const size_t at = static_cast<size_t>(argument - base_);
        const size_t nameLength = std::strlen(macro.name);
        // The scan hands over the place behind the name, so the caret is found by going back over
        // it: with the argument at 9 and a name of 5 characters the caret is at 9 - 5 - 1 = 3.
        scanned_.tokens.push_back({&macro, at - nameLength - 1, at});
        return ScanStep::kContinue;
    }

  private:
    // Start of the buffer being scanned. Positions are differences from this pointer, so it must
    // be the very buffer given to ScanMacros.
    const char* base_;
    size_t length_;
    ScannedText& scanned_;
    std::optional<size_t> pending_;
};

ScannedText Scan(std::string_view text, std::span<const MacroRow> table) {
    ScannedText scanned;
    scanned.text = std::string(text);
    // A copy of its own, because the scan wants a writable buffer ending in a zero byte and a
    // string_view promises neither.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    Recorder recorder(buffer.data(), text.size(), scanned);
    ScanMacros(buffer.data(), table, recorder);
    return scanned;
}

// Whether the whole of `text` between two carets is one token of `table`.
const MacroRow* TokenOf(std::string_view text, std::span<const MacroRow> table) {
    // Runs the real scan, so a name counts exactly when the plug-in would take it. A token that
    // opens further in than the first caret does not count.
    const ScannedText scanned = Scan("^" + std::string(text) + "^", table);
    if (scanned.tokens.empty() || scanned.tokens.front().caret != 0) return nullptr;
    return scanned.tokens.front().row;
}

// ------------------------------------------------------------ names

size_t EditDistance(std::string_view a, std::string_view b) {
    // Levenshtein distance kept in two rows: `previous` holds the distances from the first i - 1
    // characters of `a` to each prefix of `b`. "TOTL" to "TOTAL" is 1. It tells upper from lower
    // case, so callers raise the typed text first.
    std::vector<size_t> previous(b.size() + 1);
    std::vector<size_t> current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, change});
        }
        std::swap(previous, current);
    }
    // The swap after each row leaves the finished one in `previous`. With an empty `a` no row is
    // run and the answer is the length of `b`.
    return previous[b.size()];
}

std::span<const MacroRow> TableOf(bool textTemplate) {
    return textTemplate ? TextMacros() : ScreenMacros();
}

// Which statistics files a macro reads: the totals and new-user figures, the
// lists and the growth and usage graphs.
struct StatisticsNeed {
    bool calls = false;  // KIVPROIO.KVB
    bool users = false;  // KIVPROUL.KVB
};

// Value macros are told apart by their reader function, so a new reader that uses a statistics
// file has to be added here, or a missing file goes unreported for it. What writes nothing in a
// text template needs no file there.
StatisticsNeed StatisticsOf(const MacroRow& row, bool textTemplate) {
    StatisticsNeed need;
    switch (row.family) {
        case MacroFamily::kValue: {
            const ValueReader read = row.value.read;
            if (textTemplate && row.text == TextForm::kNothing) break;
            need.calls = read == &values::TotalCalls || read == &values::SectionNumber ||
                         read == &values::NewUsersOfMonth || read == &values::NewUsersNow ||
                         read == &values::NewUsersPrevious || read == &values::NewUsersMax ||
                         read == &values::NewUsersMaxMonth;
            need.users = read == &values::TotalUsers;
            break;
        }
        case MacroFamily::kList:
            if (textTemplate && !SourceOf(row.list).topList) break;
            (row.list == ListKind::kUserList ? need.users : need.calls) = true;
            break;
        case MacroFamily::kGrowthGraph:
            if (textTemplate) break;
            need.calls = true;
            // A cumulative growth graph is the one case here that needs both files.
            need.users = row.graph.growth == Growth::kCumulative;
            break;
        case MacroFamily::kUsageGraph:
            if (!textTemplate) need.calls = true;
            break;
        default:
            break;
    }
    return need;
}

// The longest text a value name can append, for the length check.
int LongestValue(const MacroRow& row, const CheckOptions& options, int longestName) {
    // Known by reader function as well. A reader not named here counts as 0 characters, so a new
    // one has to be entered for the length warning to take it into account.
    const ValueReader read = row.value.read;
    if (read == &values::CopiedText || read == &values::PaddedText || read == &values::KeptText ||
        read == &values::DateOfStats)
        return options.longestHostText;
    if (read == &values::Figure16 || read == &values::SectionNumber ||
        read == &values::TodayCallersPage || read == &values::UserListPage ||
        read == &values::NewUsersOfMonth || read == &values::NewUsersNow ||
        read == &values::NewUsersPrevious || read == &values::NewUsersMax)
        return 6;  // "-32768"
    if (read == &values::Figure32 || read == &values::LeftToday || read == &values::TotalCalls ||
        read == &values::TotalUsers)
        return 11;  // "-2147483648"
    if (read == &values::Count16) return 5;
    if (read == &values::Date || read == &values::TodayText) return 12;
    if (read == &values::PageTime || read == &values::NowText) return 12;
    if (read == &values::MonthName || read == &values::WeekdayName ||
        read == &values::NewUsersMaxMonth)
        return longestName;
    if (read == &values::WeekdayNumber) return 1;
    if (read == &values::YearSince1900) return 3;
    if (read == &values::Year) return 5;
    if (read == &values::BytePercent || read == &values::FilePercent) return 4;
    if (read == &values::ByteRatio || read == &values::FileRatio) return 8;  // "65535:1"
    return 0;
}

// CheckText uses this twice: to choose the tokens that need room in their box, and to decide from
// the last token whether the plug-in writes the record's text at all.
bool IsDrawing(MacroFamily family) {
    return family == MacroFamily::kList || family == MacroFamily::kGrowthGraph ||
           family == MacroFamily::kUsageGraph || family == MacroFamily::kFileGraph ||
           family == MacroFamily::kUserRatioGraph;
}

// Whether a recognised name of the text table writes nothing in a text.
bool WritesNothingInText(const MacroRow& row) {
    switch (row.family) {
        case MacroFamily::kSetting:
        case MacroFamily::kDefineBar:
        case MacroFamily::kGrowthGraph:
        case MacroFamily::kUsageGraph:
        case MacroFamily::kFileGraph:
        case MacroFamily::kUserRatioGraph:
            return true;
        case MacroFamily::kList:
            return !SourceOf(row.list).topList;
        case MacroFamily::kValue:
            // USER.COMMENT is nothing in a screen too; the others are a screen's.
            return row.text == TextForm::kNothing && row.value.read != &values::Nothing;
        default:
            return false;
    }
}

bool Readable(const fs::path& path) {
    std::error_code error;
    // Asked before the open because on some systems a directory can be opened for reading too and
    // would pass as a file. Opening it then shows whether the rights suffice.
    if (!fs::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

std::optional<std::string> ReadWhole(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    // An empty file puts the fail bit on `buffer`, not on `in`, so it gives an empty string;
    // nullopt is kept for files that cannot be read.
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return buffer.str();
}

// A graph data file's entries: lines with a '=' up to the first without, at most 255.
int DataEntries(const std::string& contents) {
    // "A=1", "B=2", a blank line and "C=3" count 2, as the blank line has no '='. A last line
    // without a line end counts; a line end at the very end starts no further entry.
    int entries = 0;
    size_t start = 0;
    while (start < contents.size() && entries < 255) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        if (contents.substr(start, end - start).find('=') == std::string::npos) break;
        ++entries;
        start = end + 1;
    }
    return entries;
}

// ------------------------------------------------------------ the checker

class Checker {
  public:
    // One checker serves one file, since its flags, longest name and waiting findings carry over
    // from text to text. The options are kept by reference and have to outlive it.
    Checker(FileKind kind, std::string displayName, const CheckOptions& options)
        : kind_(kind), file_(std::move(displayName)), options_(options) {}

    // Moves the findings out, so it is to be called once, after the checks.
    std::vector<Finding> TakeFindings() { return std::move(findings_); }

    void CheckScreen(std::string_view bytes, const kivscr::BuildResult* source,
                     std::string_view sourceText);
    void CheckTextTemplate(std::string_view text);
    void Add(Finding finding) { findings_.push_back(std::move(finding)); }

  private:
    // Where a position of a text lies: the record it is in (screens), or
    // where the word begins (text templates).
    struct TextPlace {
        // A -1 offset or a 0 line says that the kind of file has no such place; Make decides by
        // the kind which of these it reads.
        int record = 0;
        long recordOffset = -1;  // of the count byte in a binary file
        long textOffset = -1;    // of the text's first byte in a binary file or a text template
        int line = 0;            // text form: the record's line
        std::string_view sourceLine;
        std::optional<Rect> rect;
    };

    bool TextTemplate() const { return kind_ == FileKind::kTextTemplate; }
    std::span<const MacroRow> Table() const { return TableOf(TextTemplate()); }

    Finding Make(const TextPlace& where, const ScannedText* text, size_t at, Severity severity,
                 FindingCode code, std::string message);
    void CheckText(const ScannedText& text, const TextPlace& where, bool shown,
                   const uint8_t* record);
    void CheckCarets(const ScannedText& text, const TextPlace& where);
    void CheckDrawing(const ScannedText::Token& token, const ScannedText& text,
                      const TextPlace& where, const uint8_t* record);
    void CheckStatistics(const ScannedText::Token& token, const ScannedText& text,
                         const TextPlace& where);
    void CheckButton(const RecordView& record, const TextPlace& where);
    void CheckChainedFile(const std::string& name, bool textTemplate, const TextPlace& where);
    // A text or button record, or the end of the screen, disarms the capture.
    void ReportUnusedDefineBar() {
        // The finding was made when the DEFINEBAR was met, so it carries that place and not the
        // one where it turned out to be unused.
        if (armedDefineBar_) Add(std::move(*armedDefineBar_));
        // A moved-from optional still holds a value; without the reset the next call would add a
        // second, emptied finding.
        armedDefineBar_.reset();
    }

    fs::path ScreenDirectory() const {
        // Without a screen directory the current one serves, and without a board directory the
        // screen directory does, so neither path is ever empty.
        return options_.screenDirectory.empty() ? fs::path(".") : options_.screenDirectory;
    }
    fs::path BoardDirectory() const {
        return options_.boardDirectory.empty() ? ScreenDirectory() : options_.boardDirectory;
    }

    FileKind kind_;
    std::string file_;
    const CheckOptions& options_;
    std::vector<Finding> findings_;
    // A view of the caller's text, set by CheckTextTemplate before the first finding is made.
    std::string_view whole_;               // the text template, for lines and columns
    // Only ever grows: once a name table sets longer names, the tokens and texts behind it are
    // measured with them.
    int longestName_ = kLongestTableName;  // month, weekday and hour names
    // Set at the first miss, so each absent statistics file is reported once per checked file and
    // not for every macro that reads it.
    bool missingCallsReported_ = false;
    bool missingUsersReported_ = false;
    // Screens: the lists on it and the paging buttons, the DEFINEBAR armed.
    bool hasTodayCallers_ = false;
    bool hasUserList_ = false;
    // Held back until the whole screen is read, since the list a button pages may stand in a later
    // record.
    std::vector<Finding> pagingButtons_[2];  // today's callers, user list
    std::optional<Finding> armedDefineBar_;
};

// The column (from 1, in characters) of byte `index` of the first string on a
// line of the text form.
int SourceColumn(std::string_view line, size_t index) {
    // Walks the source form of the string, where one byte of the text may take several: an escaped
    // backslash or quote takes two, \xNN takes four and a UTF-8 pair two. In the line t "\x41b"
    // index 1 moves from byte 3 to byte 7, which is column 8, the b.
    const size_t quote = line.find('"');
    if (quote == std::string_view::npos) return 1;
    size_t j = quote + 1;
    for (size_t k = 0; k < index && j < line.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(line[j]);
        if (c == '\\' && j + 1 < line.size() && (line[j + 1] == '\\' || line[j + 1] == '"'))
            j += 2;
        else if (c == '\\' && j + 1 < line.size() && line[j + 1] == 'x')
            j += 4;
        else if ((c == 0xC2 || c == 0xC3) && j + 1 < line.size())
            j += 2;
        else
            j += 1;
    }
    int column = 1;
    // UTF-8 continuation bytes are passed over, so the column counts characters. The second bound
    // matters because an escape cut off by the line's end can carry j past it.
    for (size_t i = 0; i < j && i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
    return column;
}

// Fills only the place fields that suit the kind of file, and FormatFinding later chooses its form
// by which are set. With a null `text` the finding stands for the whole record, or for the start
// of the word in a text template, and has no context.
Finding Checker::Make(const TextPlace& where, const ScannedText* text, size_t at, Severity severity,
                      FindingCode code, std::string message) {
    Finding finding;
    finding.file = file_;
    finding.severity = severity;
    finding.code = code;
    finding.message = std::move(message);
    finding.rect = where.rect;
    finding.place.record = where.record;
    if (text != nullptr) finding.place.context = ContextAround(text->text, at);
    switch (kind_) {
        case FileKind::kScreen:
            finding.place.offset = text != nullptr && where.textOffset >= 0
                                       ? where.textOffset + static_cast<long>(at)
                                       : where.recordOffset;
            break;
        case FileKind::kScreenText:
            finding.place.line = where.line;
            finding.place.column = text != nullptr ? SourceColumn(where.sourceLine, at) : 1;
            break;
        case FileKind::kTextTemplate: {
            const size_t offset = static_cast<size_t>(where.textOffset) + at;
            const std::string_view before = whole_.substr(0, offset);
            finding.place.line =
                1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
            const size_t lineStart = before.rfind('\n');
            finding.place.column =
                1 + static_cast<int>(offset -
                                     (lineStart == std::string_view::npos ? 0 : lineStart + 1));
            finding.place.offset = static_cast<long>(offset);
            break;
        }
    }
    return finding;
}

// Sorts the vanished carets into misspelt names, known names left open and stray carets. Two
// neighbouring carets around something like a name make one finding, not two: in "^FOO^" the caret
// at 4 is marked as consumed when the one at 0 is handled.
void Checker::CheckCarets(const ScannedText& text, const TextPlace& where) {
    const std::string& s = text.text;
    // Indexed by position in the text. That fits because the recorder keeps a pending caret only
    // if it lies before the end.
    std::vector<bool> consumed(s.size(), false);
    for (const size_t caret : text.vanished) {
        if (consumed[caret]) continue;
        // The next caret of any sort. If it opens a recognised token it is not among the vanished,
        // and the present caret stands alone.
        const size_t next = s.find('^', caret + 1);
        const bool nextVanishes =
            next != std::string::npos &&
            std::find(text.vanished.begin(), text.vanished.end(), next) != text.vanished.end();
        const std::string_view between =
            next == std::string::npos ? std::string_view()
                                      : std::string_view(s).substr(caret + 1, next - caret - 1);
        // A run without a letter, as in "^50^", or with a blank in it is taken for plain text, so
        // each of its carets is then judged singly. The casts keep bytes from 0x80 up from
        // counting as blanks.
        const bool nameLike =
            nextVanishes && !between.empty() && between.size() <= kLongestUnknownName &&
            std::none_of(between.begin(), between.end(),
                         [](char c) { return static_cast<unsigned char>(c) <= ' '; }) &&
            std::any_of(between.begin(), between.end(),
                        [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
        if (nameLike) {
            consumed[next] = true;
            const std::string name(between);
            const std::string shown = Latin1ToUtf8(name);
            Finding finding;
            // rfind with position 0 is a test of the beginning only, and Upper makes it blind to
            // case.
            if (Upper(name).rfind("INCLUDE:", 0) == 0) {
                finding =
                    Make(where, &text, caret, Severity::kError, FindingCode::kIncludeTakesNoName,
                         "^" + shown + "^ is no token, because INCLUDE: takes no file name " +
                             "(only ^INCLUDE:^ is one): the plug-in writes " + Quoted(shown) +
                             " as it stands");
            } else {
                std::string message = "unknown macro ^" + shown + "^: the plug-in writes " +
                                      Quoted(shown) + " as it stands";
                // A name from the other table is the likelier mistake, so the message then names
                // that table and makes no guesses. The nearest names still go into `suggestions`.
                const MacroRow* other = TokenOf(name, TableOf(!TextTemplate()));
                std::vector<std::string> nearest = NearestNames(name, TextTemplate());
                if (other != nullptr) {
                    message += std::string(", because ") + other->name + " is a macro of " +
                               (TextTemplate() ? "template screens" : "text templates") + " only";
                } else if (!nearest.empty()) {
                    message += "; did you mean ";
                    // Joins the names as prose: one as "A", two as "A or B", three as "A, B or C".
                    for (size_t i = 0; i < nearest.size(); ++i) {
                        if (i > 0) message += i + 1 == nearest.size() ? " or " : ", ";
                        message += nearest[i];
                    }
                    message += "?";
                }
                finding = Make(where, &text, caret, Severity::kError, FindingCode::kUnknownMacro,
                               std::move(message));
                finding.suggestions = std::move(nearest);
            }
            finding.name = shown;
            Add(std::move(finding));
            continue;
        }
        // A caret without its partner: a known name without its closing
        // caret is no token; any other caret just vanishes.
        const std::string_view after = std::string_view(s).substr(caret + 1);
        const MacroRow* open = nullptr;
        for (const MacroRow& row : Table()) {
            const std::string_view name = row.name;
            // Names that end in '=' or '(' are followed by their argument and not by a caret, so a
            // missing closing caret says nothing about them.
            if (name.back() == '=' || name.back() == '(') continue;
            // The longest name that fits wins; otherwise a short name that begins a longer one
            // would be reported in its stead. Case counts here.
            if (after.substr(0, name.size()) == name &&
                (open == nullptr || name.size() > std::strlen(open->name)))
                open = &row;
        }
        if (open != nullptr) {
            Add(Make(where, &text, caret, Severity::kError, FindingCode::kLoneCaret,
                     std::string("^") + open->name + " has no closing caret, so it is no token: " +
                         "the plug-in drops the caret and writes " + Quoted(open->name) +
                         " as it stands"));
        } else {
            Add(Make(where, &text, caret, Severity::kWarning, FindingCode::kLoneCaret,
                     "this caret has no partner and starts no macro name, so the plug-in drops " +
                         std::string("it from the text")));
        }
    }
}

void Checker::CheckStatistics(const ScannedText::Token& token, const ScannedText& text,
                              const TextPlace& where) {
    const StatisticsNeed need = StatisticsOf(*token.row, TextTemplate());
    // Does the same for both files; `reported` is a reference to the member flag, so setting it
    // lasts beyond this token.
    auto check = [&](bool needed, bool& reported, const char* upper, const char* lower) {
        if (!needed || reported) return;
        const char* name = TextTemplate() ? lower : upper;
        if (Readable(win::TranslatePath(name, BoardDirectory()))) return;
        reported = true;
        Add(Make(where, &text, token.caret, Severity::kError, FindingCode::kMissingStatistics,
                 std::string(token.row->name) + " reads the statistics file " + name +
                     ", which is not in the board directory " + BoardDirectory().string() +
                     ", so it shows nothing"));
    };
    check(need.calls, missingCallsReported_, kStatsFileName, kStatsFileNameLower);
    check(need.users, missingUsersReported_, kUserListFileName, kUserListFileNameLower);
}

// Says why a list or graph would draw nothing in its box. Needs the bytes of a screen's text
// record, so text templates must not get here.
void Checker::CheckDrawing(const ScannedText::Token& token, const ScannedText& text,
                           const TextPlace& where, const uint8_t* record) {
    const MacroRow& row = *token.row;
    const int lineHeight = record[screenfile::kTextLineHeightOffset];
    const screenfile::Rect rect = screenfile::TextRecordRect(record);
    // Kept to 16 bits: a box with right 10 and left 20 counts as 65526 wide, not as negative.
    const auto width = static_cast<uint16_t>(rect.right - rect.left);
    const auto height = static_cast<uint16_t>(rect.bottom - rect.top);
    auto fault = [&](Severity severity, const std::string& why) {
        Add(Make(where, &text, token.caret, severity, FindingCode::kNoRoomToDraw,
                 std::string(row.name) + " " + why));
    };
    if (row.family == MacroFamily::kList) {
        // The zero test has to come before the division. A box 10 units high with line height 16
        // gives 10 / 16 = 0 rows; the width does not matter to a list.
        if (lineHeight == 0)
            fault(Severity::kError, "is in a text box of line height 0, so the list writes no row");
        else if (height / lineHeight == 0)
            fault(Severity::kError, "is in a box " + std::to_string(height) +
                                        " units high, lower than its line height " +
                                        std::to_string(lineHeight) + ", so the list writes no row");
        return;
    }
    // Has no slots, so it leaves before the division below.
    if (row.family == MacroFamily::kUserRatioGraph) return;
    // Growth and usage graphs have a fixed number of slots, a file graph one for each entry of its
    // data file. A drawing family added later needs its slots set here, as 0 would be divided by
    // below.
    int slots = 0;
    if (row.family == MacroFamily::kGrowthGraph) slots = 12;
    if (row.family == MacroFamily::kUsageGraph) slots = 24;
    if (row.family == MacroFamily::kFileGraph) {
        std::string name(text.text.substr(token.argument));
        // The name runs to the next caret, or to the end of the text without one, and is cut at 79
        // bytes. An empty name is handled like an unreadable file.
        name = name.substr(0, std::min(name.find('^'), kArgumentNameSize));
        const std::optional<std::string> data =
            name.empty() ? std::nullopt : ReadWhole(win::TranslatePath(name, BoardDirectory()));
        if (!data) {
            Add(Make(where, &text, token.caret, Severity::kError, FindingCode::kMissingFile,
                     std::string(row.name) + " reads the data file " + Quoted(Latin1ToUtf8(name)) +
                         ", which cannot be read in " + BoardDirectory().string() +
                         ", so the graph draws nothing"));
            return;
        }
        slots = DataEntries(*data);
        // Besides reporting the file, the return keeps a slot count of 0 away from the division.
        if (slots == 0) {
            Add(Make(where, &text, token.caret, Severity::kError, FindingCode::kMissingFile,
                     "the data file " + Quoted(Latin1ToUtf8(name)) + " of " + row.name +
                         " holds no label=value line, so the graph draws nothing"));
            return;
        }
    }
    if (lineHeight == 0) {
        fault(Severity::kError, "is in a text box of line height 0, so the graph draws nothing");
    } else if (width / slots == 0) {
        fault(Severity::kError, "is in a box " + std::to_string(width) +
                                    " units wide, narrower than its " + std::to_string(slots) +
                                    " slots, so the graph draws nothing");
    } else if (row.graph.form == GraphForm::kBar && height == 0) {
        fault(Severity::kError, "is in a box 0 units high, so no bar can rise");
    }
}

// Takes one text through every check. The loop looks at each token on its own and gathers the
// length and whether the text is written; carets and length are judged after it, when both are
// known. `record` may be null for a text template, which leaves each turn before CheckDrawing.
void Checker::CheckText(const ScannedText& text, const TextPlace& where, bool screen,
                        const uint8_t* record) {
    // Which tokens the run gets to: a screen's record is written only when its
    // last token is no drawing one.
    bool written = true;
    // Literal text plus the longest value of each value macro: 250 literal characters and one
    // value of up to 11 make 261.
    size_t longest = text.literalLength;
    for (const ScannedText::Token& token : text.tokens) {
        const MacroRow& row = *token.row;
        // Overwritten at each token on purpose, so that after the loop it speaks of the last one.
        // A text without tokens counts as written.
        written = !IsDrawing(row.family);
        CheckStatistics(token, text, where);
        if (row.family == MacroFamily::kValue)
            longest += static_cast<size_t>(LongestValue(row, options_, longestName_));
        if (row.family == MacroFamily::kNameTable) {
            // Names a template sets may be longer than Windows' (49 characters an item).
            const std::string_view items = std::string_view(text.text).substr(token.argument);
            size_t start = 0;
            // The bound includes the end so that the last item, which has no comma behind it, is
            // measured too. "Jan,February" gives 3 and 8, which change nothing while longestName_
            // is at least 20.
            while (start <= items.size()) {
                size_t end = items.find(',', start);
                if (end == std::string_view::npos) end = items.size();
                longestName_ =
                    std::max(longestName_, static_cast<int>(std::min<size_t>(end - start, 49)));
                start = end + 1;
            }
        }
        if (!screen) {
            if (WritesNothingInText(row))
                Add(Make(where, &text, token.caret, Severity::kWarning, FindingCode::kWritesNothing,
                         TokenText(row) + " draws or sets something of a screen, which a text " +
                             "template has not, so the text plug-in writes nothing for it"));
            if (row.family == MacroFamily::kNestedProcess) {
                std::string name(text.text.substr(token.argument));
                // The name stops at ')' or '^', whichever comes first, or at 79 bytes if neither
                // does.
                name = name.substr(0, std::min(name.find_first_of(")^"), kArgumentNameSize));
                CheckChainedFile(name, true, where);
            }
            continue;
        }
        if (IsDrawing(row.family)) {
            if (row.family == MacroFamily::kList) {
                // Noted for the end of the screen, where these flags decide whether the paging
                // buttons held back are reported.
                if (row.list == ListKind::kTodayCallers) hasTodayCallers_ = true;
                if (row.list == ListKind::kUserList) hasUserList_ = true;
            }
            CheckDrawing(token, text, where, record);
        }
        // Made now, while the place is at hand, but added only if no shape record follows. A
        // second DEFINEBAR in the same text takes the place of the first.
        if (row.family == MacroFamily::kDefineBar)
            armedDefineBar_ =
                Make(where, &text, token.caret, Severity::kError, FindingCode::kDefineBarNoShape,
                     "DEFINEBAR has no shape record behind it (before the next text or button), " +
                         std::string("so the bars keep the plain box"));
    }
    // The carets of a text made of carets alone stay when nothing is recognised.
    const bool caretsStay = screen && text.tokens.empty() && text.literalLength == 0;
    // If a drawing token comes last the record's text is not written, so lost carets and excess
    // length would have no effect and are not reported.
    if (written && !caretsStay) CheckCarets(text, where);
    if (screen && written && longest > static_cast<size_t>(screenfile::kMaxRecordText))
        Add(Make(where, &text, 0, Severity::kWarning, FindingCode::kTextTooLong,
                 "with the longest values of its macros this text grows to " +
                     std::to_string(longest) + " characters, and the plug-in cuts it at " +
                     std::to_string(screenfile::kMaxRecordText)));
}

// Looks for a screen or text template that another file starts. The checks go from the name itself
// to the disk, and each ends the search, so one reference gives at most one finding.
void Checker::CheckChainedFile(const std::string& name, bool textTemplate, const TextPlace& where) {
    const std::string shown = Latin1ToUtf8(name);
    const char* what = textTemplate ? "text template" : "screen";
    // Only a text template that names another text template counts as a missing file; whatever a
    // screen starts counts as a missing screen.
    const FindingCode code =
        textTemplate && TextTemplate() ? FindingCode::kMissingFile : FindingCode::kMissingScreen;
    auto fault = [&](const std::string& why) {
        Add(Make(where, nullptr, 0, Severity::kError, code, why));
        // Make got no text and so left the context empty; the name stands in for it. The finding
        // just added is the last one.
        if (kind_ == FileKind::kTextTemplate) findings_.back().place.context = shown;
    };
    if (name.empty()) {
        fault(std::string("the ") + what + " to run has no name");
        return;
    }
    // Tested before a path is built, so a name that leads out of the directory is never looked up.
    if (win::LeavesDirectory(name)) {
        fault("the host opens only bare names in its screen directory, and " + Quoted(shown) +
              " is none");
        return;
    }
    const fs::path path = win::TranslatePath(name, ScreenDirectory());
    if (Readable(path)) return;
    // A screen may stand in the directory in kivscr's text form still.
    if (!textTemplate) {
        // "MENU.SCR" is also looked for as "MENU.txt" and "MENU.TXT". Both spellings are tried
        // since file names may be told apart by case.
        const fs::path stem = fs::path(name).stem();
        for (const char* extension : {".txt", ".TXT"}) {
            if (Readable(win::TranslatePath(stem.string() + extension, ScreenDirectory()))) return;
        }
    }
    fault(std::string("the ") + what + " " + Quoted(shown) + " is not in the screen directory " +
          ScreenDirectory().string());
}

// Handles two sorts of button: host-defined ones, whose text may be a paging name, and those that
// call a plug-in, whose parameter may name a file to run. Other actions pass without a check.
void Checker::CheckButton(const RecordView& record, const TextPlace& where) {
    using namespace screenfile;
    const uint8_t action = record.Byte(kButtonActionOffset);
    const std::string text(record.StringAt(kButtonTextOffset));
    if (action == kButtonActionHostDefined) {
        static constexpr const char* kTodayNames[] = {"^TODAYCALLERS.NEXT^", "^TODAYCALLERS.PREV^"};
        static constexpr const char* kUserNames[] = {"^USERLIST.NEXT^", "^USERLIST.PREV^",
                                                     "^MORE.NEXT^", "^MORE.PREV^"};
        // An exact paging name makes a finding at once, but it waits in pagingButtons_ until
        // CheckScreen knows whether the list is there.
        for (const char* name : kTodayNames)
            if (text == name)
                pagingButtons_[0].push_back(
                    Make(where, nullptr, 0, Severity::kWarning, FindingCode::kPagingWithoutList,
                         "the button " + text + " pages today's callers, but no list of today's " +
                             "callers is on this screen"));
        for (const char* name : kUserNames)
            if (text == name)
                pagingButtons_[1].push_back(
                    Make(where, nullptr, 0, Severity::kWarning, FindingCode::kPagingWithoutList,
                         "the button " + text +
                             " pages the user list, but no user list is on this " + "screen"));
        // A text near a paging name: the driver compares them exactly, case
        // and carets included, and leaves any other button as it is.
        std::vector<const char*> names(std::begin(kTodayNames), std::end(kTodayNames));
        names.insert(names.end(), std::begin(kUserNames), std::end(kUserNames));
        const char* nearest = nullptr;
        // Starting at 3 lets only distances 0 to 2 through. "^USERLIST.NXT^" is 1 away from
        // "^USERLIST.NEXT^"; the same name in lower case is 0 away after Upper, yet not equal, and
        // is reported as well. Of equal distances the first name wins.
        size_t best = 3;
        for (const char* name : names) {
            if (text == name) return;
            const size_t distance = EditDistance(Upper(text), name);
            if (distance < best) {
                best = distance;
                nearest = name;
            }
        }
        if (nearest != nullptr)
            Add(Make(where, nullptr, 0, Severity::kError, FindingCode::kNotAPagingName,
                     "the button text " + Quoted(Latin1ToUtf8(text)) +
                         " is no paging name, which must stand exactly as " + nearest +
                         ", so the button keeps the host's own action"));
        return;
    }
    if (action != kButtonActionCallPlugin) return;
    // The parameter follows the end of the button's text. A record that stops there has none, and
    // reading on without the test would leave the record.
    const int parameterAt = record.StringEnd(kButtonTextOffset);
    if (!record.Has(parameterAt, 1)) return;
    const std::string parameter(record.StringAt(parameterAt));
    // Split at white space: KIVPRO.DLL has its screen in the first word, KIVPROTP.DLL its template
    // in the second. A missing word stays empty, and CheckChainedFile reports it as having no
    // name.
    std::istringstream words(parameter);
    std::string first;
    std::string second;
    words >> first >> second;
    if (EqualNoCase(text, "KIVPRO.DLL")) CheckChainedFile(first, false, where);
    if (EqualNoCase(text, "KIVPROTP.DLL")) CheckChainedFile(second, true, where);
}

// Walks the records of a screen in order. For the text form `bytes` is the built screen, while
// `source` and `sourceText` serve to lead a finding back to its line; for a binary file `source`
// is null and places are byte offsets.
void Checker::CheckScreen(std::string_view bytes, const kivscr::BuildResult* source,
                          std::string_view sourceText) {
    using namespace screenfile;
    if (bytes.empty()) {
        Add(Make({}, nullptr, 0, Severity::kError, FindingCode::kBadRecord,
                 "the file is empty: a screen starts with its leading byte"));
        return;
    }
    // The lines of the text form, to place findings.
    std::vector<std::string_view> lines;
    if (source != nullptr) {
        size_t start = 0;
        // Line n of the source is lines[n - 1]. The entries are views into sourceText and go into
        // the place of each record.
        while (start <= sourceText.size()) {
            size_t end = sourceText.find('\n', start);
            if (end == std::string_view::npos) end = sourceText.size();
            lines.push_back(sourceText.substr(start, end - start));
            start = end + 1;
        }
    }
    Reader reader(bytes);
    RecordView record;
    int index = 0;
    for (Reader::Item item = reader.Next(record); item != Reader::Item::kEnd;
         item = reader.Next(record)) {
        // Counted before empty items are skipped, because the numbers must match itemLines, which
        // is read at index - 1.
        ++index;
        TextPlace where;
        where.record = index;
        if (item == Reader::Item::kEmpty) continue;
        where.recordOffset =
            static_cast<long>(record.data() - reinterpret_cast<const uint8_t*>(bytes.data()));
        if (source != nullptr && static_cast<size_t>(index) <= source->itemLines.size()) {
            where.line = source->itemLines[static_cast<size_t>(index) - 1];
            if (where.line >= 1 && static_cast<size_t>(where.line) <= lines.size())
                where.sourceLine = lines[static_cast<size_t>(where.line) - 1];
        }
        // Nothing can be read behind a record that is cut short, so the loop ends; the findings
        // held back are still settled below.
        if (item == Reader::Item::kTruncated) {
            Add(Make(where, nullptr, 0, Severity::kError, FindingCode::kBadRecord,
                     "the last record is cut short: its count byte says " +
                         std::to_string(record.Count()) + " bytes, but the file ends after " +
                         std::to_string(record.size() - 1)));
            break;
        }
        const uint8_t type = record.TypeByte();
        // A shape gives an armed DEFINEBAR what it needs, so the finding is dropped. The record
        // types that reach the last cases below neither drop nor report it.
        if (IsShapeRecordType(type)) {
            armedDefineBar_.reset();
            continue;
        }
        switch (static_cast<RecordType>(type)) {
            case RecordType::kText: {
                ReportUnusedDefineBar();
                if (record.size() < static_cast<size_t>(kTextOffset)) {
                    Add(Make(where, nullptr, 0, Severity::kError, FindingCode::kBadRecord,
                             "this text record holds " + std::to_string(record.Count()) +
                                 " bytes, too short for its font, colour and rectangle"));
                    break;
                }
                // A zeroed buffer of full size: CheckDrawing reads at fixed offsets, and bytes a
                // short record lacks then read as 0.
                uint8_t copy[kRecordBufferSize] = {};
                std::memcpy(copy, record.data(), record.size());
                const screenfile::Rect rect = TextRecordRect(copy);
                where.rect = Rect{rect.left, rect.top, rect.right, rect.bottom};
                where.textOffset = where.recordOffset + kTextOffset;
                const ScannedText text = Scan(record.StringAt(kTextOffset), ScreenMacros());
                CheckText(text, where, true, copy);
                break;
            }
            case RecordType::kButton:
                ReportUnusedDefineBar();
                // "<=" asks for at least one byte of text behind the action, whereas a text record
                // may end right where its text would start.
                if (record.size() <= static_cast<size_t>(kButtonTextOffset)) {
                    Add(Make(where, nullptr, 0, Severity::kError, FindingCode::kBadRecord,
                             "this button record is too short for its action and text"));
                    break;
                }
                CheckButton(record, where);
                break;
            case RecordType::kLine:
            case RecordType::kPieSlice:
            case RecordType::kDisplayLibrary:
                break;
            default:
                Add(Make(where, nullptr, 0, Severity::kWarning, FindingCode::kBadRecord,
                         "record type " + std::to_string(type) +
                             " is none the suite knows; the plug-in copies it as it stands"));
                break;
        }
    }
    // The end of the screen counts like a text or button: a DEFINEBAR still armed here has met no
    // shape.
    ReportUnusedDefineBar();
    if (!hasTodayCallers_)
        for (Finding& finding : pagingButtons_[0]) Add(std::move(finding));
    if (!hasUserList_)
        for (Finding& finding : pagingButtons_[1]) Add(std::move(finding));
}

// Feeds the text to the scan in the pieces the plug-in reads. Only blanks part words, so line ends
// stay inside them, and a macro with a blank in it falls into two words and is not recognised.
void Checker::CheckTextTemplate(std::string_view text) {
    whole_ = text;
    size_t at = 0;
    while (at < text.size()) {
        size_t length = 0;
        // A run of 300 characters without a blank becomes pieces of 254 and 46, and a token across
        // that border is not seen as one.
        while (at + length < text.size() && text[at + length] != ' ' && length < kTextWordPiece)
            ++length;
        TextPlace where;
        where.textOffset = static_cast<long>(at);
        const ScannedText word = Scan(text.substr(at, length), TextMacros());
        CheckText(word, where, false, nullptr);
        at += length;
        // Skips one blank; a second one gives an empty word. The loop always moves on, since a
        // length of 0 occurs only when a blank stands at `at`.
        if (at < text.size() && text[at] == ' ') ++at;
    }
}

}  // namespace

// These names go into the text and the JSON output, so changing one affects whoever filters by it.
// The switch has no default, which lets a compiler warn about a code without a name; the last
// return is for values outside the enumeration.
const char* FindingCodeName(FindingCode code) {
    switch (code) {
        case FindingCode::kUnknownMacro:
            return "unknown-macro";
        case FindingCode::kLoneCaret:
            return "lone-caret";
        case FindingCode::kTextTooLong:
            return "text-too-long";
        case FindingCode::kNoRoomToDraw:
            return "no-room-to-draw";
        case FindingCode::kWritesNothing:
            return "writes-nothing";
        case FindingCode::kMissingFile:
            return "missing-file";
        case FindingCode::kIncludeTakesNoName:
            return "include-takes-no-name";
        case FindingCode::kDefineBarNoShape:
            return "definebar-without-shape";
        case FindingCode::kPagingWithoutList:
            return "paging-without-list";
        case FindingCode::kNotAPagingName:
            return "not-a-paging-name";
        case FindingCode::kMissingScreen:
            return "missing-screen";
        case FindingCode::kBadRecord:
            return "bad-record";
        case FindingCode::kMissingStatistics:
            return "missing-statistics";
        case FindingCode::kUnreadable:
            return "unreadable";
    }
    return "unknown";
}

const char* SeverityName(Severity severity) {
    return severity == Severity::kError ? "error" : "warning";
}

// Offers the table names closest to a misspelt one, nearest first and at most `count` of them. The
// result is empty if none is near enough.
std::vector<std::string> NearestNames(std::string_view text, bool textTemplate, size_t count) {
    // A name with a value or an argument is compared up to its '=' or '('.
    std::string wanted = Upper(text);
    const size_t cut = wanted.find_first_of("=(");
    // The sign itself is kept, as the table's names end in it: "NAME=5" is compared as "NAME=".
    if (cut != std::string::npos) wanted.resize(cut + 1);
    // A third of the length, held between 1 and 3: 5 characters allow 1 change, 8 allow 2, 12 or
    // more allow 3. Without the limit a short name would be near to almost anything.
    const size_t limit = std::max<size_t>(1, std::min<size_t>(3, wanted.size() / 3));
    struct Near {
        size_t distance;
        size_t position;
        std::string name;
    };
    std::vector<Near> near;
    const std::span<const MacroRow> table = TableOf(textTemplate);
    for (size_t i = 0; i < table.size(); ++i) {
        const std::string name = table[i].name;
        const size_t distance = EditDistance(wanted, name);
        if (distance <= limit) near.push_back({distance, i, name});
    }
    // Stable, so names at the same distance stay in the order of the table.
    std::stable_sort(near.begin(), near.end(),
                     [](const Near& a, const Near& b) { return a.distance < b.distance; });
    std::vector<std::string> names;
    for (const Near& n : near) {
        if (names.size() == count) break;
        names.push_back(n.name);
    }
    return names;
}

// The contents decide before the extension: a file whose first real line starts with "screen " is
// the text form, even if it is called .scr. Only then does .scr mean a binary screen, and
// everything else is a text template.
FileKind DetectKind(const fs::path& path, std::string_view contents) {
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string_view::npos) end = contents.size();
        std::string_view line = contents.substr(start, end - start);
        start = end + 1;
        // '\r' is among the blanks so that an empty line ending in CR LF is passed over too.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) continue;
        if (line[first] == '#') continue;
        if (line.substr(first, 7) == "screen ") return FileKind::kScreenText;
        // Only the first line that is neither blank nor a '#' line is judged; "screen " further
        // down means nothing.
        break;
    }
    if (EqualNoCase(path.extension().string(), ".scr")) return FileKind::kScreen;
    return FileKind::kTextTemplate;
}

std::vector<Finding> CheckContents(std::string_view contents, FileKind kind,
                                   const std::string& displayName, const CheckOptions& options) {
    Checker checker(kind, displayName, options);
    switch (kind) {
        case FileKind::kScreen:
            checker.CheckScreen(contents, nullptr, {});
            break;
        case FileKind::kScreenText: {
            const kivscr::BuildResult built = kivscr::BuildScreen(contents);
            // A text form that does not build has no records to look at, so the failing line is
            // the only finding.
            if (!built.ok) {
                Finding finding;
                finding.file = displayName;
                finding.place.line = built.line;
                finding.place.column = 1;
                finding.code = FindingCode::kUnreadable;
                finding.message = "this line does not build: " + built.error;
                checker.Add(std::move(finding));
                break;
            }
            checker.CheckScreen(built.screen, &built, contents);
            break;
        }
        case FileKind::kTextTemplate:
            checker.CheckTextTemplate(contents);
            break;
    }
    // In file order: the findings that wait for the end of a screen (paging
    // buttons, DEFINEBAR) go back to their records.
    std::vector<Finding> findings = checker.TakeFindings();
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        if (a.place.line != b.place.line) return a.place.line < b.place.line;
        if (a.place.record != b.place.record) return a.place.record < b.place.record;
        return a.place.column < b.place.column;
    });
    return findings;
}

std::vector<Finding> CheckFile(const fs::path& path, const CheckOptions& options) {
    const std::optional<std::string> contents = ReadWhole(path);
    if (!contents) {
        Finding finding;
        finding.file = path.string();
        finding.code = FindingCode::kUnreadable;
        finding.message = "the file cannot be read";
        return {finding};
    }
    // A copy, so the directory filled in below stays with this file and the caller's options do
    // not change. It lives until the check is done, as the checker refers to it.
    CheckOptions local = options;
    // Beside the file, named in full in the messages.
    if (local.screenDirectory.empty()) {
        std::error_code error;
        // Made absolute so that messages can name the directory in full. If that fails the path's
        // own parent serves, and "." for a bare file name.
        local.screenDirectory = fs::absolute(path, error).lexically_normal().parent_path();
        if (error || local.screenDirectory.empty()) local.screenDirectory = path.parent_path();
        if (local.screenDirectory.empty()) local.screenDirectory = ".";
    }
    // A kind given by the caller wins over the guess from the contents.
    const FileKind kind = options.kind ? *options.kind : DetectKind(path, *contents);
    return CheckContents(*contents, kind, path.string(), local);
}

std::vector<Finding> CheckBoard(const fs::path& directory, const CheckOptions& options) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        const std::string extension = Upper(entry.path().extension().string());
        if ((extension == ".SCR" || extension == ".TXT") && entry.is_regular_file(error))
            files.push_back(entry.path());
    }
    // A directory is listed in no particular order; sorting makes the report the same from run to
    // run.
    std::sort(files.begin(), files.end());
    CheckOptions local = options;
    // Set once for all files, so that each looks for its screens and templates in the same place.
    // CheckFile fills in a directory of its own only when this is empty.
    if (local.screenDirectory.empty()) local.screenDirectory = directory;
    std::vector<Finding> findings;
    if (error) {
        Finding finding;
        finding.file = directory.string();
        finding.code = FindingCode::kUnreadable;
        finding.message = "the board's directory cannot be read";
        findings.push_back(std::move(finding));
    }
    for (const fs::path& file : files) {
        std::vector<Finding> found = CheckFile(file, local);
        findings.insert(findings.end(), std::make_move_iterator(found.begin()),
                        std::make_move_iterator(found.end()));
    }
    return findings;
}

bool HasErrors(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::kError; });
}

// Lines come first, as findings of the text form have both a line and a record: "menu.txt:12:5:
// error: ..." as against "MENU.SCR: record 3, byte 120: error: ...". With neither, only the file
// is named.
std::string FormatFinding(const Finding& finding) {
    std::string out = finding.file;
    const Place& place = finding.place;
    if (place.line > 0) {
        out += ":" + std::to_string(place.line) + ":" + std::to_string(place.column);
    } else if (place.record > 0) {
        out += ": record " + std::to_string(place.record);
        if (place.offset >= 0) out += ", byte " + std::to_string(place.offset);
    }
    out += std::string(": ") + SeverityName(finding.severity) + ": " + finding.message + " [" +
           FindingCodeName(finding.code) + "]\n";
    // The context helps where there is no line to turn to, so it is printed for binary screens and
    // left out wherever a line is given.
    if (!place.context.empty() && place.line == 0) out += "    " + place.context + "\n";
    return out;
}

namespace {

// Escapes what JSON forbids in a string. Bytes from 0x80 up go through unchanged, so the text has
// to be UTF-8 already.
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    out += escape;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

}  // namespace

// Fields without a value are left out and not written as null, so a reader must allow for their
// absence; file, severity, code and message are there for each finding. No findings give an empty
// array with both counts 0.
std::string FindingsJson(const std::vector<Finding>& findings) {
    std::string out = "{\"findings\":[";
    int errors = 0;
    for (size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        if (f.severity == Severity::kError) ++errors;
        if (i > 0) out += ",";
        out += "\n{\"file\":" + JsonString(f.file);
        if (f.place.line > 0)
            out += ",\"line\":" + std::to_string(f.place.line) +
                   ",\"column\":" + std::to_string(f.place.column);
        if (f.place.record > 0) out += ",\"record\":" + std::to_string(f.place.record);
        if (f.place.offset >= 0) out += ",\"offset\":" + std::to_string(f.place.offset);
        out += std::string(",\"severity\":\"") + SeverityName(f.severity) + "\"";
        out += std::string(",\"code\":\"") + FindingCodeName(f.code) + "\"";
        out += ",\"message\":" + JsonString(f.message);
        if (!f.place.context.empty()) out += ",\"context\":" + JsonString(f.place.context);
        if (!f.name.empty()) out += ",\"name\":" + JsonString(f.name);
        if (!f.suggestions.empty()) {
            out += ",\"suggestions\":[";
            for (size_t s = 0; s < f.suggestions.size(); ++s)
                out += (s > 0 ? "," : "") + JsonString(f.suggestions[s]);
            out += "]";
        }
        if (f.rect)
            out += ",\"rect\":[" + std::to_string(f.rect->left) + "," +
                   std::to_string(f.rect->top) + "," + std::to_string(f.rect->right) + "," +
                   std::to_string(f.rect->bottom) + "]";
        out += "}";
    }
    out += "\n],\"errors\":" + std::to_string(errors) +
           ",\"warnings\":" + std::to_string(static_cast<int>(findings.size()) - errors) + "}\n";
    return out;
}

}  // namespace templatecheck
