#include "collect/filelist.h"

#include <cstdio>
#include <cstring>
#include <tuple>

#include "base/decimal.h"
#include "common/datetime.h"
#include "grail/client.h"
#include "grail/items.h"
#include "grail/rows.h"
#include "platform/profile.h"

namespace collect {

const char* const kFileListNotice[3] = {
    "A list of the files of the board, made from Grail's libraries.",
    "Kiv Pro: add-ons for the board, by Kiv Software.",
    "Copyright (C) 2026 Kiv Software. All rights reserved.",
};

namespace {

constexpr int kOrderMonthDayYear = 0;
constexpr int kOrderDayMonthYear = 1;
constexpr int kOrderYearMonthDay = 2;

// The open upper bound of a to-date with a number missing.
constexpr DateBound kNoUpperBound{32765, 13, 32};

// The file name column shows the first 12 characters of a name.
constexpr size_t kFileNameColumn = 12;
constexpr char kSysop[] = "0000 Sysop [Sysop]";

// Stamps count years from 0; the list compares and shows them as the
// dialog's two-digit years.
constexpr uint32_t kCentury = 1900;

bool Before(const DateBound& a, const DateBound& b) {
    return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

// The decimal number that starts at `text`, read as atoi reads it: leading
// blanks skipped, a sign taken, digits up to the first other character. The
// numbers of a date text have two digits at most, so none overflows.
int NumberAt(const char* text) { return base::LeadingDecimal<int>(text); }

void WriteLibraryHeading(TextOut& out, uint8_t flags, const std::string& conference,
                         const std::string& library, const std::string& localPath) {
    out.Separator('=');
    out.Write("\n");
    out.Printf("Conference/Library: %s/%s\n", conference.c_str(), library.c_str());
    if (flags & kShowLocalPath) out.Printf("Local path: %s\n", localPath.c_str());
    out.Separator('=');
    out.Write("\n");
}

// The date settings of the list, read once per collection: the order of
// iDate and the first character of sDate, as the board's date texts use them.
struct DateStyle {
    int order = kOrderMonthDayYear;
    char separator[2] = "-";
};

DateStyle ReadDateStyle() {
    DateStyle style;
    style.order = win::GetProfileInt("intl", "iDate", kOrderMonthDayYear);
    win::GetProfileString("intl", "sDate", "-", style.separator, sizeof style.separator);
    return style;
}

// "%d%s%02d%s%02d" in the order of the settings, the year's last two digits,
// appended to `text`.
void AppendListDate(std::string& text, const DateBound& date, const DateStyle& style) {
    const int y = date.year % 100;
    int first = date.month, second = date.day, third = y;
    if (style.order == kOrderDayMonthYear) {
        first = date.day;
        second = date.month;
    } else if (style.order == kOrderYearMonthDay) {
        first = y;
        second = date.month;
        third = date.day;
    }
    AppendDecimal(text, first);
    text += style.separator;
    AppendDecimal(text, second, 2, '0');
    text += style.separator;
    AppendDecimal(text, third, 2, '0');
}

// One file's line, appended to `line` (cleared first, so one string serves
// every line of a collection): "%12s\t%8ld\t%10s\t", then "%4d\t" for the
// downloads and the description or the uploader as the options ask. A list
// has a line for every file of the board, so the fields are laid down
// directly rather than through printf.
void FileLine(const grail::Record& row, const DateBound& date, const DateStyle& style,
              const FileListOptions& options, std::string& line, std::string& dateText) {
    using grail::FileRow;
    line.clear();
    AppendRightAligned(
        line, row.TextView(FileRow::kName, grail::kFileNameWidth).substr(0, kFileNameColumn), 12);
    line += '\t';
    AppendDecimal(line, row.Int32(FileRow::kFileSize), 8);
    line += '\t';
    dateText.clear();
    AppendListDate(dateText, date, style);
    AppendRightAligned(line, dateText, 10);
    line += '\t';
    if (options.flags & kShowDownloads) {
        AppendDecimal(line, row.Int16(FileRow::kDownloads), 4);
        line += '\t';
    }
    if (options.flags & kShowDescription) {
        const std::string description = row.Text(FileRow::kDescription, grail::kDescriptionWidth);
        line += grail::DescriptionMissing(description.c_str()) ? options.missingDescription
                                                               : description;
    }
    if (options.flags & kShowUploaders) {
        const int32_t uploader = row.Int32(FileRow::kUploaderId);
        if (uploader < 0) {
            line += kSysop;
        } else {
            line += Format(
                "%04ld %s %s [%s]", static_cast<long>(uploader),
                grail::CaseName(row.Text(FileRow::kUploaderFirst, grail::kNamePartWidth)).c_str(),
                grail::CaseName(row.Text(FileRow::kUploaderSecond, grail::kNamePartWidth)).c_str(),
                grail::CaseName(row.Text(FileRow::kUploaderThird, grail::kThirdNameWidth)).c_str());
        }
    }
    if (!line.empty() && line.back() == '\n') line.pop_back();
    line.push_back('\n');
}

// One library: its record, its conference's name, its files. False when
// Grail stopped answering.
bool WriteLibrary(grail::GrailClient& client, int32_t libraryId, const FileListOptions& options,
                  const DateStyle& style, const DateBound& from, const DateBound& to, TextOut& out,
                  long& files, long& bytes) {
    char item[grail::kItemSize];
    grail::FormatItem(item, sizeof item, grail::kLibraryRecord, libraryId);
    const base::Result<grail::Record> libraryAnswer = client.Request(item);
    if (!libraryAnswer) return false;
    const grail::Record& library = *libraryAnswer;
    const int32_t conferenceId = library.Int32(grail::LibraryRecord::kConferenceId);
    const std::string libraryName =
        library.Text(grail::LibraryRecord::kName, grail::kLibraryNameWidth);
    const std::string localPath = library.Text(grail::LibraryRecord::kPath, grail::kPathWidth);
    client.ReleaseAnswer();

    grail::FormatItem(item, sizeof item, grail::kConferenceName, conferenceId);
    const base::Result<grail::Record> conference = client.Request(item);
    if (!conference) return false;
    const std::string conferenceName =
        conference->Text(grail::ConferenceNameRecord::kName, grail::kConferenceNameWidth);
    client.ReleaseAnswer();

    // The heading comes once: at once for a list that shows empty libraries,
    // otherwise before the first file.
    bool headingDue = true;
    if (options.flags & kIncludeEmpty) {
        WriteLibraryHeading(out, options.flags, conferenceName, libraryName, localPath);
        headingDue = false;
    }
    grail::FormatItem(item, sizeof item, grail::kFilesOfLibrary, libraryId);
    using grail::FileRow;
    std::string line;
    std::string dateText;
    // Writing a row asks Grail nothing and shows nothing: Grail makes the
    // next part while this one is written.
    const base::Result<void> listed =
        grail::ReadRowListAhead(client, item, FileRow::kSize, [&](const grail::Record& row) {
            const grail::StampDate stamp = grail::DecodeTimeStamp(row.UInt32(FileRow::kUploaded));
            DateBound date{static_cast<int>(stamp.year), stamp.month, stamp.day};
            if (stamp.year > kCentury) date.year = static_cast<int>(stamp.year - kCentury);
            if (Before(date, from) || Before(to, date)) return;
            if ((options.flags & kOneUploader) &&
                row.Int32(FileRow::kUploaderId) != options.uploaderId) {
                return;
            }
            if (headingDue) {
                WriteLibraryHeading(out, options.flags, conferenceName, libraryName, localPath);
                headingDue = false;
            }
            ++files;
            bytes += row.Int32(FileRow::kFileSize);
            FileLine(row, date, style, options, line, dateText);
            out.Write(line);
        });
    return listed.ok();
}

}  // namespace

std::string ConferenceName::Text() const {
    return Format("%04ld %s", static_cast<long>(id), name.c_str());
}

std::string LibraryEntry::Text() const {
    return Format("%04ld|%d|%s|%s|%04ld", static_cast<long>(id), writable, name.c_str(),
                  path.c_str(), static_cast<long>(conferenceId));
}

std::string LibraryEntry::VisibleText() const {
    return Format("%s / %s %s", conferenceName.c_str(), name.c_str(),
                  writable == 1 ? "(Writable)" : "");
}

bool LibraryList::Fill(grail::GrailClient& client, Progress& progress) {
    conferences_.clear();
    libraries_.clear();
    progress.Show("Getting conferencedata from grail...");
    using grail::ConferenceRow;
    base::Result<void> complete = grail::ReadRowList(
        client, grail::kConferenceList, ConferenceRow::kSize, [&](const grail::Record& row) {
            conferences_.push_back({row.Int32(ConferenceRow::kId),
                                    row.Text(ConferenceRow::kName, grail::kConferenceNameWidth)});
        });
    for (size_t i = 0; complete && i < conferences_.size(); ++i) {
        const ConferenceName conference = conferences_[i];
        char item[grail::kItemSize];
        grail::FormatItem(item, sizeof item, grail::kLibrariesOfConference, conference.id);
        using grail::LibraryRow;
        complete =
            grail::ReadRowList(client, item, LibraryRow::kSize, [&](const grail::Record& row) {
                libraries_.push_back({row.Int32(LibraryRow::kId), row.Byte(LibraryRow::kWritable),
                                      row.Text(LibraryRow::kName, grail::kLibraryNameWidth),
                                      row.Text(LibraryRow::kPath, grail::kPathWidth), conference.id,
                                      conference.name});
            });
    }
    progress.Remove();
    return complete.ok();
}

bool ReadUserList(grail::GrailClient& client, std::vector<std::string>& entries) {
    using grail::UserRow;
    const base::Result<void> read =
        grail::ReadRowList(client, grail::kUserList, UserRow::kSize, [&](const grail::Record& row) {
            entries.push_back(
                Format("%04ld %s %s", static_cast<long>(row.Int32(UserRow::kId)),
                       grail::CaseName(row.Text(UserRow::kFirst, grail::kNamePartWidth)).c_str(),
                       grail::CaseName(row.Text(UserRow::kSecond, grail::kNamePartWidth)).c_str()));
        });
    return read.ok();
}

int32_t LeadingNumber(const char* text) {
    if (text == nullptr) return 0;
    // The entries begin with an id written with "%04ld"; a number beyond 32
    // bits stops at the largest (or smallest) id.
    return base::LeadingDecimal<int32_t>(text, {base::Overflow::Saturate});
}

DateBound ParseDateText(const char* text, int dateOrder) {
    DateBound bound;
    if (text == nullptr || std::strlen(text) < 6 || text[2] != '-' || text[5] != '-') return bound;
    const int first = NumberAt(text);
    const int second = NumberAt(text + 3);
    const int third = std::strlen(text) > 6 ? NumberAt(text + 6) : 0;
    switch (dateOrder) {
        case kOrderDayMonthYear:
            bound = {third, second, first};
            break;
        case kOrderYearMonthDay:
            bound = {first, second, third};
            break;
        case kOrderMonthDayYear:
        default:  // any other value counts as month-day-year
            bound = {third, first, second};
            break;
    }
    return bound;
}

DateBound UpperBound(DateBound to) {
    if (to.year == 0 || to.month == 0 || to.day == 0) return kNoUpperBound;
    return to;
}

CollectResult GenerateFileList(grail::GrailClient& client, const char* path,
                               const FileListOptions& options,
                               const std::vector<int32_t>& libraryIds, Progress& progress,
                               OutputFile& file,
                               const std::function<void(const std::string& path)>& show) {
    progress.Show("Collecting files, please wait...");
    const DateStyle style = ReadDateStyle();
    const DateBound from = ParseDateText(options.fromDate, style.order);
    const DateBound to = UpperBound(ParseDateText(options.toDate, style.order));
    if (path == nullptr || path[0] == '\0') {
        progress.Remove();
        return CollectResult::NoFileName;
    }
    if (!file.Create(path)) {
        progress.Remove();
        return CollectResult::CannotCreate;
    }

    file.Write("Kiv Collect\n");
    file.Printf("%s\n%s\n%s\n", kFileListNotice[0], kFileListNotice[1], kFileListNotice[2]);
    const std::string today = TodayText();
    const std::string now = NowText();
    file.Printf("%s %s\n", today.c_str(), now.c_str());
    file.Separator('=');
    file.Write("\n");

    progress.AddGauge(static_cast<int>(libraryIds.size()));
    long totalFiles = 0;
    long totalBytes = 0;
    for (size_t i = 0; i < libraryIds.size(); ++i) {
        progress.SetGauge(static_cast<int>(i));
        long files = 0;
        long bytes = 0;
        if (!WriteLibrary(client, libraryIds[i], options, style, from, to, file, files, bytes)) {
            file.Discard();
            progress.RemoveGauge();
            progress.Remove();
            return CollectResult::NoAnswer;
        }
        if (files != 0) {
            file.Printf("\n\t%ld files in %ld bytes.\n", files, bytes);
            file.Write("\n");
        }
        totalFiles += files;
        totalBytes += bytes;
    }
    progress.RemoveGauge();
    progress.Show("Done! Loading textviewer...");

    file.Separator('=');
    file.Write("\n");
    file.Printf("Totals:\n%ld files in %ld bytes.\n", totalFiles, totalBytes);
    file.Write("\n");
    file.Separator('=');
    file.Write("\n");
    if (!file.Commit()) {
        progress.Remove();
        return CollectResult::CannotWrite;
    }
    if (show) show(file.Path().string());
    progress.Remove();
    return CollectResult::Written;
}

}  // namespace collect
