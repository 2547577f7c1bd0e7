// The Versions page: the suite's files and the host's, with the version
// information each carries. Alone in the dialog it is the about box.
#pragma once

#include "config/property_dialog.h"

// Control ids of the "ABOUT" resource.
inline constexpr int IDC_VERSION_LINE = 101;
inline constexpr int IDC_DESCRIPTION = 102;
inline constexpr int IDC_FILE_LIST = 103;
inline constexpr int IDC_LOGO = 116;
inline constexpr int IDC_BANNER = 119;
inline constexpr int IDC_COPYRIGHT = 141;

inline constexpr int kVersionFieldSize = 256;
inline constexpr char kVersionSeparator[] = "---------------";

class GAbout : public TPropertyPage {
  public:
    // preselect: the list entry selected when the page opens (1, kiv.exe, in about mode).
    explicit GAbout(QWidget* parent, int preselect = 0);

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
