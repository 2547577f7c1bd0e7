// Ranked lists and paging: a list macro in a template text record becomes a column
// of text rows in the generated screen, one row per entry of today's callers, the
// user list or one of the five top lists. The seven list operations themselves are
// declared with the engine's other drawing operations (tokens.h); this header holds
// the page arithmetic and the row texts they are built on.
//
// The geometry of a list comes from the template text record: rows per page from
// its rectangle and line height, and every row copies the record's type, font,
// colour and flags. Entries appear in the order of the statistics files; nothing is
// sorted here. Today's callers and the user list are paged through page links; the
// top lists always show their first page.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/stats.h"

// The seven lists.
enum class ListKind : uint8_t {
    kTodayCallers,
    kTopCallers,
    kTopDownload,
    kTopUpload,
    kTopFiles,
    kTopUploadFiles,
    kUserList,
};

// Where the entries of a list come from: a section of KIVPROIO.KVB, or for the user
// list the lines of KIVPROUL.KVB after the first, and how one entry line is split.
// The user list reads a sixth comma field, the state that USERLIST.STATE shows
// (empty when the line has none).
struct ListSource {
    const char* tag;  // nullptr for the user list
    const EntryLayout& layout;
};
ListSource SourceOf(ListKind list);

// Rows per page of a template text record (count byte first): (bottom - top)
// divided by the line height as unsigned 16-bit division. A line height of 0 gives
// 0, and a box lower than one line gives 0: no rows.
uint16_t RowsPerPage(const uint8_t* record);

// Which entries of a ranked list (today's callers, top lists) one page shows.
struct ListWindow {
    int16_t skip;  // entry lines skipped
    int16_t rows;  // rows written; 0 or less: none
};

// How page 0 is read: today's callers show their last page, a top list its first.
enum class ZeroPage { kLast, kFirst };

// The window of a ranked list of `count` entries, `rowsPerPage` rows a page, at
// `page`, in 16-bit signed arithmetic. `page` is set to the page actually shown, so
// a page macro or page link after the list shows it. `rowsPerPage` must not be 0.
ListWindow RankedListWindow(int16_t count, int16_t rowsPerPage, int16_t& page, ZeroPage zeroPage);

// User lines skipped before the first row of the user list at `page`, for `total`
// users (line 1 of the user list file): only a skip that would pass the count is
// pulled back to the last page. The page itself is never changed. 16-bit signed
// arithmetic; `rowsPerPage` must not be 0.
int16_t UserListSkip(int16_t total, int16_t rowsPerPage, int16_t page);

// The row text of field `selector` of an entry read with SourceOf(list).layout (the selectors the
// macro table gives each list macro), cut to size - 1 characters. Trailing blanks and tabs are
// removed except in the user list, whose fields are shown untouched.
void ListRowText(ListKind list, int16_t selector, const Entry& entry, char* text, std::size_t size);
