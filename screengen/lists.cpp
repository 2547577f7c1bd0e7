#include "screengen/lists.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kOnlineText = "ONLINE";

// A user line read for the user list: the five fields of the file layout and the
// sixth, the state, which USERLIST.STATE shows (empty when the line has none).
constexpr EntryLayout kUserListRowLayout = {0, ',', 6, false, kUserListLineSize};

// Where the entries of a ranked list come from.
struct RankedSource {
    const char* tag;
    const EntryLayout* layout;
    ZeroPage zeroPage;
};

RankedSource SourceOf(ListKind list) {
    switch (list) {
        case ListKind::TodayCallers:
            return {kTagTodaysCallers, &kTodaysCallersLayout, ZeroPage::Last};
        case ListKind::TopCallers:
            return {kTagTopCallers, &kTopCallersLayout, ZeroPage::First};
        case ListKind::TopDownload:
            return {kTagTopDl, &kTopTransferLayout, ZeroPage::First};
        case ListKind::TopUpload:
            return {kTagTopUl, &kTopTransferLayout, ZeroPage::First};
        case ListKind::TopFiles:
            return {kTagTopFiles, &kTopFilesLayout, ZeroPage::First};
        case ListKind::TopUploadFiles:
        case ListKind::UserList:
            break;
    }
    return {kTagTopUploadFiles, &kTopFilesLayout, ZeroPage::First};
}

// 16-bit words of a record, little-endian.
int16_t ReadWord(const uint8_t* at) {
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
}
void WriteWord(uint8_t* at, int16_t value) {
    const auto word = static_cast<uint16_t>(value);
    at[0] = static_cast<uint8_t>(word & 0xFF);
    at[1] = static_cast<uint8_t>(word >> 8);
}

// The field of an entry line that a selector shows: the selectors are those the
// macro engine passes for each list macro. 0: no field (an empty row).
int FieldOf(ListKind list, int16_t selector) {
    switch (list) {
        case ListKind::TodayCallers:
            // 1 name, 2 handle, 3 city; 5 the login column; 6 the logout field.
            if (selector >= 1 && selector <= 3) return selector;
            if (selector == 6) return 4;
            return 0;
        case ListKind::TopCallers:
            // 1 name, 2 handle, 3 city, 7 calls, 4 state.
            if (selector >= 1 && selector <= 3) return selector;
            if (selector == 7) return 4;
            if (selector == 4) return 5;
            return 0;
        case ListKind::TopDownload:
        case ListKind::TopUpload:
            // 1 name, 2 handle, 3 city, 8 bytes, 4 state, 9 files.
            if (selector >= 1 && selector <= 3) return selector;
            if (selector == 8) return 4;
            if (selector == 4) return 5;
            if (selector == 9) return 6;
            return 0;
        case ListKind::TopFiles:
        case ListKind::TopUploadFiles:
            // 0 file name, 1 title, 2 uploader's handle, 3 downloads.
            if (selector >= 0 && selector <= 3) return selector + 1;
            return 0;
        case ListKind::UserList:
            // 2 handle, 3 city, 4 state (the sixth comma field); 1 is the name.
            if (selector >= 2 && selector <= 4) return selector + 2;
            return 0;
    }
    return 0;
}

void CopyText(const char* from, char* text, std::size_t size) {
    if (size == 0) return;
    const std::size_t length = std::min(std::strlen(from), size - 1);
    std::memcpy(text, from, length);
    text[length] = '\0';
}

// Builds and hands on the list rows of one template text record: every row copies
// bytes 1 to 14 of the template, the first keeps its whole rectangle and every
// later one is exactly one line high, directly below the one before.
class RowWriter {
  public:
    RowWriter(const uint8_t* record, const ListRecordSink& sink)
        : templateRecord(record),
          sink(sink),
          lineHeight(record[kTextLineHeightOffset]),
          top(ReadWord(record + kTextTopOffset)),
          bottom(ReadWord(record + kTextBottomOffset)) {}

    void Write(const char* text) {
        uint8_t row[kListRowBufferSize] = {};
        std::memcpy(row + 1, templateRecord + 1, kTextHeaderEnd - 1);
        WriteWord(row + kTextTopOffset, top);
        WriteWord(row + kTextBottomOffset, bottom);
        const std::size_t length = std::min(std::strlen(text), kMaxListRowText);
        std::memcpy(row + kTextHeaderEnd, text, length);
        row[kTextHeaderEnd + length] = '\0';
        row[kTextHeaderEnd + length + 1] = 0;  // the filler byte of list rows
        row[0] = static_cast<uint8_t>(length + kListRowCountExtra);
        sink(row);

        top = static_cast<int16_t>(top + lineHeight);
        bottom = static_cast<int16_t>(top + lineHeight);
    }

  private:
    const uint8_t* templateRecord;
    const ListRecordSink& sink;
    int16_t lineHeight;
    int16_t top;
    int16_t bottom;
};

void WriteRankedList(ListKind list, int16_t selector, const uint8_t* record, int16_t rowsPerPage,
                     int16_t& page, const ListRecordSink& sink) {
    const RankedSource source = SourceOf(list);
    StatsFile file(kStatsFileName);
    if (!file.IsOpen()) return;
    const std::optional<int16_t> count = file.FindCountedSection(source.tag);
    if (!count) return;

    const ListWindow window = RankedListWindow(*count, rowsPerPage, page, source.zeroPage);

    // Never more than the header's count of entry lines is read, so the lines of a
    // following section never turn into rows, whatever the window arithmetic gave.
    int remaining = std::max<int>(*count, 0);
    const int skip = std::clamp<int>(window.skip, 0, remaining);
    remaining -= file.SkipLines(skip);
    const int rows = std::min<int>(window.rows, remaining);

    RowWriter writer(record, sink);
    Entry entry;
    char text[kStatsLineSize];
    for (int i = 0; i < rows; ++i) {
        // Fewer entry lines than the header says: the rows stop at the end of the file.
        if (!file.ReadEntry(*source.layout, entry)) break;
        ListRowText(list, selector, entry, text, sizeof text);
        writer.Write(text);
    }
}

void WriteUserList(int16_t selector, const uint8_t* record, int16_t rowsPerPage, int16_t page,
                   const ListRecordSink& sink) {
    StatsFile file(kUserListFileName);
    if (!file.IsOpen()) return;
    const std::optional<int32_t> total = file.ReadNumberLine(kUserListLineSize);
    if (!total) return;

    const int16_t skip = UserListSkip(Low16(*total), rowsPerPage, page);
    if (skip > 0) file.SkipLines(skip);

    RowWriter writer(record, sink);
    Entry entry;
    char text[kStatsLineSize];
    // The next R users, stopping early at the end of the file.
    for (int i = 0; i < rowsPerPage; ++i) {
        if (!file.ReadEntry(kUserListRowLayout, entry)) break;
        ListRowText(ListKind::UserList, selector, entry, text, sizeof text);
        writer.Write(text);
    }
}

}  // namespace

uint16_t RowsPerPage(const uint8_t* record) {
    const auto height = static_cast<uint16_t>(record[kTextLineHeightOffset]);
    if (height == 0) return 0;
    const auto span = static_cast<uint16_t>(ReadWord(record + kTextBottomOffset) -
                                            ReadWord(record + kTextTopOffset));
    return static_cast<uint16_t>(span / height);
}

ListWindow RankedListWindow(int16_t count, int16_t rowsPerPage, int16_t& page,
                            ZeroPage zeroPage) {
    // Every step is held in 16 bits, as the page counters are; the operands are
    // widened to int first, so no step can trap.
    const int16_t n = count;
    const int16_t r = rowsPerPage;
    if (page == 0) page = zeroPage == ZeroPage::Last ? static_cast<int16_t>(n / r + 1) : 1;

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
    const int16_t rows =
        static_cast<int16_t>(skip + r) > n ? static_cast<int16_t>(n - skip) : r;
    return {skip, rows};
}

int16_t UserListSkip(int16_t total, int16_t rowsPerPage, int16_t page) {
    auto k = static_cast<int16_t>(page - 1);
    // Only a skip that would pass the count is pulled back: with 20 users and ten
    // rows, page 3 skips all twenty and shows nothing.
    if (static_cast<int16_t>(k * rowsPerPage) > total) k = static_cast<int16_t>(total / rowsPerPage);
    return static_cast<int16_t>(k * rowsPerPage);
}

void ListRowText(ListKind list, int16_t selector, const Entry& entry, char* text,
                 std::size_t size) {
    if (size == 0) return;
    if (list == ListKind::UserList) {
        // Shown untouched: a city 'Oslo  ' keeps its blanks.
        if (selector == 1) {
            UserDisplayName(entry, text, size);
        } else {
            CopyText(entry.Field(FieldOf(list, selector)), text, size);
        }
        return;
    }

    if (list == ListKind::TodayCallers && selector == 5) {
        CopyText(entry.leading, text, size);
    } else if (list == ListKind::TodayCallers && selector == 6) {
        const char* logout = entry.Field(4);
        CopyText(LogoutIsTime(logout) ? logout : kOnlineText, text, size);
    } else {
        CopyText(entry.Field(FieldOf(list, selector)), text, size);
    }
    TrimTrailingBlanks(text);
}

void WriteList(ListKind list, int16_t selector, const uint8_t* record, int16_t& page,
               const ListRecordSink& sink) {
    // A box lower than one line, or a line height of 0: no rows, and the page
    // counter is left as it was.
    const auto rowsPerPage = static_cast<int16_t>(RowsPerPage(record));
    if (rowsPerPage == 0) return;

    if (list == ListKind::UserList) {
        WriteUserList(selector, record, rowsPerPage, page, sink);
    } else {
        WriteRankedList(list, selector, record, rowsPerPage, page, sink);
    }
}
