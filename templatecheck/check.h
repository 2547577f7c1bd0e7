// The template checker: reads template screens (the host's binary files and
// kivscr's text form) and text templates with the rules the plug-ins follow,
// and says what in them would show a caller a blank or a broken screen, each
// finding with its place, a severity and one sentence of reason. It changes
// nothing and runs nothing of the plug-ins: it walks the texts with the same
// token scan and the same macro table (macros/), and looks at the records and
// files the plug-ins would read.
//
// Used by `kivscr check`, the previewer's findings panel and any host that
// lists the findings of a board's screens.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace templatecheck {

// Errors show the caller something broken or nothing at all; warnings may,
// depending on the caller's values or on what the sysop meant.
enum class Severity : uint8_t { kWarning, kError };

enum class FileKind : uint8_t {
    kScreen,        // a host screen file (binary)
    kScreenText,    // a screen in kivscr's text form
    kTextTemplate,  // a template of the text plug-in
};

// What a finding is about; its name (FindingCodeName) is stable for scripts.
enum class FindingCode : uint8_t {
    kUnknownMacro,        // a name between carets that no macro has
    kLoneCaret,           // a caret without its partner
    kTextTooLong,         // the expansion can pass the 240 characters a record holds
    kNoRoomToDraw,        // a list or graph whose box is too small for a row or bar
    kWritesNothing,       // a screen-only macro in a text template
    kMissingFile,         // a graph data file or nested template that cannot be read
    kIncludeTakesNoName,  // '^INCLUDE:name^', which is no token
    kDefineBarNoShape,    // DEFINEBAR with no shape record behind it
    kPagingWithoutList,   // a paging button on a screen without its list
    kNotAPagingName,      // a button text near a paging name, which is compared exactly
    kMissingScreen,       // a button that chains to a screen not in the screen directory
    kBadRecord,           // a record cut short, too short for its type, or of unknown type
    kMissingStatistics,   // a statistics file that a macro reads is not on the board
    kUnreadable,          // the file itself cannot be read or built
};
const char* FindingCodeName(FindingCode code);
const char* SeverityName(Severity severity);

struct Rect {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
};

// Where a finding is. A screen in text form has its line and column; a binary
// screen its record number, the byte offset (of the caret, or of the record's
// count byte) and the text around the caret; a text template line and column.
// Numbers count from 1; 0 (or -1 for the offset) stands for "none".
struct Place {
    int line = 0;
    int column = 0;
    int record = 0;       // the item after the leading byte, from 1 (screens)
    long offset = -1;     // byte offset in the file
    std::string context;  // the text around the place, as the template has it
};

struct Finding {
    std::string file;
    Place place;
    Severity severity = Severity::kError;
    FindingCode code = FindingCode::kUnknownMacro;
    std::string message;  // one sentence
    // Nearest macro names, for an unknown name.
    std::vector<std::string> suggestions;
    // The text between the carets of an unknown name, as the plug-in writes it.
    std::string name;
    // The rectangle of the record the finding is about (screens), to outline it.
    std::optional<Rect> rect;
};

struct CheckOptions {
    // Where chained screens and nested templates are looked for (the host's
    // screen directory); empty: the checked file's own directory.
    std::filesystem::path screenDirectory;
    // Where the plug-ins run and find the statistics files and graph data
    // files; empty: the screen directory.
    std::filesystem::path boardDirectory;
    // The longest text the host can give for one of the caller's or the
    // board's texts (USER.CITY, BBS.NAME ...), for the length check.
    int longestHostText = 40;
    // Force the kind; otherwise it is told from the name and the contents.
    std::optional<FileKind> kind;
};

// The kind of a file: the text form when its first line that is neither
// blank nor a comment is 'screen N'; a binary screen when its name ends in
// .scr; else a text template.
FileKind DetectKind(const std::filesystem::path& path, std::string_view contents);

// Checks one file; `displayName` is what the findings carry as their file.
std::vector<Finding> CheckContents(std::string_view contents, FileKind kind,
                                   const std::string& displayName, const CheckOptions& options);
// Reads and checks the file at `path`. A file that cannot be read is one
// error finding.
std::vector<Finding> CheckFile(const std::filesystem::path& path, const CheckOptions& options = {});

// Checks every screen (*.SCR) and text template (*.TXT) of a board's screen
// directory, names compared without regard to case, in name order: what a
// sysop page lists for the whole board. `options.screenDirectory` is taken
// as `directory` when empty.
std::vector<Finding> CheckBoard(const std::filesystem::path& directory,
                                const CheckOptions& options = {});

bool HasErrors(const std::vector<Finding>& findings);

// "FILE:LINE:COLUMN: error: MESSAGE" (or "FILE: record N, byte B: ..."),
// followed by the context line when there is one.
std::string FormatFinding(const Finding& finding);
// {"findings":[{...}, ...], "errors":N, "warnings":N}, one object for all.
std::string FindingsJson(const std::vector<Finding>& findings);

// The names of a table nearest to `text` (an unknown name between carets),
// at most `count`, nearest first.
std::vector<std::string> NearestNames(std::string_view text, bool textTemplate, size_t count = 3);

}  // namespace templatecheck
