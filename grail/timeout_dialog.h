// TimeoutDialog, the timeout dialog (resource "WARNING"), and the Grail
// client's strings of the string table.
#pragma once

#include <cstdint>
#include <memory>

#include "grail/timeout_dialog_template.h"
#include "platform/ui/dialog.h"

namespace grail {
class TimeoutNotice;
}

// Registers "WARNING" with the caption of the program it belongs to ("Kiv
// Collect", "Kiv Pro Properties"), the three strings and the picture. Each
// program does so with its own resources, before the first wait.
void RegisterGrailResources(const char* caption);

// The text of one of the three strings, from the string table.
const char* GrailString(uint16_t number);

class TimeoutDialog : public kivui::TDialog {
  public:
    // Made from "WARNING"; at set-up control 102 gets string `stringNumber`.
    TimeoutDialog(kivui::TWindow* parent, uint16_t stringNumber);

  protected:
    void SetupWindow() override;
    // Cancel ends the program at once with status 0: the conversation is not
    // ended and nothing else is closed.
    void CmCancel() override;

  private:
    uint16_t stringNumber_;
};

// Creates the timeout dialog as a modeless dialog of the client's owner
// window, with `estimate` in control 106, shows it and paints it at once.
std::unique_ptr<grail::TimeoutNotice> ShowTimeoutDialog(kivui::TWindow* owner,
                                                        const char* estimate);
