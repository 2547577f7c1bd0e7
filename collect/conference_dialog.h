// ConferenceDialog, "Collect conferences": the conferences that have
// subjects; OK writes the chosen ones' messages and opens the file.
#pragma once

#include "collect/conferences.h"
#include "platform/ui/dialog.h"

namespace grail {
class GrailClient;
}

class ConferenceDialog : public kivui::TDialog {
  public:
    ConferenceDialog(kivui::TWindow* parent, grail::GrailClient& client);
    const collect::ConferenceCollection& Collection() const { return collection_; }

  protected:
    void SetupWindow() override;

  private:
    void Collect();

    grail::GrailClient& client_;
    // Set while OK collects: the waits for Grail let the dialog's buttons
    // work, and a second OK would start a second job on the one client.
    bool collecting_ = false;
    collect::ConferenceCollection collection_;
};
