/*
 * Shows a Windows-style message box with QMessageBox and returns the id of the button that
 * answered it. The style word is taken apart by its masks: one field gives the buttons, one the
 * icon, one the default button and one the modality. An installed hook takes the whole call
 * instead, and then no window is made. Otherwise each button is entered in a map with its id, and
 * the clicked button is looked up there once the dialog has run.
 */
#include "platform/ui/msgbox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <map>

#include "platform/ui/hooks.h"
#include "platform/ui/look.h"
#include "platform/ui/text.h"

namespace win {
namespace {

const char* ButtonText(int id) {
    switch (id) {
        case IDOK:
            return "OK";
        case IDCANCEL:
            return "Cancel";
        case IDABORT:
            return "&Abort";
        case IDRETRY:
            return "&Retry";
        case IDIGNORE:
            return "&Ignore";
        case IDYES:
            return "&Yes";
        case IDNO:
            return "&No";
        default:
            return "";
    }
}

QMessageBox::Icon BoxIcon(uint32_t style) {
    switch (style & MB_ICONMASK) {
        case MB_ICONHAND:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONASTERISK:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

// Writes one to three ids and returns how many, so the caller's array needs room for three. A type
// outside the listed ones gives OK alone.
int MessageBoxButtons(uint32_t style, int* ids) {
    int n = 0;
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL:
            ids[n++] = IDOK;
            ids[n++] = IDCANCEL;
            break;
        case MB_ABORTRETRYIGNORE:
            ids[n++] = IDABORT;
            ids[n++] = IDRETRY;
            ids[n++] = IDIGNORE;
            break;
        case MB_YESNOCANCEL:
            ids[n++] = IDYES;
            ids[n++] = IDNO;
            ids[n++] = IDCANCEL;
            break;
        case MB_YESNO:
            ids[n++] = IDYES;
            ids[n++] = IDNO;
            break;
        case MB_RETRYCANCEL:
            ids[n++] = IDRETRY;
            ids[n++] = IDCANCEL;
            break;
        default:
            ids[n++] = IDOK;
            break;
    }
    return n;
}

// MB_YESNO | MB_DEFBUTTON2 is 0x0104: the masked field 0x0100 shifted by 8 gives 1, so IDNO. A
// position past the last button falls back to the first one.
int MessageBoxDefaultButton(uint32_t style) {
    int ids[3];
    const int n = MessageBoxButtons(style, ids);
    const int which = static_cast<int>((style & MB_DEFMASK) >> 8);
    return ids[which < n ? which : 0];
}

int MessageBox(QWidget* owner, const char* text, const char* caption, uint32_t style) {
    const char* shownCaption = caption != nullptr ? caption : kDefaultMessageBoxCaption;
    // The hook comes before EnsureLook() and before any widget is made. It gets the caption
    // already defaulted and an empty text for a null one.
    if (const kivui::MessageBoxHook& hook = kivui::GetMessageBoxHook()) {
        return hook(kivui::MessageBoxCall{text ? text : "", shownCaption, style, owner != nullptr});
    }
    kivui::EnsureLook();
    QMessageBox box(owner);
    box.setWindowTitle(kivui::ToQt(shownCaption));
    // Plain text keeps Qt from reading a message with tags in it as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(kivui::ToQt(text));
    box.setIcon(BoxIcon(style));
    int ids[3];
    const int n = MessageBoxButtons(style, ids);
    const int defaultId = MessageBoxDefaultButton(style);
    int escapeId = 0;
    for (int i = 0; i < n; ++i) {
        if (ids[i] == IDCANCEL) escapeId = IDCANCEL;
    }
    if (n == 1 && ids[0] == IDOK) escapeId = IDOK;
    // One role for every button keeps them in the Windows order (Yes, No,
    // Cancel); Escape is given explicitly.
    std::map<QAbstractButton*, int> answers;
    for (int i = 0; i < n; ++i) {
        QPushButton* button =
            box.addButton(kivui::ToQt(ButtonText(ids[i])), QMessageBox::ActionRole);
        answers[button] = ids[i];
        if (ids[i] == defaultId) box.setDefaultButton(button);
        if (ids[i] == escapeId) box.setEscapeButton(button);
    }
    const uint32_t mode = style & MB_MODEMASK;
    const bool taskModal = mode == MB_TASKMODAL || mode == MB_SYSTEMMODAL;
    if (mode == MB_SYSTEMMODAL) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    kivui::RunQtDialog(&box, owner, taskModal);
    // A box that ends without a known button answers with the Escape id, or with the default
    // button's id where it has none.
    auto it = answers.find(box.clickedButton());
    if (it != answers.end()) return it->second;
    return escapeId != 0 ? escapeId : defaultId;
}

}  // namespace win
