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
    ListKind list;
    const char* tag;  // nullptr for the user list
    const EntryLayout* layout;
    // Ranked lists show the entries of a section a page at a time (today's
    // callers and the five top lists); the top lists are the ranked ones
    // that the text plug-in reads entry by entry.
    bool ranked;
    bool topList;
};
const ListSource& SourceOf(ListKind list);

// What a list macro shows of an entry: one of its fields (from 1), or for
// today's callers the login time (the login column) or the logout time (the
// logout field, "ONLINE" while the caller is on line), or for the user list
// the displayed name.
struct ListField {
    enum class Kind : uint8_t { kField, kLoginTime, kLogoutTime, kUserName };
    Kind kind = Kind::kField;
    int number = 0;
};

// The row text of `field` of an entry read with SourceOf(list).layout, cut to size - 1
// characters. Trailing blanks and tabs are removed except in the user list, whose fields
// are shown untouched.
void ListRowText(ListKind list, ListField field, const Entry& entry, char* text, std::size_t size);
