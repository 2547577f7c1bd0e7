// The General page of the properties dialog: the suite's settings in KIV.INI.
#pragma once

#include "config/property_dialog.h"
#include "config/resource_ids.h"

class general : public TPropertyPage {
  public:
    explicit general(QWidget* parent);

    // Writes the seven keys, in the page's order; the page never refuses.
    bool Apply() override;

  protected:
    // Fills the controls from KIV.INI (missing keys show their defaults).
    void SetupWindow() override;
};
