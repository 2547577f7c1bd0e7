#include "collect/chooser.h"

#include "collect/resources.h"
#include "platform/ui/dialog.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/msgbox.h"

namespace collect {

void ChooseOutputFile(kivui::TDialog& dialog) {
    char file[kChooserFileSize] = "";
    win::OpenFileName ofn;
    ofn.owner = &dialog;
    ofn.filter = kOutputFilter;
    ofn.filterIndex = 1;
    ofn.file = file;
    ofn.maxFile = sizeof file;
    ofn.title = kOutputTitle;
    // Without "file must exist", which in a save dialog would allow only
    // files that are there already.
    ofn.flags = win::OFN_HIDEREADONLY | win::OFN_NOCHANGEDIR | win::OFN_PATHMUSTEXIST;
    if (win::GetSaveFileName(&ofn)) dialog.SetDlgItemText(kOutputEditId, file);
}

bool ReadOutputPath(kivui::TDialog& dialog, char* buffer, int size) {
    dialog.GetDlgItemText(kOutputEditId, buffer, size);
    const kivui::TEdit* edit = dialog.Edit(kOutputEditId);
    if (edit == nullptr || edit->GetTextLen() < size) return true;
    win::MessageBox(nullptr, kPathTooLong, nullptr, win::MB_TASKMODAL | win::MB_ICONINFORMATION);
    return false;
}

}  // namespace collect
