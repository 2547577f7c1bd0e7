#include "config/excluded_pages.h"

#include <cstdio>

#include "config/message.h"
#include "grail/items.h"
#include "grail/rows.h"
#include "platform/path.h"
#include "platform/ui/msgbox.h"
#include "settings/settings.h"

namespace {

constexpr int kIdTextSize = 50;         // only the first 49 characters of the edit count
constexpr int kPasswordTextSize = 255;  // the password edit's text, up to 254 characters
constexpr int kEntrySize = 64;

}  // namespace

// ---------------------------------------------------------------- ExcludedFilesPage

ExcludedFilesPage::ExcludedFilesPage(QWidget* parent)
    : TPropertyPage(parent, "EXFILES"), path(ExclusionFilePath(settings::kExcludedFilesFile)) {
    if (kivui::TEdit* e = Edit(IDC_FILE_ID)) e->LimitText(254);
    OnCommand(IDC_EXCLUDE, &ExcludedFilesPage::CmExclude);
    OnCommand(IDC_INCLUDE, &ExcludedFilesPage::CmInclude);
}

void ExcludedFilesPage::SetupWindow() {
    TPropertyPage::SetupWindow();
    for (int32_t id : ReadExclusionFile(path)) AddEntry(id);
}

void ExcludedFilesPage::AddEntry(int32_t id) {
    kivui::TListBox* list = ListBox(IDC_EXCLUDED_FILES);
    char text[32];
    std::snprintf(text, sizeof text, "File id=%ld", static_cast<long>(id));
    const int at = list->AddString(text);
    if (at >= 0) list->SetItemData(at, id);
}

void ExcludedFilesPage::CmExclude() {
    char text[kIdTextSize];
    GetDlgItemText(IDC_FILE_ID, text, sizeof text);
    if (text[0] == '\0') return;
    // The edit keeps its text, and an id already listed is added again.
    AddEntry(ParseFileId(text));
}

void ExcludedFilesPage::CmInclude() {
    kivui::TListBox* list = ListBox(IDC_EXCLUDED_FILES);
    const int marked = list->GetSelIndex();
    if (marked >= 0) list->DeleteString(marked);
}

bool ExcludedFilesPage::Apply() {
    kivui::TListBox* list = ListBox(IDC_EXCLUDED_FILES);
    std::vector<int32_t> ids;
    for (int i = 0; i < list->GetCount(); ++i) ids.push_back(list->GetItemData(i));
    if (!WriteExclusionFile(path, ids)) {
        const std::string text =
            "Can't create file for excluded files: " + win::TranslatePath(path).string();
        StandardMessageBox(this, text.c_str(), kCriticalError, win::MB_OK | win::MB_ICONSTOP);
    }
    return true;
}

// ---------------------------------------------------------------- ExcludedUsersPage

grail::ErrorPolicy PropertiesGrailPolicy() { return {}; }

ExcludedUsersPage::ExcludedUsersPage(QWidget* parent)
    : TPropertyPage(parent, "EXCLUDE"),
      grail(this, PropertiesGrailPolicy()),
      path(ExclusionFilePath(settings::kExcludedUsersFile)) {
    OnCommand(IDC_CONNECT, &ExcludedUsersPage::CmConnect);
    OnCommand(CM_REQUEST_USERS, &ExcludedUsersPage::CmRequestUsers);
    OnCommand(CM_MORE_USERS, &ExcludedUsersPage::CmMoreUsers);
    OnCommand(IDC_TO_INCLUDED, &ExcludedUsersPage::CmToIncluded);
    OnCommand(IDC_TO_EXCLUDED, &ExcludedUsersPage::CmToExcluded);
}

void ExcludedUsersPage::SetupWindow() {
    if (!grailOpened) {
        grailOpened = true;
        grail.Open();
    }
    TPropertyPage::SetupWindow();
    SetDlgItemText(IDC_PASSWORD, settings::Read(settings::properties::kGrailPass).c_str());
}

void ExcludedUsersPage::CmConnect() {
    if (loading) return;
    ListBox(IDC_EXCLUDED_USERS)->ClearList();
    ListBox(IDC_INCLUDED_USERS)->ClearList();
    // The conversation opened with the page's window (or by an earlier
    // Connect) is ended first, so that Grail is not left with one it never
    // hears from again.
    if (grail.Connected()) grail.EndConversation();
    grail.Initiate();
    if (!grail.Connected()) {
        if (!grail.ConnectionRefusal().empty()) {
            StandardMessageBox(this, grail.ConnectionRefusal().c_str(), kCriticalError,
                               win::MB_OK | win::MB_ICONSTOP);
        }
        LoadFailed();
        return;
    }
    notLoaded = false;
    loading = true;
    char password[kPasswordTextSize];
    GetDlgItemText(IDC_PASSWORD, password, sizeof password);
    if (password[0] != '\0') grail.Password(password);
    PostCommand(CM_REQUEST_USERS);
}

void ExcludedUsersPage::CmRequestUsers() {
    if (notLoaded) return;
    // Grail may have ended the conversation since Connect: that is a failed
    // load, not one that stays half done.
    if (!grail.Connected()) {
        LoadFailed();
        return;
    }
    const base::Result<grail::Record> part = grail.Request(grail::kUserList);
    if (!part) {
        LoadFailed();
        return;
    }
    AddRows(*part);
    // Posted even when Grail ended the conversation after its answer: a
    // complete answer is finished, a part without its successors fails there.
    PostCommand(CM_MORE_USERS);
}

void ExcludedUsersPage::CmMoreUsers() {
    if (notLoaded) return;
    if (grail.MoreToCome()) {
        // One part per command, so that the dialog stays alive in between.
        const base::Result<grail::Record> part = grail.NextPart();
        if (!part) {
            LoadFailed();
            return;
        }
        AddRows(*part);
        PostCommand(CM_MORE_USERS);
        return;
    }
    FinishLoading();
}

// Each row as "second name part, first name part", with the user id beside it.
void ExcludedUsersPage::AddRows(const grail::Record& answer) {
    kivui::TListBox* included = ListBox(IDC_INCLUDED_USERS);
    const grail::RowPart part(answer);
    const uint32_t rows = part.Rows(grail::UserRow::kSize);
    for (uint32_t i = 0; i < rows; ++i) {
        const grail::Record row = part.Row(i, grail::UserRow::kSize);
        const std::string text = row.Text(grail::UserRow::kSecond, grail::kNamePartWidth) + ", " +
                                 row.Text(grail::UserRow::kFirst, grail::kNamePartWidth);
        const int at = included->AddString(text.c_str());
        if (at >= 0) included->SetItemData(at, row.Int32(grail::UserRow::kId));
    }
}

void ExcludedUsersPage::FinishLoading() {
    grail.ReleaseAnswer();
    ShowDlgItem(IDC_CONNECT, false);
    ShowDlgItem(IDC_PASSWORD, false);
    SetDlgItemText(IDC_STATUS2, "");
    kivui::TListBox* included = ListBox(IDC_INCLUDED_USERS);
    kivui::TListBox* excluded = ListBox(IDC_EXCLUDED_USERS);
    for (int32_t id : ReadExclusionFile(path)) {
        int found = -1;
        for (int i = 0; i < included->GetCount() && found < 0; ++i)
            if (included->GetItemData(i) == id) found = i;
        if (found >= 0) {
            const std::string text = included->GetString(found);
            included->DeleteString(found);
            const int at = excluded->AddString(text.c_str());
            if (at >= 0) excluded->SetItemData(at, id);
            continue;
        }
        // Kept although Grail does not list it, and written back at OK.
        char text[kEntrySize];
        std::snprintf(text, sizeof text, "(%ld) Unknown user", static_cast<long>(id));
        const int at = excluded->AddString(text);
        if (at >= 0) excluded->SetItemData(at, id);
    }
    SetDlgItemText(IDC_STATUS, "Users you exclude will not be visible in Kiv Pro statistics.");
    loading = false;
}

void ExcludedUsersPage::LoadFailed() {
    notLoaded = true;
    loading = false;
    if (grail.ReturnCode() == grail::kBadPasswordCode) {
        ShowDlgItem(IDC_CONNECT, false);
        SetDlgItemText(IDC_STATUS, "Bad password for Grail.");
        grail.EndConversation();
        ShowDlgItem(IDC_PASSWORD, false);
        SetDlgItemText(IDC_STATUS2, "Specify a valid password and restart.");
    }
    // These entries carry no id.
    ListBox(IDC_INCLUDED_USERS)->AddString(kNoConnection);
    ListBox(IDC_EXCLUDED_USERS)->AddString(kNoConnection);
}

void ExcludedUsersPage::Move(kivui::TListBox* from, kivui::TListBox* to) {
    const int marked = from->GetSelIndex();
    if (marked < 0) return;
    const std::string text = from->GetString(marked);
    const int32_t id = from->GetItemData(marked);
    from->DeleteString(marked);
    const int at = to->AddString(text.c_str());
    if (at >= 0) to->SetItemData(at, id);
}

void ExcludedUsersPage::CmToIncluded() {
    if (!notLoaded) Move(ListBox(IDC_EXCLUDED_USERS), ListBox(IDC_INCLUDED_USERS));
}

void ExcludedUsersPage::CmToExcluded() {
    if (!notLoaded) Move(ListBox(IDC_INCLUDED_USERS), ListBox(IDC_EXCLUDED_USERS));
}

bool ExcludedUsersPage::Apply() {
    // Never loaded from Grail, or not yet completely: the file stays as it was.
    if (notLoaded || loading) return true;
    kivui::TListBox* list = ListBox(IDC_EXCLUDED_USERS);
    std::vector<int32_t> ids;
    for (int i = 0; i < list->GetCount(); ++i) ids.push_back(list->GetItemData(i));
    if (!WriteExclusionFile(path, ids)) {
        const std::string text =
            "Can't create file for excluded users: " + win::TranslatePath(path).string();
        StandardMessageBox(this, text.c_str(), kCriticalError, win::MB_OK | win::MB_ICONSTOP);
    }
    return true;
}
