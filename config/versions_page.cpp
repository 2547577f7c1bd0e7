/*
 * Fills a list with fixed file names and shows the version information of the selected one in
 * three labels. The selection handler runs once when the page opens and again at each change of
 * selection. It reads the file's whole version block, takes the first language and code page from
 * it, and uses these to look up the three strings. The labels are set only when all three were
 * found; otherwise each shows "-".
 */
#include "config/versions_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/endian.h"
#include "platform/version.h"

namespace {

// The order matters: the about box selects index 1, which must stay kiv.exe.
const char* const kFiles[] = {
    "kvconfig.exe", "kiv.exe",         "kivcoll.exe", "kivpro.dll", "kivprotp.dll",
    "kivprost.dll", kVersionSeparator, "alchemw.dll", "grail.exe",  "camelot.exe",
};

constexpr char kNoValue[] = "-";

// One string value of the resource's first translation, cut to the field.
bool QueryString(const void* block, const char* translation, const char* name,
                 char (&field)[kVersionFieldSize]) {
    // The longest path, with an eight-digit translation and "FileDescription", is 40 characters
    // and fits easily.
    char subBlock[80];
    std::snprintf(subBlock, sizeof subBlock, "\\StringFileInfo\\%s\\%s", translation, name);
    const void* value = nullptr;
    uint32_t length = 0;
    if (!win::VerQueryValue(block, subBlock, &value, &length) || value == nullptr) return false;
    const char* text = static_cast<const char*>(value);
    // The value is bounded by its reported length as well as by the field, so a missing terminator
    // does no harm. A longer text is cut to 255 characters.
    const size_t count = strnlen(text, std::min<size_t>(length, kVersionFieldSize - 1));
    std::memcpy(field, text, count);
    field[count] = '\0';
    return true;
}

}  // namespace

VersionsPage::VersionsPage(QWidget* parent, int preselectIndex)
    : TPropertyPage(parent, "ABOUT"), preselect(preselectIndex) {
    OnNotify(IDC_FILE_LIST, kivui::LBN_SELCHANGE, &VersionsPage::ShowSelected);
}

void VersionsPage::SetupWindow() {
    TPropertyPage::SetupWindow();
    kivui::TListBox* list = ListBox(IDC_FILE_LIST);
    if (list == nullptr) return;
    list->ClearList();
    for (const char* file : kFiles) list->AddString(file);
    list->SetSelIndex(preselect);
    // Called directly, so that the labels are filled on opening without relying on a selection
    // notification.
    ShowSelected();
}

void VersionsPage::ShowSelected() {
    kivui::TListBox* list = ListBox(IDC_FILE_LIST);
    if (list == nullptr) return;
    const int selected = list->GetSelIndex();
    // With nothing selected the labels keep what they show.
    if (selected < 0) return;
    char name[kVersionFieldSize];
    list->GetString(name, sizeof name, selected);

    // The separator, and a file that is missing or carries no (complete)
    // version information, show "-" in all three labels.
    auto showNothing = [this] {
        SetDlgItemText(IDC_DESCRIPTION, kNoValue);
        SetDlgItemText(IDC_VERSION_LINE, kNoValue);
        SetDlgItemText(IDC_COPYRIGHT, kNoValue);
    };
    if (std::strcmp(name, kVersionSeparator) == 0) {
        showNothing();
        return;
    }
    uint32_t handle = 0;
    const uint32_t size = win::GetFileVersionInfoSize(name, &handle);
    if (size == 0) {
        showNothing();
        return;
    }
    // The pointers that VerQueryValue returns point into this block, so it has to live until the
    // strings are copied.
    std::vector<uint8_t> block(size);
    const void* translation = nullptr;
    uint32_t length = 0;
    // The checks run from left to right, so the block is queried only once it has been read. Four
    // bytes are the least that hold one translation, a pair of 16-bit words.
    if (!win::GetFileVersionInfo(name, handle, size, block.data()) ||
        !win::VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &translation, &length) ||
        translation == nullptr || length < 4) {
        showNothing();
        return;
    }
    const auto* words = static_cast<const uint8_t*>(translation);
    // The bytes 09 04 B0 04 give language 0x0409 and code page 0x04B0, and so the key "040904b0".
    const unsigned language = base::ReadLE16(words);
    const unsigned codePage = base::ReadLE16(words + 2);
    // Two words of four hex digits each, and the terminator.
    char key[9];
    std::snprintf(key, sizeof key, "%04x%04x", language, codePage);
    // A failure at the second or third string leaves new text in the earlier fields, but none of
    // it reaches a label.
    if (!QueryString(block.data(), key, "FileVersion", fileVersion) ||
        !QueryString(block.data(), key, "LegalCopyright", legalCopyright) ||
        !QueryString(block.data(), key, "FileDescription", fileDescription)) {
        showNothing();
        return;
    }
    // The 8 extra bytes are for "Version ", so even a full field of 255 characters fits with its
    // terminator.
    char versionLine[kVersionFieldSize + 8];
    std::snprintf(versionLine, sizeof versionLine, "Version %s", fileVersion);
    SetDlgItemText(IDC_VERSION_LINE, versionLine);
    SetDlgItemText(IDC_COPYRIGHT, legalCopyright);
    SetDlgItemText(IDC_DESCRIPTION, fileDescription);
}
