// The sources and row texts of the lists: where each list's entries are and which
// field of an entry line each list macro shows.
// Apart from the statistics readers this needs nothing of the screen plug-in, so
// the text plug-in can read its list entries the same way.
#include "macros/list_kinds.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kOnlineText = "ONLINE";

constexpr EntryLayout kUserListRowLayout = {0, ',', 6, false, kUserListLineSize};

// The field of an entry line that a selector shows: the selectors are those the
// macro table passes for each list macro. 0: no field (an empty row).
int FieldOf(ListKind list, int16_t selector) {
    switch (list) {
        case ListKind::kTodayCallers:
            // 1 name, 2 handle, 3 city, 6 the logout field (5, the login, has none).
            if (selector >= 1 && selector <= 3) return selector;
            return selector == 6 ? 4 : 0;
        case ListKind::kTopCallers:
            // 1 name, 2 handle, 3 city, 7 calls, 4 state.
            if (selector >= 1 && selector <= 3) return selector;
            if (selector == 7) return 4;
            return selector == 4 ? 5 : 0;
        case ListKind::kTopDownload:
        case ListKind::kTopUpload:
            // 1 name, 2 handle, 3 city, 8 bytes, 4 state, 9 files.
            if (selector >= 1 && selector <= 3) return selector;
            if (selector == 8) return 4;
            if (selector == 4) return 5;
            return selector == 9 ? 6 : 0;
        case ListKind::kTopFiles:
        case ListKind::kTopUploadFiles:
            // 0 file name, 1 title, 2 uploader's handle, 3 downloads.
            return selector >= 0 && selector <= 3 ? selector + 1 : 0;
        case ListKind::kUserList:
            // 2 handle, 3 city, 4 state (1, the name, is two fields).
            return selector >= 2 && selector <= 4 ? selector + 2 : 0;
    }
    return 0;
}

void CopyText(const char* from, char* text, std::size_t size) {
    const std::size_t length = std::min(std::strlen(from), size - 1);
    std::memcpy(text, from, length);
    text[length] = '\0';
}

}  // namespace

ListSource SourceOf(ListKind list) {
    switch (list) {
        case ListKind::kTodayCallers:
            return {kTagTodaysCallers, kTodaysCallersLayout};
        case ListKind::kTopCallers:
            return {kTagTopCallers, kTopCallersLayout};
        case ListKind::kTopDownload:
            return {kTagTopDl, kTopTransferLayout};
        case ListKind::kTopUpload:
            return {kTagTopUl, kTopTransferLayout};
        case ListKind::kTopFiles:
            return {kTagTopFiles, kTopFilesLayout};
        case ListKind::kTopUploadFiles:
            return {kTagTopUploadFiles, kTopFilesLayout};
        case ListKind::kUserList:
            break;
    }
    return {nullptr, kUserListRowLayout};
}

void ListRowText(ListKind list, int16_t selector, const Entry& entry, char* text,
                 std::size_t size) {
    if (size == 0) return;
    if (list == ListKind::kUserList) {
        // Shown untouched: a city 'Oslo  ' keeps its blanks.
        if (selector == 1) {
            UserDisplayName(entry, text, size);
        } else {
            CopyText(entry.Field(FieldOf(list, selector)), text, size);
        }
        return;
    }

    if (list == ListKind::kTodayCallers && selector == 5) {
        CopyText(entry.leading, text, size);
    } else if (list == ListKind::kTodayCallers && selector == 6) {
        const char* logout = entry.Field(4);
        CopyText(LogoutIsTime(logout) ? logout : kOnlineText, text, size);
    } else {
        CopyText(entry.Field(FieldOf(list, selector)), text, size);
    }
    TrimTrailingBlanks(text);
}
