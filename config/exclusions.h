// The exclusion files excluded.kvb and fxcluded.kvb in the board's directory:
// the ids one after another, each a signed 32-bit number, least significant
// byte first; no header, no count. The statistics program reads them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/property_dialog.h"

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

// Control ids of the "EXFILES" resource.
inline constexpr int IDC_FILE_ID = 101;
inline constexpr int IDC_EXCLUDED_FILES = 102;
inline constexpr int IDC_INCLUDE = 103;
inline constexpr int IDC_EXCLUDE = 104;

inline constexpr char kCriticalError[] = "Critical error";

class Exfiles : public TPropertyPage {
  public:
    explicit Exfiles(kivui::TWindow* parent);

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
