#include "collect/conference_dialog.h"

#include "collect/chooser.h"
#include "collect/launch.h"
#include "collect/listbox.h"
#include "collect/resources.h"
#include "collect/working.h"
#include "platform/ui/msgbox.h"

using collect::CollectResult;

ConferenceDialog::ConferenceDialog(kivui::TWindow* parent, grail::GrailClient& client)
    : TDialog(parent, "COLLCONF"), client_(client) {
    OnCommand(kivui::IDOK, &ConferenceDialog::Collect);
    OnCommand(collect::kChooseFileId, [this] { collect::ChooseOutputFile(*this); });
}

void ConferenceDialog::SetupWindow() {
    TDialog::SetupWindow();
    Edit(collect::kOutputEditId)->LimitText(collect::kTypedPathLimit);
    collect::KeepWholeEntries(ListBox(collect::kListId));
    collect::WorkingWindow progress(this);
    collection_.Fill(client_, progress);
    kivui::TListBox* list = ListBox(collect::kListId);
    for (size_t i = 0; i < collection_.VisibleCount(); ++i) {
        const collect::ConferenceEntry& conference = collection_.Conferences()[i];
        const int index = list->AddString(conference.name.c_str());
        list->SetItemData(index, conference.id);
    }
}

void ConferenceDialog::Collect() {
    if (collecting_) return;
    const collect::Busy busy(collecting_);
    char path[collect::kConferencePathSize];
    if (!collect::ReadOutputPath(*this, path, sizeof path)) return;
    collect::WorkingWindow progress(this);
    collect::OutputFile file;
    switch (collection_.Collect(client_, ListBox(collect::kListId)->GetSelIndexes(), path, progress,
                                file)) {
        case CollectResult::Written:
            collect::ShowFile(settings::collector::kTextViewerForMessages, file.Path().string());
            CloseWindow(kivui::IDOK);
            break;
        case CollectResult::CannotCreate:
        case CollectResult::CannotWrite:
            win::MessageBox(nullptr, "Can't create outputfile.", nullptr,
                            win::MB_TASKMODAL | win::MB_ICONEXCLAMATION);
            break;
        case CollectResult::NoFileName:
        case CollectResult::NoAnswer:
            // Grail's failure has been reported by the error hook; the
            // dialog stays open for another try.
            break;
    }
}
