#include "collect/chooser.h"

#include "collect/resources.h"
#include "platform/ui/dialog.h"
#include "platform/ui/filedialog.h"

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

}  // namespace collect
