/*
 * Holds the exclusion file format and the page that edits the list of excluded file ids.
 * SetupWindow reads the file into the list box, the buttons change only the list box, and Apply
 * collects the ids from it and rewrites the file. Until then nothing reaches the disk, so the list
 * box is the one copy of the edits; each entry carries its id as item data beside the text.
 */
#include "config/exclusions.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "config/message.h"
#include "config/settings.h"
#include "platform/atomic_file.h"
#include "platform/path.h"
#include "platform/ui/msgbox.h"

namespace {

constexpr int kIdTextSize = 50;  // only the first 49 characters of the edit count
constexpr mode_t kExclusionFileMode = 0644;

}  // namespace

std::vector<int32_t> ReadExclusionFile(const std::string& windowsPath) {
    std::vector<int32_t> ids;
    std::ifstream in(win::TranslatePath(windowsPath), std::ios::binary);
    if (!in) return ids;
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = 0; at + 4 <= data.size(); at += 4) {
        // Each byte goes through uint8_t first, or a char of 0x80 and above could be sign-extended
        // into the higher bytes. 2C 01 00 00 gives 300.
        const auto byte = [&](size_t k) { return uint32_t(uint8_t(data[at + k])); };
        ids.push_back(int32_t(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24));
    }
    return ids;
}

bool WriteExclusionFile(const std::string& windowsPath, const std::vector<int32_t>& ids) {
    std::string data;
    data.reserve(ids.size() * 4);
    for (int32_t id : ids) {
        const auto v = uint32_t(id);
        // Lowest byte first, on the unsigned value: -2 becomes FE FF FF FF.
        for (int shift = 0; shift < 32; shift += 8) data.push_back(char((v >> shift) & 0xFF));
    }
    return win::ReplaceFileAtomically(win::TranslatePath(windowsPath), data, kExclusionFileMode);
}

std::string ExclusionFilePath(const char* fileName) {
    return settings::CamelotPath(settings::Read(settings::properties::kCamelot), fileName);
}

int32_t ParseFileId(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Unsigned, so that overflow wraps instead of being undefined: 4294967297 ends as 1.
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + uint32_t(text[i] - '0');
    // 0u - value gives the two's complement: "-12x" stops at the x with 12 and returns -12.
    return int32_t(negative ? 0u - value : value);
}

// ---------------------------------------------------------------- Exfiles

Exfiles::Exfiles(kivui::TWindow* parent)
    : TPropertyPage(parent, "EXFILES"), path(ExclusionFilePath(settings::kExcludedFilesFile)) {
    if (kivui::TEdit* e = Edit(IDC_FILE_ID)) e->LimitText(254);
    OnCommand(IDC_EXCLUDE, &Exfiles::CmExclude);
    OnCommand(IDC_INCLUDE, &Exfiles::CmInclude);
}

void Exfiles::SetupWindow() {
    TPropertyPage::SetupWindow();
    for (int32_t id : ReadExclusionFile(path)) AddEntry(id);
}

void Exfiles::AddEntry(int32_t id) {
    kivui::TListBox* list = ListBox(IDC_EXCLUDED_FILES);
    char text[32];
    std::snprintf(text, sizeof text, "File id=%ld", static_cast<long>(id));
    const int at = list->AddString(text);
    // The list is sorted, so the id is attached at the index AddString reports, not at the end.
    if (at >= 0) list->SetItemData(at, id);
}

void Exfiles::CmExclude() {
    char text[kIdTextSize];
    GetDlgItemText(IDC_FILE_ID, text, sizeof text);
    if (text[0] == '\0') return;
    // The edit keeps its text, and an id already listed is added again.
    AddEntry(ParseFileId(text));
}

void Exfiles::CmInclude() {
    kivui::TListBox* list = ListBox(IDC_EXCLUDED_FILES);
    const int marked = list->GetSelIndex();
    // Without a selected entry the index is negative, and the button does nothing.
    if (marked >= 0) list->DeleteString(marked);
}

bool Exfiles::Apply() {
    kivui::TListBox* list = ListBox(IDC_EXCLUDED_FILES);
    std::vector<int32_t> ids;
    for (int i = 0; i < list->GetCount(); ++i) ids.push_back(list->GetItemData(i));
    if (!WriteExclusionFile(path, ids)) {
        const std::string text =
            "Can't create file for excluded files: " + win::TranslatePath(path).string();
        StandardMessageBox(this, text.c_str(), kCriticalError, win::MB_OK | win::MB_ICONSTOP);
    }
    return true;
}
