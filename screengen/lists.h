// Ranked lists and paging: a list macro in a template text record becomes a column
// of text rows in the generated screen, one row per entry of today's callers, the
// user list or one of the five top lists.
//
// The geometry of a list comes from the template text record: rows per page from
// its rectangle and line height, and every row copies the record's type, font,
// colour and flags. Entries appear in the order of the statistics files; nothing is
// sorted here. Today's callers and the user list can be paged; the top lists always
// show their first page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "common/stats.h"

// Offsets in a text record buffer (byte 0 is the count byte).
inline constexpr std::size_t kTextLineHeightOffset = 4;  // font byte: line height
inline constexpr std::size_t kTextTopOffset = 9;         // rectangle y1
inline constexpr std::size_t kTextBottomOffset = 13;     // rectangle y2
inline constexpr std::size_t kTextHeaderEnd = 15;        // bytes 1-14 are copied into rows
// A list row carries one filler byte after its text, so its text holds at most 239
// characters: the count (text length + 16) must fit in one byte.
inline constexpr std::size_t kMaxListRowText = 239;
inline constexpr std::size_t kListRowCountExtra = 16;
inline constexpr std::size_t kListRowBufferSize = 260;

// The seven lists.
enum class ListKind : uint8_t {
    TodayCallers,
    TopCallers,
    TopDownload,
    TopUpload,
    TopFiles,
    TopUploadFiles,
    UserList,
};

// Rows per page of a template text record: (bottom - top) divided by the line height
// as unsigned 16-bit division. A line height of 0 gives 0 (no rows).
uint16_t RowsPerPage(const uint8_t* record);

// Which entries of a ranked list (today's callers, top lists) one page shows.
struct ListWindow {
    int16_t skip;  // entry lines skipped
    int16_t rows;  // rows written, 0 or less: none
};

// How page 0 is read: today's callers show their last page, a top list its first.
enum class ZeroPage { Last, First };

// The window of a ranked list of `count` entries, `rowsPerPage` rows a page, at
// `page`, in 16-bit signed arithmetic. `page` is set to the page actually shown, so
// a page macro or page link after the list shows it. `rowsPerPage` must not be 0.
ListWindow RankedListWindow(int16_t count, int16_t rowsPerPage, int16_t& page, ZeroPage zeroPage);

// User lines skipped before the first row of the user list at `page`, for `total`
// users (line 1 of the user list file): a skip that would pass the count is pulled
// back to the last page. The page itself is never changed. 16-bit signed arithmetic.
int16_t UserListSkip(int16_t total, int16_t rowsPerPage, int16_t page);

// The row text of field `selector` of an entry (selectors as the macro engine passes
// them for each list), cut to size - 1 characters. Trailing blanks and tabs are
// removed except in the user list, whose fields are shown untouched.
void ListRowText(ListKind list, int16_t selector, const Entry& entry, char* text,
                 std::size_t size);

// Receives each finished row record: the count byte, then count bytes.
using ListRecordSink = std::function<void(const uint8_t* record)>;

// Writes the rows of one list for the template text `record` (count byte first) at
// the page in `page`, and corrects `page` where the list does (today's callers and
// the top lists). The statistics files are opened by bare name relative to the
// working directory. A missing file or section, or a box lower than one line, writes
// no rows.
void WriteList(ListKind list, int16_t selector, const uint8_t* record, int16_t& page,
               const ListRecordSink& sink);
