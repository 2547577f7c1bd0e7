// Ranked lists and paging: a list macro in a template text record becomes a column
// of text rows in the generated screen, one row per entry of today's callers, the
// user list or one of the five top lists. The list operations themselves are
// declared with the engine's other drawing operations (tokens.h); this header holds
// the page arithmetic they are built on, and the list kinds and row texts come
// from the macro engine (macros/list_kinds.h).
//
// The geometry of a list comes from the template text record: rows per page from
// its rectangle and line height, and every row copies the record's type, font,
// colour and flags. Entries appear in the order of the statistics files; nothing is
// sorted here. Today's callers and the user list are paged through page links; the
// top lists always show their first page.
#pragma once

#include <cstddef>
#include <cstdint>

#include "macros/list_kinds.h"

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
