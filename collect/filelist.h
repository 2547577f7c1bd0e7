// The file list: the libraries the dialog offers, the options it hands back,
// the users to pick an uploader from, and the generation of the list itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "collect/output.h"
#include "collect/progress.h"

namespace grail {
class GrailClient;
}

namespace collect {

// Flags of the options record.
inline constexpr uint8_t kShowDescription = 1;  // radio button 106
inline constexpr uint8_t kShowUploaders = 2;    // radio button 109
inline constexpr uint8_t kShowNothing = 4;      // radio button 110
inline constexpr uint8_t kShowDownloads = 8;    // check box 107
inline constexpr uint8_t kShowLocalPath = 16;   // check box 111
inline constexpr uint8_t kIncludeEmpty = 32;    // check box 114
inline constexpr uint8_t kOneUploader = 64;     // an uploader was chosen

// Buffer sizes of the selection the dialog hands back.
inline constexpr int kFileListPathSize = 130;  // the output path: 129 characters
inline constexpr int kDateTextSize = 9;        // a date text: 8 characters
inline constexpr int kOptionTextSize = 130;    // 129 characters

// The options record, fields in the dialog's order.
struct FileListOptions {
    char fromDate[kDateTextSize] = "";
    char toDate[kDateTextSize] = "";
    uint8_t flags = kShowDescription;
    char missingDescription[kOptionTextSize] = "";
    char uploaderLine[kOptionTextSize] = "";  // set only with kOneUploader
    int32_t uploaderId = 0;                   // set only with kOneUploader
};

struct ConferenceName {
    int32_t id;
    std::string name;
    std::string Text() const;  // "%04ld %s"
};

struct LibraryEntry {
    int32_t id;
    uint8_t writable;  // 1: writable
    std::string name;
    std::string path;
    int32_t conferenceId;
    std::string conferenceName;
    // The working list's text: "%04ld|%d|%s|%s|%04ld".
    std::string Text() const;
    // The visible list's text: "%s / %s %s" of the conference name, the
    // library name and "(Writable)" or nothing.
    std::string VisibleText() const;
};

// The dialog's set-up: the conferences, then each one's libraries.
class LibraryList {
  public:
    // False when Grail stopped answering: the lists keep what they had.
    bool Fill(grail::GrailClient& client, Progress& progress);
    const std::vector<ConferenceName>& Conferences() const { return conferences_; }
    // Parallel to the visible list.
    const std::vector<LibraryEntry>& Libraries() const { return libraries_; }

  private:
    std::vector<ConferenceName> conferences_;
    std::vector<LibraryEntry> libraries_;
};

// The select-user dialog's entries: "%04ld %s %s" of the user id and the two
// name parts, each cased as a name. False when Grail stopped answering.
bool ReadUserList(grail::GrailClient& client, std::vector<std::string>& entries);

// The leading decimal number of a list entry's text ("0012 Dova Daru": 12).
int32_t LeadingNumber(const char* text);

// A date bound: year (two digits as typed), month, day.
struct DateBound {
    int year = 0, month = 0, day = 0;
};
// A date text counts only when its third and sixth characters are "-"; the
// numbers at its first, fourth and seventh characters are taken in the order
// of iDate (0 and any other value month-day-year, 1 day-month-year, 2
// year-month-day), the order the list's own dates are written in. A text that
// does not count gives 0, 0, 0.
DateBound ParseDateText(const char* text, int dateOrder);
// The to-date bound: with any number 0 it is year 32765, month 13, day 32.
DateBound UpperBound(DateBound to);

// The generation: the heading, every library's matching files with their
// totals, the grand totals; the file is put in place, then `show` is called
// with its path (the viewer) while the progress window still says
// "Done! Loading textviewer...". Ids of the libraries in the order given.
CollectResult GenerateFileList(grail::GrailClient& client, const char* path,
                               const FileListOptions& options,
                               const std::vector<int32_t>& libraryIds, Progress& progress,
                               OutputFile& file,
                               const std::function<void(const std::string& path)>& show);

// The three lines of the product's notice in the file heading.
extern const char* const kFileListNotice[3];

}  // namespace collect
