// The common open and save dialogs, from the Windows data block: a filter
// string of description and pattern pairs separated by bars
// ("KIV textfiles (*.kvt)|*.kvt|All files (*.*)|*.*|"), the selected filter,
// a file name buffer, a title and the OFN_* options. Texts are Latin-1. Tests
// answer the dialog through the hook of platform/ui/hooks.h.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace win {

inline constexpr uint32_t OFN_READONLY = 0x00000001;
inline constexpr uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr uint32_t OFN_HIDEREADONLY = 0x00000004;  // Qt's dialog has no read-only box
inline constexpr uint32_t OFN_NOCHANGEDIR = 0x00000008;   // the dialog never changes it
inline constexpr uint32_t OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr uint32_t OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr uint32_t OFN_CREATEPROMPT = 0x00002000;

struct OpenFileName {
    QWidget* owner = nullptr;
    const char* filter = nullptr;      // description|patterns|... (patterns split by ';')
    uint32_t filterIndex = 1;          // 1-based; on return the filter in use
    char* file = nullptr;              // in: the initial name (may be empty); out: the path
    uint32_t maxFile = 0;              // size of the file buffer
    const char* initialDir = nullptr;  // null: the current directory
    const char* title = nullptr;       // null: "Save As" or "Open"
    uint32_t flags = 0;
    const char* defExt = nullptr;  // added to a name typed without extension
};

// The pairs of a bar-separated filter string; an unpaired last part is dropped.
std::vector<std::pair<std::string, std::string>> ParseFilterString(const char* filter);

// Return true with the chosen path in file when the user confirmed; false for
// Cancel and when the path does not fit in maxFile bytes.
// OFN_FILEMUSTEXIST lets the user pick only existing files, also when saving.
bool GetSaveFileName(OpenFileName* ofn);
bool GetOpenFileName(OpenFileName* ofn);

}  // namespace win
