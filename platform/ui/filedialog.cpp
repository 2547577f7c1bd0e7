/*
 * Runs the open and save dialogs through one shared routine that differs only by the save flag.
 * The filter string is parsed into pairs, which go either to an installed hook or to a Qt dialog
 * set up from the caller's block. Both ways end in the same length check, and the block is written
 * only after it passes, so a cancelled or overlong choice leaves the caller's name and filter
 * index as they were.
 */
#include "platform/ui/filedialog.h"

#include <QFileDialog>
#include <QStringList>
#include <cstring>

#include "platform/ui/hooks.h"
#include "platform/ui/look.h"
#include "platform/ui/text.h"
#include "platform/ui/window.h"

namespace win {
namespace {

// Qt reads a filter's patterns from the parentheses at the end of its text.
QString QtFilter(const std::string& description, const std::string& patterns) {
    QString qtPatterns = kivui::ToQt(patterns);
    qtPatterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString text = kivui::ToQt(description);
    // A description that already ends in its patterns is kept, so "KIV textfiles (*.kvt)" does not
    // show them twice; "Text" with "*.a;*.b" becomes "Text (*.a *.b)".
    if (text.endsWith(QLatin1Char('(') + qtPatterns + QLatin1Char(')'))) return text;
    return text + QStringLiteral(" (") + qtPatterns + QLatin1Char(')');
}

bool RunFileDialog(OpenFileName* ofn, bool save) {
    if (ofn == nullptr || ofn->file == nullptr || ofn->maxFile == 0) return false;
    const auto filters = ParseFilterString(ofn->filter);
    std::optional<std::string> chosen;
    // Starts as the caller's index, which therefore stands when a hook answers, since a hook
    // returns a path only.
    uint32_t chosenFilter = ofn->filterIndex;
    if (const kivui::FileDialogHook& hook = kivui::GetFileDialogHook()) {
        kivui::FileDialogCall call{save,
                                   ofn->title ? ofn->title : "",
                                   filters,
                                   static_cast<int>(ofn->filterIndex),
                                   ofn->flags,
                                   ofn->file,
                                   ofn->initialDir ? ofn->initialDir : ""};
        chosen = hook(call);
    } else {
        kivui::EnsureLook();
        QFileDialog dialog(ofn->owner);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setWindowTitle(ofn->title ? kivui::ToQt(ofn->title)
                                         : QString::fromLatin1(save ? "Save As" : "Open"));
        if (ofn->initialDir != nullptr && *ofn->initialDir != '\0') {
            dialog.setDirectory(kivui::ToQt(ofn->initialDir));
        }
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode((ofn->flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
        // Qt asks before overwriting by default, so the question has to be switched off when the
        // flag is absent.
        if (save && !(ofn->flags & OFN_OVERWRITEPROMPT)) {
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        }
        QStringList names;
        for (const auto& [description, patterns] : filters) {
            names << QtFilter(description, patterns);
        }
        if (!names.isEmpty()) {
            dialog.setNameFilters(names);
            // Converts the 1-based index to a list position: 2 selects names[1], while 0 or a
            // number beyond the list falls back to the first filter.
            const uint32_t index = ofn->filterIndex >= 1 && ofn->filterIndex <= names.size()
                                       ? ofn->filterIndex - 1
                                       : 0;
            dialog.selectNameFilter(names[static_cast<int>(index)]);
        }
        if (ofn->defExt != nullptr && *ofn->defExt != '\0') {
            dialog.setDefaultSuffix(kivui::ToQt(ofn->defExt));
        }
        if (ofn->file[0] != '\0') dialog.selectFile(kivui::ToQt(ofn->file));
        if (kivui::RunQtDialog(&dialog, ofn->owner, false) == QDialog::Accepted &&
            !dialog.selectedFiles().isEmpty()) {
            chosen = kivui::FromQt(dialog.selectedFiles().front());
            // Looked up by text, so of two identical filters the first is reported; if the text is
            // not found, the caller's index is kept.
            const int selected = static_cast<int>(names.indexOf(dialog.selectedNameFilter()));
            if (selected >= 0) chosenFilter = static_cast<uint32_t>(selected + 1);
        }
    }
    if (!chosen || chosen->empty()) return false;
    // The extra byte is the terminating null: a buffer of 260 takes a path of at most 259 bytes.
    if (chosen->size() + 1 > ofn->maxFile) return false;
    std::memcpy(ofn->file, chosen->c_str(), chosen->size() + 1);
    ofn->filterIndex = chosenFilter;
    return true;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ParseFilterString(const char* filter) {
    std::vector<std::pair<std::string, std::string>> result;
    if (filter == nullptr) return result;
    std::vector<std::string> parts;
    std::string part;
    // Empty parts between bars are kept so that descriptions and patterns stay in step. After a
    // closing bar nothing is left over, so "A|*.a|" gives two parts and one pair.
    for (const char* p = filter; *p != '\0'; ++p) {
        if (*p == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(*p);
        }
    }
    if (!part.empty()) parts.push_back(part);
    for (size_t i = 0; i + 1 < parts.size(); i += 2) result.emplace_back(parts[i], parts[i + 1]);
    return result;
}

bool GetSaveFileName(OpenFileName* ofn) { return RunFileDialog(ofn, true); }

bool GetOpenFileName(OpenFileName* ofn) { return RunFileDialog(ofn, false); }

}  // namespace win
