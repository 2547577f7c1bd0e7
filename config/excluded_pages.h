// The Excluded Users and Excluded Files pages of the properties dialog: the
// users of Grail and the file ids that the statistics leave out, kept in the
// exclusion files (exclusion_files.h).
#pragma once

#include <cstdint>
#include <string>

#include "config/exclusion_files.h"
#include "config/resource_ids.h"
#include "grail/client.h"
#include "platform/ui/property_dialog.h"

inline constexpr char kCriticalError[] = "Critical error";

inline constexpr char kNoConnection[] = "No connection!";

// The properties program's rules for its Grail client: nobody is told of a
// refusal or of a wait without an answer, a refusal is never forgotten, and
// an execute returns at once; the page looks at the answers and at
// ReturnCode() itself.
grail::ErrorPolicy PropertiesGrailPolicy();

// The Excluded Users page: the users of Grail in two lists, those left out
// of the statistics and the others.
class ExcludedUsersPage : public TPropertyPage {
  public:
    explicit ExcludedUsersPage(QWidget* parent);

    // Writes the excluded users' ids in list order, unless the list was never
    // loaded from Grail; always reports success.
    bool Apply() override;

    bool NotLoaded() const { return notLoaded; }
    grail::GrailClient& Grail() { return grail; }

  protected:
    // The first time: the Grail client reads TimeOut and opens a
    // conversation, as it did when it was made with the page's window. Then
    // the GrailPass setting goes into the password edit.
    void SetupWindow() override;

  private:
    void CmConnect();
    void CmRequestUsers();
    void CmMoreUsers();
    void CmToIncluded();
    void CmToExcluded();
    void AddRows(const grail::Record& part);
    void FinishLoading();
    void LoadFailed();
    static void Move(kivui::TListBox* from, kivui::TListBox* to);

    grail::GrailClient grail;
    bool grailOpened = false;
    bool notLoaded = true;
    // From a Connect that opened a conversation until the users are all in
    // or loading failed. Meanwhile the lists are incomplete: OK writes
    // nothing, and a second Connect (the waits dispatch every message) is
    // ignored, or both loads would fill the lists.
    bool loading = false;
    std::string path;  // of excluded.kvb, built once
};

class ExcludedFilesPage : public TPropertyPage {
  public:
    explicit ExcludedFilesPage(QWidget* parent);

    // Writes every listed id, in list order; always reports success.
    bool Apply() override;

  protected:
    void SetupWindow() override;

  private:
    void CmExclude();
    void CmInclude();
    void AddEntry(int32_t id);

    std::string path;  // of fxcluded.kvb, built once
};
