/*
 * Turns a dialog template into a window with its controls and runs it either modally, in a nested
 * event loop, or modeless. Building fixes the font, the units, the size and the controls first;
 * running or creating the dialog then does the setup, which copies the bound buffers into the
 * controls, and places and shows the window. Button clicks, Enter, Escape and the system menu's
 * Close meet in the command handler, and OK and Cancel both end in CloseWindow. Only OK copies the
 * controls back into the buffers.
 */
#include "platform/ui/dialog.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "base/decimal.h"
#include "platform/ui/hooks.h"
#include "platform/ui/text.h"

namespace kivui {

// A null or unknown name still gives an object, but one without controls: Build gets a null
// template and marks it invalid, after which Execute returns -1 and Create returns false.
TDialog::TDialog(QWidget* parent, const char* resourceName)
    : TWindow(parent), resourceName_(resourceName ? resourceName : "") {
    const DialogTemplate* found = FindDialog(resourceName);
    if (found == nullptr) {
        std::fprintf(stderr, "kivui: dialog resource \"%s\" not found\n", resourceName_.c_str());
    }
    Build(found);
}

TDialog::TDialog(QWidget* parent, const DialogTemplate& dialogTemplate)
    : TWindow(parent),
      resourceName_(dialogTemplate.resourceName ? dialogTemplate.resourceName : "") {
    Build(&dialogTemplate);
}

TDialog::~TDialog() {
    if (loop_ != nullptr) loop_->exit(IDCANCEL);
}

// The order matters: the font must be set before the base units are taken from it, and the units
// must be known before the frame and the controls are converted to pixels.
void TDialog::Build(const DialogTemplate* t) {
    valid_ = t != nullptr;
    if (t == nullptr) return;
    child_ = (t->style & kDsChild) != 0;
    visibleStyle_ = (t->style & kDsVisible) != 0;
    if (child_) {
        setWindowFlags(Qt::Widget);
    } else {
        // CustomizeWindowHint turns off Qt's default decorations, so the title bar, the system
        // menu and the close button appear only where they are asked for here.
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (!(t->style & kDsNoSysMenu))
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        setWindowFlags(flags);
    }
    setWindowTitle(ToQt(t->caption));
    setFont(DialogFont(t->font.name, t->font.pointSize));
    units_ = DialogBaseUnits(font());
    // The namespace must be spelled out, since the member function of the same name hides the free
    // one.
    const QRect frame = kivui::MapDialogRect(units_, t->rect.x, t->rect.y, t->rect.cx, t->rect.cy);
    position_ = frame.topLeft();
    setFixedSize(frame.size());

    // Controls in template order, which is also the tab order. A radio group
    // runs from a control with kGroup to the next one.
    int radioGroup = 1;
    std::vector<std::pair<QWidget*, const ControlTemplate*>> made;
    for (const ControlTemplate& c : t->controls) {
        // The first control made never raises the number, so groups count from 1 with or without a
        // leading kGroup. Four controls with kGroup on the first and third get 1, 1, 2, 2.
        if ((c.style & kGroup) && !made.empty()) ++radioGroup;
        if (QWidget* w = CreateControl(this, c, units_, radioGroup)) made.emplace_back(w, &c);
    }
    // A label's mnemonic moves the focus to the next control that takes it.
    for (size_t i = 0; i < made.size(); ++i) {
        auto* label = dynamic_cast<TStatic*>(made[i].first);
        // A label that is its own buddy is one still waiting for a target; other labels are left
        // alone. If no later control takes the focus, it stays its own buddy.
        if (label == nullptr || label->buddy() != label) continue;
        for (size_t j = i + 1; j < made.size(); ++j) {
            if (made[j].first->focusPolicy() != Qt::NoFocus) {
                label->setBuddy(made[j].first);
                break;
            }
        }
    }
}

QRect TDialog::MapDialogRect(int x, int y, int cx, int cy) const {
    return kivui::MapDialogRect(units_, x, y, cx, cy);
}

void TDialog::PlaceWindow() {
    if (child_) {
        move(position_);
        return;
    }
    // A dialog is a window of its own over its parent: its template position
    // counts from the top left of the parent's client area (of the screen's
    // work area without a parent), and places the dialog's outer edge.
    QWidget* parent = parentWidget();
    const QScreen* where = parent != nullptr ? parent->screen() : screen();
    if (where == nullptr) where = QGuiApplication::primaryScreen();
    const QRect area = where != nullptr ? where->availableGeometry() : QRect();
    QPoint at =
        position_ + (parent != nullptr ? parent->mapToGlobal(QPoint(0, 0)) : area.topLeft());
    // The dialog manager keeps a dialog on the screen: moved left or up as
    // far as it must, never past the work area's top left corner. Before the
    // window is on screen its decoration is not known; a title bar and a
    // border are counted for it.
    QSize outer = frameGeometry().size();
    // A frame equal to the client size means that the decoration has not been counted yet, so an
    // estimate stands in for it here too.
    if (!isVisible() || outer == size()) {
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 1;
        outer = size() + QSize(2 * border, caption + 2 * border);
    }
    if (area.isValid()) {
        // QRect's right() is the last pixel inside, hence the + 1. With an area from 0 to 1919 and
        // a dialog 400 wide, x = 1700 becomes 1520. A dialog 2000 wide would give -80, and the
        // outer max brings it back to 0, so the top left corner wins when the dialog does not fit.
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - outer.width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - outer.height())));
    }
    move(at);
}

void TDialog::SetupWindow() { TransferData(TransferDirection::SetData); }

// Runs the dialog modally and returns the code given to CloseWindow, or -1 when the template was
// not found or the dialog is already running. The owner's top-level window is disabled meanwhile
// and enabled again on the way out.
int TDialog::Execute() {
    if (!valid_ || loop_ != nullptr) return -1;
    modal_ = true;
    endRequested_ = false;
    closeCode_ = IDCANCEL;
    QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (owner == this) owner = nullptr;
    DisableWindow(owner);
    EnsureSetup();
    // Read after the setup on purpose: if the setup itself called CloseWindow, endRequested_ is
    // set, the window is never shown, and this is the code to return.
    int result = closeCode_;
    if (!endRequested_) {
        PlaceWindow();
        show();
        activateWindow();
        if (focusWidget() == nullptr) focusNextChild();
        if (GetModalHook()) {
            // Queued, so the hook runs from inside the loop started below, where its CloseWindow
            // can end that loop. The dialog may be closing by then, hence the second look at
            // loop_.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (loop_ != nullptr && GetModalHook()) GetModalHook()(*this);
                },
                Qt::QueuedConnection);
        }
        QEventLoop loop;
        loop_ = &loop;
        const int loopResult = loop.exec();
        loop_ = nullptr;
        // A quit message ends the loop without a close: its code comes back.
        result = endRequested_ ? closeCode_ : loopResult;
    }
    Destroy();
    EnableWindow(owner);
    modal_ = false;
    return result;
}

// Modeless counterpart of Execute: returns at once, and with modal_ false a later CloseWindow
// destroys the window directly.
bool TDialog::Create() {
    if (!valid_) return false;
    modal_ = false;
    EnsureSetup();
    PlaceWindow();
    // A child dialog without the visible style stays hidden when its parent
    // shows, until it is shown itself.
    if (visibleStyle_) {
        show();
    } else {
        hide();
    }
    return true;
}

// A modal dialog is only marked and its loop told to exit; Execute destroys the window once the
// loop has returned. endRequested_ is what tells such a close from a loop ended by a quit.
void TDialog::CloseWindow(int code) {
    closeCode_ = code;
    if (modal_) {
        endRequested_ = true;
        if (loop_ != nullptr) loop_->exit(code);
        return;
    }
    Destroy();
}

// When CanClose refuses, the dialog stays open and the bound buffers keep their old contents. The
// transfer must come before CloseWindow, which destroys a modeless dialog's window at once.
void TDialog::CmOk() {
    if (!CanClose()) return;
    TransferData(TransferDirection::GetData);
    CloseWindow(IDOK);
}

// Asks no CanClose and transfers nothing, so the buffers stay as they were.
void TDialog::CmCancel() { CloseWindow(IDCANCEL); }

// The base class gets the command first, so a handler it finds for IDOK or IDCANCEL replaces the
// default closing. Only clicks count, not other notifications from a control with one of these
// ids.
bool TDialog::EvCommand(int id, int notifyCode) {
    if (TWindow::EvCommand(id, notifyCode)) return true;
    if (notifyCode != BN_CLICKED) return false;
    if (id == IDOK) {
        CmOk();
        return true;
    }
    if (id == IDCANCEL) {
        CmCancel();
        return true;
    }
    return false;
}

void TDialog::keyPressEvent(QKeyEvent* event) {
    // A page inside another dialog leaves Enter and Escape to that dialog.
    if (child_ || (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
        TWindow::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Escape:
            EvCommand(IDCANCEL, BN_CLICKED);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // A focused push button takes Enter ahead of the default button. A disabled one still
            // uses up the key, so nothing else is pressed in its place.
            if (auto* focused = dynamic_cast<QPushButton*>(focusWidget())) {
                if (focused->isEnabled()) focused->click();
                return;
            }
            for (TButton* button : ChildrenOf<TButton>(this)) {
                // The first default button settles it: hidden or disabled, it swallows Enter, and
                // IDOK is sent only when there is no default button at all.
                if (button->isDefault()) {
                    if (button->isEnabled() && button->isVisible()) button->click();
                    return;
                }
            }
            EvCommand(IDOK, BN_CLICKED);
            return;
        }
        default:
            TWindow::keyPressEvent(event);
    }
}

// Ignoring the event keeps Qt from hiding the window on its own, so closing goes through
// CloseWindow and a modal loop gets its result code.
void TDialog::closeEvent(QCloseEvent* event) {
    // The system menu's Close is the Cancel command, as in the dialog manager.
    event->ignore();
    EvCommand(IDCANCEL, BN_CLICKED);
}

// Looks at direct children only, and the first match wins when an id occurs twice. kNoId is turned
// away because it would match any child made without an id.
QWidget* TDialog::GetDlgItem(int id) const {
    if (id == kNoId) return nullptr;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (GetControlId(child) == id) return child;
    }
    return nullptr;
}

// Static texts and edits go through their own SetText; the QAbstractButton case covers push, check
// and radio buttons together. Any other control gets the text as its window title. Returns false
// only for an unknown id.
bool TDialog::SetDlgItemText(int id, const char* text) {
    QWidget* item = GetDlgItem(id);
    if (auto* label = dynamic_cast<TStatic*>(item)) {
        label->SetText(text);
    } else if (auto* edit = dynamic_cast<TEdit*>(item)) {
        edit->SetText(text);
    } else if (auto* button = dynamic_cast<QAbstractButton*>(item)) {
        button->setText(ToQt(text));
    } else if (auto* group = dynamic_cast<QGroupBox*>(item)) {
        group->setTitle(ToQt(text));
    } else if (item != nullptr) {
        item->setWindowTitle(ToQt(text));
    } else {
        return false;
    }
    return true;
}

// Mirrors the cases of SetDlgItemText. An unknown id reads as an empty text, which GetDlgItemInt
// relies on, as it passes an uninitialized buffer.
int TDialog::GetDlgItemText(int id, char* buffer, int size) const {
    QWidget* item = GetDlgItem(id);
    if (auto* label = dynamic_cast<TStatic*>(item)) return label->GetText(buffer, size);
    if (auto* edit = dynamic_cast<TEdit*>(item)) return edit->GetText(buffer, size);
    if (auto* button = dynamic_cast<QAbstractButton*>(item))
        return FromQt(button->text(), buffer, size);
    if (auto* group = dynamic_cast<QGroupBox*>(item)) return FromQt(group->title(), buffer, size);
    if (item != nullptr) return FromQt(item->windowTitle(), buffer, size);
    return FromQt(QString(), buffer, size);
}

bool TDialog::SetDlgItemInt(int id, long value) {
    char text[24];
    // The longest 64-bit value, -9223372036854775808, takes 20 characters and the terminator, so
    // 24 bytes are enough.
    std::snprintf(text, sizeof text, "%ld", value);
    return SetDlgItemText(id, text);
}

// "  -12" loses its blanks and gives -12. Failure also returns 0, so a caller that must tell it
// from a real 0 has to pass ok.
long TDialog::GetDlgItemInt(int id, bool* ok) const {
    char text[64];
    GetDlgItemText(id, text, sizeof text);
    std::string_view digits(text);
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    // Blanks lead, a minus may follow; a plus is no sign here. A number out of
    // range is no number, as the dialog manager has it.
    base::DecimalResult<long> number;
    if (digits.empty() || digits.front() != '+') {
        number = base::ParseDecimal<long>(
            digits, {base::Overflow::Saturate, base::LeadingBlanks::Keep, base::Sign::Accept});
    }
    const bool valid = number.digits && !number.overflowed;
    if (ok != nullptr) *ok = valid;
    return valid ? number.value : 0;
}

// A radio button is checked only by BF_CHECKED; BF_GRAYED unchecks it. The others of its group are
// not touched, which is why CheckRadioButton clears them itself.
bool TDialog::CheckDlgButton(int id, int state) {
    QWidget* item = GetDlgItem(id);
    if (auto* box = dynamic_cast<TCheckBox*>(item)) {
        box->SetCheck(state);
    } else if (auto* radio = dynamic_cast<TRadioButton*>(item)) {
        radio->SetCheck(state);
    } else {
        return false;
    }
    return true;
}

int TDialog::IsDlgButtonChecked(int id) const {
    QWidget* item = GetDlgItem(id);
    if (auto* box = dynamic_cast<TCheckBox*>(item)) return box->GetCheck();
    if (auto* radio = dynamic_cast<TRadioButton*>(item)) return radio->GetCheck();
    return BF_UNCHECKED;
}

// Goes by the id range, not by the radio group. With 101, 103 and 102, it checks 102 and clears
// 101 and 103. A check outside the range clears them all and returns false.
bool TDialog::CheckRadioButton(int first, int last, int check) {
    bool found = false;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const int id = GetControlId(child);
        if (id < first || id > last) continue;
        if (CheckDlgButton(id, id == check ? BF_CHECKED : BF_UNCHECKED) && id == check)
            found = true;
    }
    return found;
}

bool TDialog::EnableDlgItem(int id, bool enable) {
    QWidget* item = GetDlgItem(id);
    if (item == nullptr) return false;
    item->setEnabled(enable);
    return true;
}

bool TDialog::ShowDlgItem(int id, bool show) {
    QWidget* item = GetDlgItem(id);
    if (item == nullptr) return false;
    item->setVisible(show);
    return true;
}

bool TDialog::SetFocusItem(int id) {
    QWidget* item = GetDlgItem(id);
    if (item == nullptr) return false;
    item->setFocus(Qt::OtherFocusReason);
    return true;
}

// Keeps the pointer, not a copy: the buffer must live as long as transfers can happen, and must be
// bound before the setup to fill the control at the start.
void TDialog::TransferText(int id, char* buffer, int size) {
    bindings_.push_back(Binding{id, buffer, size, nullptr});
}

void TDialog::TransferCheck(int id, uint16_t* state) {
    bindings_.push_back(Binding{id, nullptr, 0, state});
}

// The non-null pointer of a binding decides its kind, and one with neither is skipped. On GetData,
// a check binding whose control is missing is written as BF_UNCHECKED.
void TDialog::TransferData(TransferDirection direction) {
    for (const Binding& b : bindings_) {
        if (b.text != nullptr) {
            if (direction == TransferDirection::SetData) {
                SetDlgItemText(b.id, b.text);
            } else {
                GetDlgItemText(b.id, b.text, b.size);
            }
        } else if (b.check != nullptr) {
            if (direction == TransferDirection::SetData) {
                CheckDlgButton(b.id, *b.check);
            } else {
                *b.check = static_cast<uint16_t>(IsDlgButtonChecked(b.id));
            }
        }
    }
}

}  // namespace kivui
