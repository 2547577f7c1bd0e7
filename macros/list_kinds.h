// The lists of the macro language: the seven list kinds, where each one's
// entries come from, and the row text of a field of an entry. Both plug-ins
// read list entries this way: the screen plug-in as columns of rows, the
// text plug-in one entry at a time.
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

// The row text of field `selector` of an entry read with SourceOf(list).layout (the selectors the
// macro table gives each list macro), cut to size - 1 characters. Trailing blanks and tabs are
// removed except in the user list, whose fields are shown untouched.
void ListRowText(ListKind list, int16_t selector, const Entry& entry, char* text, std::size_t size);
