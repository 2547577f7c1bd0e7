// The Versions page: the suite's files and the host's, with the version
// information each carries. Alone in the dialog it is the about box.
#pragma once

#include "config/resource_ids.h"
#include "platform/ui/property_dialog.h"

inline constexpr int kVersionFieldSize = 256;
inline constexpr char kVersionSeparator[] = "---------------";

class VersionsPage : public TPropertyPage {
  public:
    // preselect: the list entry selected when the page opens (1, kiv.exe, in about mode).
    explicit VersionsPage(QWidget* parent, int preselect = 0);

  protected:
    void SetupWindow() override;

  private:
    // Shows the version information of the selected entry.
    void ShowSelected();

    int preselect;
    char fileVersion[kVersionFieldSize] = {};
    char legalCopyright[kVersionFieldSize] = {};
    char fileDescription[kVersionFieldSize] = {};
};
