// The timeout dialog `warning` (resource "WARNING"), the Grail client's
// strings of the string table, and its one message box.
#pragma once

#include <cstdint>
#include <memory>

#include "grail/warning_template.h"
#include "platform/ui/dialog.h"

class DDE;
class TimeoutNotice;

// Registers "WARNING" with this program's caption, the three strings and the
// picture. Done before the first dialog; a program may call it at start-up.
void RegisterGrailResources();

// The text of one of the three strings, from the string table.
const char* GrailString(uint16_t number);

class warning : public kivui::TDialog {
  public:
    // Made from "WARNING"; at set-up control 102 gets string `stringNumber`.
    warning(kivui::TWindow* parent, uint16_t stringNumber);

  protected:
    void SetupWindow() override;
    // Cancel ends the program at once with status 0: the conversation is not
    // ended and nothing else is closed.
    void CmCancel() override;

  private:
    uint16_t stringNumber_;
};

// Creates the timeout dialog as a modeless dialog of the client's window,
// with `estimate` in control 106, shows it and paints it at once.
std::unique_ptr<TimeoutNotice> ShowWarning(DDE& client, const char* estimate);

// The collector's message for an answer block that cannot be locked.
void ShowLockFailure(DDE& client);
