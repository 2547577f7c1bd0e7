// The ranked lists and the paged lists: rows of text records in place of the
// template text record.
#include "screengen/lists.h"

#include <algorithm>
#include <optional>

#include "screenfile/reader.h"
#include "screenfile/writer.h"
#include "screengen/screen_run.h"

using screenfile::Rect;
using screenfile::TextLineHeight;
using screenfile::TextRecordRect;
#include "screengen/tokens.h"

namespace {

// Writes the rows of one template text record: every row copies bytes 1 to 14 of
// the template; the first keeps its whole rectangle, and every later one is exactly
// one line high, directly below the one before.
class RowWriter {
  public:
    RowWriter(const uint8_t* record, screenfile::RecordSink& output)
        : templateRecord(record),
          output(output),
          lineHeight(TextLineHeight(record)),
          rect(TextRecordRect(record)) {}

    void Write(const char* text) {
        WriteListRowRecord(output, templateRecord, rect, text);
        rect.top = static_cast<int16_t>(rect.top + lineHeight);
        rect.bottom = static_cast<int16_t>(rect.top + lineHeight);
    }

  private:
    const uint8_t* templateRecord;
    screenfile::RecordSink& output;
    int16_t lineHeight;
    Rect rect;
};

void WriteRankedList(StatsFileCache& stats, ListKind list, int16_t& page, const uint8_t* record,
                     screenfile::RecordSink& output, ListField field) {
    // A box lower than one line, or a line height of 0: no rows, and the page
    // counter stays as it was.
    const auto rowsPerPage = static_cast<int16_t>(RowsPerPage(record));
    if (rowsPerPage == 0) return;

    const ListSource& source = SourceOf(list);
    StatsFile file(kStatsFileName, &stats);
    const std::optional<int16_t> count = file.FindCountedSection(source.tag);
    if (!count) return;  // no file, or no section: no rows

    // Page 0 is the last page of today's callers and the first of a top list.
    const ZeroPage zeroPage = list == ListKind::kTodayCallers ? ZeroPage::kLast : ZeroPage::kFirst;
    const ListWindow window = RankedListWindow(*count, rowsPerPage, page, zeroPage);

    // Never more entry lines than the header's count are read, whatever the 16-bit
    // window gave, so the lines after the section never turn into rows.
    int remaining = std::max<int>(*count, 0);
    remaining -= file.SkipLines(std::clamp<int>(window.skip, 0, remaining));
    const int rows = std::min<int>(window.rows, remaining);

    RowWriter writer(record, output);
    Entry entry;
    char text[kStatsLineSize];
    for (int i = 0; i < rows; ++i) {
        // Fewer entry lines than the header says: the rows stop at the end of the file.
        if (!file.ReadEntry(*source.layout, entry)) break;
        ListRowText(list, field, entry, text, sizeof text);
        writer.Write(text);
    }
}

void WriteUserList(StatsFileCache& stats, int16_t page, const uint8_t* record,
                   screenfile::RecordSink& output, ListField field) {
    const auto rowsPerPage = static_cast<int16_t>(RowsPerPage(record));
    if (rowsPerPage == 0) return;

    StatsFile file(kUserListFileName, &stats);
    const std::optional<int32_t> total = file.ReadNumberLine(kUserListLineSize);
    if (!total) return;  // no file, or an empty one: no rows

    // The user list page is never corrected here; the page links carry it on.
    const int16_t skip = UserListSkip(Low16(*total), rowsPerPage, page);
    if (skip > 0) file.SkipLines(skip);

    RowWriter writer(record, output);
    Entry entry;
    char text[kStatsLineSize];
    // The next R users, stopping early at the end of the file.
    for (int i = 0; i < rowsPerPage; ++i) {
        if (!file.ReadEntry(*SourceOf(ListKind::kUserList).layout, entry)) break;
        ListRowText(ListKind::kUserList, field, entry, text, sizeof text);
        writer.Write(text);
    }
}

}  // namespace

uint16_t RowsPerPage(const uint8_t* record) {
    const auto lineHeight = static_cast<uint16_t>(TextLineHeight(record));
    if (lineHeight == 0) return 0;
    const Rect rect = TextRecordRect(record);
    const auto span = static_cast<uint16_t>(rect.bottom - rect.top);
    return static_cast<uint16_t>(span / lineHeight);
}

ListWindow RankedListWindow(int16_t count, int16_t rowsPerPage, int16_t& page, ZeroPage zeroPage) {
    // Every step is held in 16 bits, as the page counters are; the operands are
    // widened to int first, so no step can trap.
    const int16_t n = count;
    const int16_t r = rowsPerPage;
    if (page == 0) page = zeroPage == ZeroPage::kLast ? static_cast<int16_t>(n / r + 1) : 1;

    auto k = static_cast<int16_t>(page - 1);
    if (static_cast<int16_t>(k * r) > n) k = static_cast<int16_t>(n / r);
    page = static_cast<int16_t>(k + 1);

    // A page that would not be full shows the last R entries instead, so the last
    // page always ends with the last entry.
    auto skip = static_cast<int16_t>(k * r);
    if (static_cast<int16_t>(skip + r) > n) {
        skip = static_cast<int16_t>(n - r);
        if (skip < 0) skip = 0;
    }
    const int16_t rows = static_cast<int16_t>(skip + r) > n ? static_cast<int16_t>(n - skip) : r;
    return {skip, rows};
}

int16_t UserListSkip(int16_t total, int16_t rowsPerPage, int16_t page) {
    auto k = static_cast<int16_t>(page - 1);
    // With 20 users and ten rows, page 3 skips all twenty and shows nothing: only a
    // skip beyond the count is pulled back.
    if (static_cast<int16_t>(k * rowsPerPage) > total) {
        k = static_cast<int16_t>(total / rowsPerPage);
    }
    return static_cast<int16_t>(k * rowsPerPage);
}

void WriteList(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output, ListKind list,
               ListField field) {
    if (SourceOf(list).ranked) {
        WriteRankedList(run.stats, list, run.pages.Of(list), record, output, field);
    } else {
        WriteUserList(run.stats, run.pages.userListPage, record, output, field);
    }
}
