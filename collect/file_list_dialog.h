// FileListDialog, "Create filelist": the libraries of every conference, the
// output file and the options of the list. OK hands the selection back to
// the caller (CollectorWindow), which then generates the list.
// SelectUserDialog, "Select user", picks the one uploader whose files are
// listed.
#pragma once

#include <cstdint>
#include <vector>

#include "collect/filelist.h"
#include "platform/ui/dialog.h"

namespace grail {
class GrailClient;
}

class FileListDialog : public kivui::TDialog {
  public:
    // outputPath holds collect::kFileListPathSize bytes.
    FileListDialog(kivui::TWindow* parent, grail::GrailClient& client, char* outputPath,
                   collect::FileListOptions& options, std::vector<int32_t>& libraryIds);
    const collect::LibraryList& Libraries() const { return libraries_; }

    // On while an uploader is chosen, with the chosen user's id.
    bool uploaderChoice = false;
    int32_t uploaderId = 0;

  protected:
    void SetupWindow() override;

  private:
    void HandBack();
    void ChooseUploader();
    void SelectWritable();

    grail::GrailClient& client_;
    char* outputPath_;
    collect::FileListOptions& options_;
    std::vector<int32_t>& libraryIds_;
    collect::LibraryList libraries_;
};

class SelectUserDialog : public kivui::TDialog {
  public:
    // OK copies the chosen entry (empty when none is selected) into buffer.
    SelectUserDialog(kivui::TWindow* parent, char* buffer, int size, grail::GrailClient& client);

  protected:
    void SetupWindow() override;

  private:
    void Choose();

    char* buffer_;
    int size_;
    grail::GrailClient& client_;
};
