// The General page of the properties dialog: the suite's settings in KIV.INI.
#pragma once

#include "config/property_dialog.h"

// Control ids of the "GENERAL" resource.
inline constexpr int IDC_POLLRATE = 101;
inline constexpr int IDC_CAMELOT = 102;
inline constexpr int IDC_FILESTATS = 103;
inline constexpr int IDC_USAGEDAYS = 104;
inline constexpr int IDC_NETDDE = 105;
inline constexpr int IDC_GRAILPASS = 106;
inline constexpr int IDC_TIMEOUT = 107;

class general : public TPropertyPage {
  public:
    explicit general(QWidget* parent);

    // Writes the seven keys, in the page's order; the page never refuses.
    bool Apply() override;

  protected:
    // Fills the controls from KIV.INI (missing keys show their defaults).
    void SetupWindow() override;
};
