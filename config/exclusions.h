// The exclusion files excluded.kvb and fxcluded.kvb in the board's directory:
// the ids one after another, each a signed 32-bit number, least significant
// byte first; no header, no count. The statistics program reads them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/property_dialog.h"
#include "config/resource_ids.h"
#include "grail/dde.h"

// The ids of a file; a missing or unreadable file gives none, and a tail
// shorter than four bytes is ignored.
std::vector<int32_t> ReadExclusionFile(const std::string& windowsPath);
// Replaces the file whole with the ids; false (the previous file left as it
// was) when it cannot be written.
bool WriteExclusionFile(const std::string& windowsPath, const std::vector<int32_t>& ids);

// Camelot (section PATHS of KIV.INI) with a backslash and the file name.
std::string ExclusionFilePath(const char* fileName);

// A file id as typed: leading blanks skipped, an optional sign, then the
// decimal digits up to the first other character, wrapping at 32 bits; a text
// without digits gives 0.
int32_t ParseFileId(std::string_view text);

inline constexpr char kCriticalError[] = "Critical error";

inline constexpr char kNoConnection[] = "No connection!";

// The Excluded Users page: the users of Grail in two lists, those left out
// of the statistics and the others.
class exclude : public TPropertyPage {
  public:
    explicit exclude(QWidget* parent);

    // Writes the excluded users' ids in list order, unless the list was never
    // loaded from Grail; always reports success.
    bool Apply() override;

    bool NotLoaded() const { return notLoaded; }
    DDE& Grail() { return grail.Window(); }

  protected:
    // Puts the GrailPass setting into the password edit.
    void SetupWindow() override;

  private:
    void CmConnect();
    void CmRequestUsers();
    void CmMoreUsers();
    void CmToIncluded();
    void CmToExcluded();
    void AddHeldRows();
    void FinishLoading();
    void LoadFailed();
    static void Move(kivui::TListBox* from, kivui::TListBox* to);

    KIVDDE grail;  // a hidden child window of the page
    bool notLoaded = true;
    // From a Connect that opened a conversation until the users are all in
    // or loading failed. Meanwhile the lists are incomplete: OK writes
    // nothing, and a second Connect (the waits dispatch every message) is
    // ignored, or both loads would fill the lists.
    bool loading = false;
    std::string path;  // of excluded.kvb, built once
};

class Exfiles : public TPropertyPage {
  public:
    explicit Exfiles(QWidget* parent);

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
