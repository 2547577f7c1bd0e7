// The sources and row texts of the lists: where each list's entries are and what
// of an entry line each list macro shows. Apart from the statistics readers this
// needs nothing of the screen plug-in, so the text plug-in reads its list
// entries the same way.
#include "macros/list_kinds.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kOnlineText = "ONLINE";

constexpr EntryLayout kUserListRowLayout = {0, ',', 6, false, kUserListLineSize};

// In the order of ListKind.
constexpr ListSource kSources[] = {
    {ListKind::kTodayCallers, kTagTodaysCallers, &kTodaysCallersLayout, true, false},
    {ListKind::kTopCallers, kTagTopCallers, &kTopCallersLayout, true, true},
    {ListKind::kTopDownload, kTagTopDl, &kTopTransferLayout, true, true},
    {ListKind::kTopUpload, kTagTopUl, &kTopTransferLayout, true, true},
    {ListKind::kTopFiles, kTagTopFiles, &kTopFilesLayout, true, true},
    {ListKind::kTopUploadFiles, kTagTopUploadFiles, &kTopFilesLayout, true, true},
    {ListKind::kUserList, nullptr, &kUserListRowLayout, false, false},
};

constexpr bool InListOrder() {
    for (size_t i = 0; i < std::size(kSources); ++i) {
        if (static_cast<size_t>(kSources[i].list) != i) return false;
    }
    return true;
}
static_assert(InListOrder());

void CopyText(const char* from, char* text, std::size_t size) {
    const std::size_t length = std::min(std::strlen(from), size - 1);
    std::memcpy(text, from, length);
    text[length] = '\0';
}

}  // namespace

const ListSource& SourceOf(ListKind list) { return kSources[static_cast<size_t>(list)]; }

void ListRowText(ListKind list, ListField field, const Entry& entry, char* text, std::size_t size) {
    if (size == 0) return;
    switch (field.kind) {
        case ListField::Kind::kUserName:
            UserDisplayName(entry, text, size);
            break;
        case ListField::Kind::kLoginTime:
            CopyText(entry.leading, text, size);
            break;
        case ListField::Kind::kLogoutTime: {
            const char* logout = entry.Field(4);
            CopyText(LogoutIsTime(logout) ? logout : kOnlineText, text, size);
            break;
        }
        case ListField::Kind::kField:
            CopyText(entry.Field(field.number), text, size);
            break;
    }
    // The user list is shown untouched: a city 'Oslo  ' keeps its blanks.
    if (list != ListKind::kUserList) TrimTrailingBlanks(text);
}
