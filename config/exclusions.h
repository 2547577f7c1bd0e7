// The exclusion files excluded.kvb and fxcluded.kvb in the board's directory:
// the ids one after another, each a signed 32-bit number, least significant
// byte first; no header, no count. The statistics program reads them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/property_dialog.h"
#include "grail/dde.h"

// The ids of a file; a missing or unreadable file gives none, and a tail
// shorter than four bytes is ignored.
std::vector<int32_t> ReadExclusionFile(const std::string& windowsPath);
// Replaces the file whole with the ids; fails (the previous file left as it
// was) when it cannot be written.
base::Result<void> WriteExclusionFile(const std::string& windowsPath,
                                      const std::vector<int32_t>& ids);

// Camelot (section PATHS of KIV.INI) with a backslash and the file name.
std::string ExclusionFilePath(const char* fileName);

// A file id as typed: leading blanks skipped, an optional sign, then the
// decimal digits up to the first other character, wrapping at 32 bits; a text
// without digits gives 0.
int32_t ParseFileId(std::string_view text);

// Control ids of the "EXFILES" resource.
inline constexpr int IDC_FILE_ID = 101;
inline constexpr int IDC_EXCLUDED_FILES = 102;
inline constexpr int IDC_INCLUDE = 103;
inline constexpr int IDC_EXCLUDE = 104;

inline constexpr char kCriticalError[] = "Critical error";

// Control ids and commands of the "EXCLUDE" resource.
inline constexpr int IDC_INCLUDED_USERS = 101;
inline constexpr int IDC_EXCLUDED_USERS = 102;
inline constexpr int IDC_TO_INCLUDED = 103;  // ">>"
inline constexpr int IDC_TO_EXCLUDED = 104;  // "<<"
inline constexpr int IDC_CONNECT = 105;
inline constexpr int IDC_PICTURE_INCLUDED = 114;  // under the included users
inline constexpr int IDC_PICTURE_EXCLUDED = 115;  // under the excluded users
inline constexpr int IDC_STATUS = 191;
inline constexpr int IDC_PASSWORD = 192;
inline constexpr int IDC_STATUS2 = 193;
inline constexpr int CM_REQUEST_USERS = 124;  // posted: ask Grail for the users
inline constexpr int CM_MORE_USERS = 125;     // posted: one further part, then finish

inline constexpr char kNoConnection[] = "No connection!";

// The properties program's rules for its Grail client: nobody is told of a
// refusal or of a wait without an answer, a refusal is never forgotten, and
// an execute returns at once; the page looks at the answers and at
// ReturnCode() itself.
grail::ErrorPolicy PropertiesGrailPolicy();

// The Excluded Users page: the users of Grail in two lists, those left out
// of the statistics and the others.
class exclude : public TPropertyPage {
  public:
    explicit exclude(QWidget* parent);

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
