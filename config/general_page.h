// The General page of the properties dialog: the suite's settings in KIV.INI.
#pragma once

#include "config/resource_ids.h"
#include "platform/ui/property_dialog.h"

class GeneralPage : public TPropertyPage {
  public:
    explicit GeneralPage(QWidget* parent);

    // Writes the seven keys, in the page's order; the page never refuses.
    bool Apply() override;

  protected:
    // Fills the controls from KIV.INI (missing keys show their defaults).
    void SetupWindow() override;
};
