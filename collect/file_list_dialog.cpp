#include "collect/file_list_dialog.h"

#include <cstring>
#include <string>

#include "collect/chooser.h"
#include "collect/listbox.h"
#include "collect/resources.h"
#include "collect/working.h"
#include "platform/ui/cursor.h"
#include "platform/ui/msgbox.h"

namespace {

// Controls of "FILELIST".
constexpr int kToDateId = 105;
constexpr int kDescriptionId = 106;
constexpr int kDownloadsId = 107;
constexpr int kUploadersId = 109;
constexpr int kNothingId = 110;
constexpr int kLocalPathId = 111;
constexpr int kMissingTextId = 113;
constexpr int kIncludeEmptyId = 114;
constexpr int kFromDateId = 116;
constexpr int kUploaderLineId = 130;
constexpr int kFindUploaderId = 140;
constexpr int kSelectWritableId = 141;

constexpr char kUploaderLine[] = "Only files uploaded by user %s will be selected.";

}  // namespace

FileListDialog::FileListDialog(kivui::TWindow* parent, grail::GrailClient& client, char* outputPath,
                               collect::FileListOptions& options, std::vector<int32_t>& libraryIds)
    : TDialog(parent, "FILELIST"),
      client_(client),
      outputPath_(outputPath),
      options_(options),
      libraryIds_(libraryIds) {
    OnCommand(kivui::IDOK, &FileListDialog::HandBack);
    OnCommand(collect::kChooseFileId, [this] { collect::ChooseOutputFile(*this); });
    OnCommand(kFindUploaderId, &FileListDialog::ChooseUploader);
    OnCommand(kSelectWritableId, &FileListDialog::SelectWritable);
}

void FileListDialog::SetupWindow() {
    TDialog::SetupWindow();
    Edit(collect::kOutputEditId)->LimitText(collect::kTypedPathLimit);
    collect::KeepWholeEntries(ListBox(collect::kListId));
    // A date counts with its eight characters; more would not be read.
    Edit(kFromDateId)->LimitText(collect::kDateTextSize - 1);
    Edit(kToDateId)->LimitText(collect::kDateTextSize - 1);
    {
        collect::WorkingWindow progress(this);
        libraries_.Fill(client_, progress);
    }
    kivui::TListBox* list = ListBox(collect::kListId);
    for (const collect::LibraryEntry& library : libraries_.Libraries()) {
        const int index = list->AddString(library.VisibleText().c_str());
        list->SetItemData(index, library.id);
    }
    CheckDlgButton(kDescriptionId, kivui::BF_CHECKED);
    SetDlgItemText(kUploaderLineId, "");
}

void FileListDialog::ChooseUploader() {
    char chosen[collect::kOptionTextSize] = "";
    SelectUserDialog dialog(this, chosen, sizeof chosen, client_);
    // OK on an empty list chooses nobody rather than a user 0.
    if (dialog.Execute() == kivui::IDOK && chosen[0] != '\0') {
        uploaderChoice = true;
        uploaderId = collect::LeadingNumber(chosen);
        SetDlgItemText(kUploaderLineId, collect::Format(kUploaderLine, chosen).c_str());
    } else {
        uploaderChoice = false;
        SetDlgItemText(kUploaderLineId, "");
    }
}

void FileListDialog::SelectWritable() {
    kivui::TListBox* list = ListBox(collect::kListId);
    const std::vector<collect::LibraryEntry>& libraries = libraries_.Libraries();
    for (size_t i = 0; i < libraries.size(); ++i) {
        if (libraries[i].writable == 1) list->SetSel(static_cast<int>(i), true);
    }
}

void FileListDialog::HandBack() {
    char path[collect::kFileListPathSize];
    if (!collect::ReadOutputPath(*this, path, sizeof path)) return;
    if (path[0] == '\0') {
        win::MessageBox(nullptr, "Please enter filename for output.", nullptr,
                        win::MB_TASKMODAL | win::MB_ICONINFORMATION);
        return;
    }
    std::memcpy(outputPath_, path, sizeof path);

    GetDlgItemText(kFromDateId, options_.fromDate, sizeof options_.fromDate);
    GetDlgItemText(kToDateId, options_.toDate, sizeof options_.toDate);
    uint8_t flags = 0;
    if (IsDlgButtonChecked(kDescriptionId)) flags |= collect::kShowDescription;
    if (IsDlgButtonChecked(kUploadersId)) flags |= collect::kShowUploaders;
    if (IsDlgButtonChecked(kNothingId)) flags |= collect::kShowNothing;
    if (IsDlgButtonChecked(kDownloadsId)) flags |= collect::kShowDownloads;
    if (IsDlgButtonChecked(kLocalPathId)) flags |= collect::kShowLocalPath;
    if (IsDlgButtonChecked(kIncludeEmptyId)) flags |= collect::kIncludeEmpty;
    if (uploaderChoice) {
        flags |= collect::kOneUploader;
        options_.uploaderId = uploaderId;
        GetDlgItemText(kUploaderLineId, options_.uploaderLine, sizeof options_.uploaderLine);
    }
    options_.flags = flags;
    GetDlgItemText(kMissingTextId, options_.missingDescription, sizeof options_.missingDescription);

    libraryIds_.clear();
    kivui::TListBox* list = ListBox(collect::kListId);
    for (int index : list->GetSelIndexes()) libraryIds_.push_back(list->GetItemData(index));
    CloseWindow(kivui::IDOK);
}

SelectUserDialog::SelectUserDialog(kivui::TWindow* parent, char* buffer, int size,
                                   grail::GrailClient& client)
    : TDialog(parent, "FINDUL"), buffer_(buffer), size_(size), client_(client) {
    OnCommand(kivui::IDOK, &SelectUserDialog::Choose);
}

void SelectUserDialog::SetupWindow() {
    TDialog::SetupWindow();
    collect::KeepWholeEntries(ListBox(collect::kListId));
    kivui::WaitCursor waiting;
    std::vector<std::string> entries;
    collect::ReadUserList(client_, entries);
    kivui::TListBox* list = ListBox(collect::kListId);
    for (const std::string& entry : entries) list->AddString(entry.c_str());
    list->SetSelIndex(0);
}

void SelectUserDialog::Choose() {
    kivui::TListBox* list = ListBox(collect::kListId);
    if (size_ > 0) buffer_[0] = '\0';
    if (list->GetSelIndex() >= 0) list->GetSelString(buffer_, size_);
    CloseWindow(kivui::IDOK);
}
