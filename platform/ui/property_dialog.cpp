/*
 * Runs a dialog whose pages lie behind a row of tabs. AddPage() records the pages in the tab
 * control; the dialog's SetupWindow() then registers that control, sizes it above the OK button
 * and has it create the pages. Later page changes by mouse, keyboard or call end in
 * TPropertyTab::SelectPage(), which updates the row, swaps the pages and notifies the dialog and
 * the page. One application-wide event filter, shared through the list of set-up tabs, joins the
 * dialog's controls and the current page's into one keyboard order. Ok() checks the pages first,
 * then applies them and closes.
 */
#include "platform/ui/property_dialog.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/dialogunits.h"
#include "platform/ui/property_keys.h"
#include "platform/ui/text.h"

namespace {

constexpr int kTabInset = 8;       // the tab control's distance from the dialog's edges
constexpr int kButtonGap = 6;      // between the tab control's bottom and the OK button
constexpr int kEntriesRoom = 11;   // starting room of the entry array
constexpr int kSetUpTabsRoom = 6;  // starting room of the process-wide list

// A title as drawn: the "&" markers removed, "&&" shown as one ampersand.
QString DisplayText(const QString& title) {
    QString out;
    for (int i = 0; i < title.size(); ++i) {
        // The character after a marker is copied unexamined, so "A&&B" gives "A&B". A "&" at the
        // very end has nothing to mark and stays.
        if (title[i] == u'&' && i + 1 < title.size()) ++i;
        out += title[i];
    }
    return out;
}

// A static text whose "&" is shown as it stands: made with the no-prefix style.
bool IsNoPrefixStatic(const QWidget* w) {
    if (qobject_cast<const QLabel*>(w) == nullptr) return false;
    return (kivui::GetControlStyle(w) & kivui::kNoPrefix) != 0;
}

// The text a control shows, with its "&" markers.
QString ControlText(const QWidget* w) {
    // Returning no text here keeps a literal "&" from being taken for a mnemonic.
    if (IsNoPrefixStatic(w)) return {};
    if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(w)) return group->title();
    return {};
}

// The dialog manager's view of a window: its controls are its direct children.
std::vector<QWidget*> Controls(QWidget* owner) {
    // The order of children() serves as the tab order, and the indices used by the keyboard hook
    // refer to this list. Child objects that are not widgets, and child windows of their own, are
    // left out.
    std::vector<QWidget*> out;
    for (QObject* child : owner->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w != nullptr && !w->isWindow()) out.push_back(w);
    }
    return out;
}

bool IsTabStop(const QWidget* w) {
    // isHidden() is false for a control that merely sits in a parent not yet shown, so such a
    // control still counts.
    return !w->isHidden() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) != 0;
}

// Runs parallel to the controls, so an index worked out from the flags can be used on the control
// list directly.
std::vector<bool> TabStops(const std::vector<QWidget*>& controls) {
    std::vector<bool> stops;
    stops.reserve(controls.size());
    for (QWidget* w : controls) stops.push_back(IsTabStop(w));
    return stops;
}

// Edits keep a selection; the focus arriving by keyboard selects their whole text.
void SelectWholeText(QWidget* w) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->selectAll();
    } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) {
        combo->lineEdit()->selectAll();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        spin->selectAll();
    }
}

void FocusControl(QWidget* w, Qt::FocusReason reason) {
    w->setFocus(reason);
    SelectWholeText(w);
}

// The window that holds the focus inside a property dialog, and its owner: the
// page or the dialog whose control it is. A combo box's edit field counts as
// the combo box, and so does any inner part of a control.
struct FocusOwner {
    QWidget* focused = nullptr;
    QWidget* owner = nullptr;
    TPropertyPage* page = nullptr;
    TPropertyDialog* dialog = nullptr;
};

// Climbs from the focus widget until the parent is a page or the dialog, so the focused widget
// reported is a direct child of its owner and can be found in Controls(). For the edit field of a
// combo box on a page, the first step finds the combo box as parent, the second finds the page and
// returns the combo box. The result is empty when the focus lies outside a property dialog or on a
// page not yet added to one.
FocusOwner FindFocusOwner() {
    QWidget* w = QApplication::focusWidget();
    while (w != nullptr && !w->isWindow()) {
        QWidget* parent = w->parentWidget();
        if (auto* page = dynamic_cast<TPropertyPage*>(parent)) {
            if (page->dialog == nullptr) return {};
            return {w, parent, page, page->dialog};
        }
        if (auto* dialog = dynamic_cast<TPropertyDialog*>(parent))
            return {w, parent, nullptr, dialog};
        w = parent;
    }
    return {};
}

// What a mnemonic key does: a control of the focused window, a tab, or a
// control of the other side.
struct MnemonicTarget {
    QWidget* control = nullptr;  // gets the focus (and is clicked when a button)
    int tab = -1;
};

// The first enabled control with the mnemonic; a label passes on to the next
// tab-stop control after it.
QWidget* FindMnemonicControl(QWidget* owner, char key) {
    const std::vector<QWidget*> controls = Controls(owner);
    for (size_t i = 0; i < controls.size(); ++i) {
        QWidget* w = controls[i];
        if (w->isHidden() || !w->isEnabled()) continue;
        if (MnemonicOf(kivui::FromQt(ControlText(w))) != key) continue;
        if (IsTabStop(w)) return w;
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (IsTabStop(controls[j])) return controls[j];
        // No tab stop follows the label: the search ends here and does not try a later control
        // with the same letter.
        return nullptr;
    }
    return nullptr;
}

// Searches the focused side first, then the tab titles, then the other side, so a letter used on
// the current page hides the same letter on a tab. The dialog must be set up, since its tab
// control is used without a null test.
MnemonicTarget FindMnemonic(const FocusOwner& fo, char key) {
    if (QWidget* own = FindMnemonicControl(fo.owner, key)) return {own, -1};
    TPropertyTab* tab = fo.dialog->Tab();
    for (int i = 0; i < tab->Count(); ++i) {
        if (tab->Row().IsSelectable(i) && MnemonicOf(tab->Entry(i).title) == key)
            return {nullptr, i};
    }
    QWidget* other = fo.page != nullptr ? static_cast<QWidget*>(fo.dialog)
                                        : static_cast<QWidget*>(tab->CurrentPage());
    if (other != nullptr)
        if (QWidget* w = FindMnemonicControl(other, key)) return {w, -1};
    return {};
}

void RunMnemonic(const FocusOwner& fo, const MnemonicTarget& target) {
    if (target.tab >= 0) {
        fo.dialog->SelectPage(target.tab);
        return;
    }
    // Needs a target that HasTarget() has accepted; the control is not tested for null here.
    QWidget* w = target.control;
    w->setFocus(Qt::ShortcutFocusReason);
    SelectWholeText(w);
    // The click comes last because it can run the dialog's Ok() or Cancel(); nothing here uses the
    // control afterwards.
    if (auto* button = qobject_cast<QAbstractButton*>(w)) button->click();
}

// The keyboard hook of the property dialogs: an application-wide event filter
// that sees each key before the focused control and the dialog do. It is
// installed while at least one property dialog is set up.
class PropertyKeyboardHook : public QObject {
  public:
    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ShortcutOverride:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                break;
            case QEvent::ApplicationPaletteChange:
                // The filter sees the events of every object; acting on the application's own
                // alone avoids refreshing the tabs again for other receivers.
                if (object == qApp)
                    for (TPropertyTab* tab : TPropertyTab::SetUpTabs()) tab->SysColorChange();
                return false;
            default:
                return false;
        }
        // The window system delivers a key to the top-level window first,
        // which hands the same event on to the focused control: the hook
        // acts at the control, so that one press is seen once.
        if (!object->isWidgetType()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // A key that a control did not take travels on to its parents; the
        // hook has seen it already at the first of them.
        if (event == passedOn_ && event->type() == QEvent::KeyPress && object->isWidgetType() &&
            passedReceiver_ != nullptr &&
            (object == passedReceiver_ ||
             static_cast<QWidget*>(object)->isAncestorOf(passedReceiver_)))
            return false;
        // A key event that is not the passed-on press clears the memory, so a later press whose
        // event object happens to have the same address is not mistaken for the old one.
        passedOn_ = nullptr;
        passedReceiver_ = nullptr;
        if (event->type() == QEvent::KeyRelease) return false;

        const Qt::KeyboardModifiers mods = key->modifiers();
        const HookKey kind =
            ClassifyKey(key->key(), mods & Qt::ShiftModifier, mods & Qt::ControlModifier,
                        mods & Qt::AltModifier, mods & Qt::MetaModifier);
        if (kind == HookKey::None) return false;
        const FocusOwner fo = FindFocusOwner();
        // Besides skipping keys meant for other windows, this guarantees that the dialog has a tab
        // control, which the mnemonic and Tab handling below rely on.
        if (fo.owner == nullptr || !fo.dialog->IsSetUp()) return false;

        if (event->type() == QEvent::ShortcutOverride) {
            // Mnemonics of the property dialog come before the platform's shortcuts.
            if (kind != HookKey::Mnemonic) return false;
            if (!HasTarget(FindMnemonic(fo, MnemonicKey(key->key())))) return false;
            // Accepting the override makes Qt deliver the key as an ordinary KeyPress, and the
            // mnemonic is run there. Nothing is run at this stage, or one press would act twice.
            event->accept();
            return true;
        }

        switch (kind) {
            case HookKey::TabForward:
            case HookKey::TabBackward:
                Tab(fo, kind == HookKey::TabForward);
                // The key is swallowed even when the focus stays put, so Qt's own focus chain does
                // not move it a second time.
                return true;
            case HookKey::NextPage:
            case HookKey::PreviousPage:
                if (kind == HookKey::NextPage) {
                    fo.dialog->NextPage();
                } else {
                    fo.dialog->PreviousPage();
                }
                // This key is not swallowed and still reaches the control. If the control ignores
                // it, the same event climbs to the parents and passes this filter again;
                // remembering it keeps one press from turning several pages.
                passedOn_ = event;
                passedReceiver_ = static_cast<QWidget*>(object);
                return false;
            case HookKey::Mnemonic: {
                const MnemonicTarget target = FindMnemonic(fo, MnemonicKey(key->key()));
                if (!HasTarget(target)) return false;
                RunMnemonic(fo, target);
                return true;
            }
            case HookKey::None:
                break;
        }
        return false;
    }

  private:
    static bool HasTarget(const MnemonicTarget& t) { return t.control != nullptr || t.tab >= 0; }

    // Moves the focus within the owner's controls or, when DecideTab() asks to cross, to the other
    // side: from a page to the dialog, or from the dialog to the current page. EntryStop() then
    // picks the control to enter by, according to the direction.
    static void Tab(const FocusOwner& fo, bool forward) {
        const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
        const std::vector<QWidget*> controls = Controls(fo.owner);
        const auto at = std::find(controls.begin(), controls.end(), fo.focused);
        const int focused = at == controls.end() ? -1 : static_cast<int>(at - controls.begin());
        const TabMove move = DecideTab(TabStops(controls), focused, forward);
        if (!move.cross) {
            // A target equal to the focused control is left alone, so its text is not selected
            // anew.
            if (move.target >= 0 && controls[move.target] != fo.focused)
                FocusControl(controls[move.target], reason);
            return;
        }
        QWidget* other = fo.page != nullptr
                             ? static_cast<QWidget*>(fo.dialog)
                             : static_cast<QWidget*>(fo.dialog->Tab()->CurrentPage());
        // With no current page there is no other side, and the focus stays where it is.
        if (other == nullptr) return;
        const std::vector<QWidget*> otherControls = Controls(other);
        const int entry = EntryStop(TabStops(otherControls), forward);
        if (entry >= 0) FocusControl(otherControls[entry], reason);
    }

    QEvent* passedOn_ = nullptr;
    QWidget* passedReceiver_ = nullptr;
};

// Made at the first registration and kept when the list empties; only its installation on the
// application comes and goes.
PropertyKeyboardHook* gHook = nullptr;

std::vector<TPropertyTab*>& TabList() {
    static std::vector<TPropertyTab*> tabs = [] {
        std::vector<TPropertyTab*> v;
        // Just reserved room: the list grows past it when more dialogs are set up.
        v.reserve(kSetUpTabsRoom);
        return v;
    }();
    return tabs;
}

}  // namespace

// On Windows the variable-pitch system font is the dialogs' "MS Sans Serif" 8.
QFont VariablePitchFont() { return kivui::DialogFont("MS Sans Serif", 8); }

// Works down through nested controls. A no-prefix static is skipped together with whatever it
// contains. Only controls that exist at the time of the call are reached.
void SetVariableFont(QWidget* window, const QFont& font) {
    for (QWidget* w : Controls(window)) {
        if (IsNoPrefixStatic(w)) continue;
        w->setFont(font);
        SetVariableFont(w, font);
    }
}

// ---------------------------------------------------------------- pages

TPropertyPage::TPropertyPage(QWidget* parent, const char* resourceName)
    : kivui::TDialog(parent, resourceName) {}

TPropertyPage::TPropertyPage(QWidget* parent, const kivui::DialogTemplate& dialogTemplate)
    : kivui::TDialog(parent, dialogTemplate) {}

TPropertyPage::~TPropertyPage() = default;

void TPropertyPage::SelectPage(int pageIndex) {
    // -1 stands for this page itself. Until AddPage() has set the dialog, the three calls that
    // change pages do nothing.
    if (dialog != nullptr) dialog->SelectPage(pageIndex == -1 ? index : pageIndex);
}

void TPropertyPage::NextPage() {
    if (dialog != nullptr) dialog->NextPage();
}

void TPropertyPage::PreviousPage() {
    if (dialog != nullptr) dialog->PreviousPage();
}

// The base version reads the controls' data out and agrees. An override that returns false stops
// the dialog's Ok() before it closes.
bool TPropertyPage::Apply() {
    TransferData(kivui::TransferDirection::GetData);
    return true;
}

bool TPropertyPage::EvCommand(int id, int notifyCode) {
    // OK and Cancel clicked on a page are offered to the page's own responses, then sent on to the
    // dialog, so a button on a page can close the whole property dialog.
    if (notifyCode == kivui::BN_CLICKED && (id == kivui::IDOK || id == kivui::IDCANCEL)) {
        if (kivui::TWindow::EvCommand(id, notifyCode)) return true;
        return dialog != nullptr && dialog->EvCommand(id, notifyCode);
    }
    return kivui::TWindow::EvCommand(id, notifyCode);
}

void TPropertyPage::CreatePage() {
    // hide() comes after Create() so that the page is hidden whatever state creation leaves it in;
    // PlaceCurrentPage() shows it when its turn comes.
    Create();
    hide();
}

// ---------------------------------------------------------------- tab control

TPropertyTab::TPropertyTab(TPropertyDialog* owner, uint16_t optionWord)
    : QWidget(owner), dialog(owner), row(optionWord), options(optionWord) {
    kivui::SetControlId(this, kPropertyTabId);
    setFocusPolicy(Qt::TabFocus);
    entries.reserve(kEntriesRoom);
    // The font has to be settled before pages are added, because Add() measures the titles with
    // it.
    tabFont = VariablePitchFont();
    // The height of "(|&y#" in the tab font: one line of it.
    textHeight = QFontMetrics(tabFont).height();
    ReadColors();
}

TPropertyTab::~TPropertyTab() {
    // Leaves the list of set-up tabs first, so the hook is not left with a pointer to a destroyed
    // control.
    Unregister();
    // The pages belong to the caller: they must not go with their parent.
    for (TPropertyEntry& e : entries)
        if (e.page && e.page->parentWidget() == this) e.page->setParent(nullptr);
}

int TPropertyTab::Add(const std::string& title, TPropertyPage* page, bool enabled) {
    // The width is measured without the "&" markers, which take no room on screen. The entry and
    // the row's tab are added together: both lists must keep the same length and order, since one
    // index serves both.
    const QString qtitle = kivui::ToQt(std::string_view(title));
    const int width =
        TabRow::TabWidth(QFontMetrics(tabFont).horizontalAdvance(DisplayText(qtitle)));
    entries.push_back(TPropertyEntry{title, page, width, enabled});
    row.Add(width, enabled);
    return Count() - 1;
}

TPropertyPage* TPropertyTab::Page(int index) const {
    // An index out of range gives null, so callers need to test only the result.
    if (index < 0 || index >= Count()) return nullptr;
    return entries[index].page;
}

void TPropertyTab::SetupWindow() {
    for (TPropertyEntry& e : entries) {
        if (!e.page) continue;
        // The page goes under the tab control before it is created, and the font comes after
        // creation, when there are controls to set it on.
        e.page->setParent(this);
        e.page->hide();  // created hidden; only the current page is shown
        e.page->setAutoFillBackground(true);
        e.page->CreatePage();
        if (options & kPropVariableFont) SetVariableFont(e.page, tabFont);
    }
    // PlaceCurrentPage() does nothing until this flag is set. Layout() must run before ScrollTo(),
    // which works on the row's geometry.
    setUp = true;
    Layout();
    // Unlike SelectPage(), this leaves the focus alone and sends both notices before the page is
    // shown. If no tab can be selected, the notices are left out.
    const int first = row.FirstSelectable();
    if (first >= 0) {
        row.SetCurrent(first);
        row.ScrollTo(first);
        dialog->PageChanged(first);
        if (TPropertyPage* page = Page(first)) page->Activated();
    }
    PlaceCurrentPage();
    update();
}

void TPropertyTab::CleanupWindow() {
    for (TPropertyEntry& e : entries)
        if (e.page) e.page->Destroy();
    // From here a resize no longer brings up a page whose window has been destroyed.
    setUp = false;
}

void TPropertyTab::Layout() {
    const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    row.SetGeometry(width(), height(), textHeight, arrow, arrow);
}

void TPropertyTab::PlaceCurrentPage() {
    TPropertyPage* page = CurrentPage();
    if (!setUp || page == nullptr) return;
    const TabRect area = row.PageArea();
    // The page fills the page area, whatever size its template gives it.
    page->setFixedSize(area.right - area.left, area.bottom - area.top);
    page->move(area.left, area.top);
    page->show();
}

// Selecting the current page just moves the focus to the tabs; -1 and other indices outside the
// list are ignored. For a real change the row scrolls first, the old page is hidden, the new one
// is placed, and the dialog hears of it before the page does.
void TPropertyTab::SelectPage(int index) {
    if (index == -1) return;
    if (index == row.Current()) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    if (index < 0 || index >= Count()) return;
    row.ScrollTo(index);
    TPropertyPage* old = CurrentPage();
    TPropertyPage* page = Page(index);
    if (old != nullptr && old != page) {
        // With updates off, hiding the old page does not paint the bare area before the new page
        // covers it.
        setUpdatesEnabled(false);
        old->hide();
        setUpdatesEnabled(true);
    }
    row.SetCurrent(index);
    update();
    // Before setup only the row's state changes: there is no created page to show, and nobody is
    // notified.
    if (!setUp) return;
    PlaceCurrentPage();
    if (isVisible() && !hasFocus()) setFocus(Qt::OtherFocusReason);
    dialog->PageChanged(index);
    if (page != nullptr) page->Activated();
}

void TPropertyTab::Step(int direction) {
    const int next = row.Step(row.Current(), direction);
    // When the row has nowhere to go it returns the same index. Stopping here matters because
    // SelectPage() on the current tab would still take the focus.
    if (next == row.Current()) return;
    SelectPage(next);
    // Draws at once instead of waiting for the event loop, so each step shows while a key is held
    // down.
    repaint();
}

void TPropertyTab::NextPage() { Step(+1); }

void TPropertyTab::PreviousPage() { Step(-1); }

void TPropertyTab::EnablePage(int index, bool enabled) {
    if (index < 0 || index >= Count()) return;
    // The flag is kept twice and both must agree: the entry's copy decides the title's colour, the
    // row's copy is the one its selection works with. Disabling the current page does not leave
    // it.
    entries[index].enabled = enabled;
    row.SetEnabled(index, enabled);
    update();
}

// Copies the four shades used for drawing, so they have to be read again after a palette change.
void TPropertyTab::ReadColors() {
    const QPalette& pal = palette();
    highlight = pal.color(QPalette::Light);
    face = pal.color(QPalette::Button);
    shadow = pal.color(QPalette::Dark);
    frame = pal.color(QPalette::Shadow);
}

void TPropertyTab::SysColorChange() {
    ReadColors();
    update();
}

const std::vector<TPropertyTab*>& TPropertyTab::SetUpTabs() { return TabList(); }

void TPropertyTab::Register() {
    auto& tabs = TabList();
    // Registering twice has no effect. The first tab in the list installs the shared event filter,
    // so several open dialogs still see each key through a single hook.
    if (std::find(tabs.begin(), tabs.end(), this) != tabs.end()) return;
    if (tabs.empty()) {
        if (gHook == nullptr) gHook = new PropertyKeyboardHook;
        qApp->installEventFilter(gHook);
    }
    tabs.push_back(this);
}

// May be called repeatedly: the dialog's cleanup and both destructors do so, and a tab no longer
// in the list is passed over. The application pointer is tested because a control can outlive the
// application object.
void TPropertyTab::Unregister() {
    auto& tabs = TabList();
    auto it = std::find(tabs.begin(), tabs.end(), this);
    if (it == tabs.end()) return;
    tabs.erase(it);
    if (tabs.empty() && gHook != nullptr && qApp != nullptr) qApp->removeEventFilter(gHook);
}

void TPropertyTab::resizeEvent(QResizeEvent*) {
    // The new geometry comes first, since both the scrolling that keeps the current tab in view
    // and the page's rectangle are taken from it.
    Layout();
    if (row.Current() >= 0) row.ScrollTo(row.Current());
    PlaceCurrentPage();
}

void TPropertyTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) SysColorChange();
    QWidget::changeEvent(event);
}

void TPropertyTab::focusInEvent(QFocusEvent* event) {
    // The dotted focus rectangle on the current tab depends on the focus, so the tabs are redrawn
    // here and in focusOutEvent().
    update();
    QWidget::focusInEvent(event);
}

void TPropertyTab::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void TPropertyTab::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    const TabRow::Hit hit = row.HitTest(pos.x(), pos.y());
    switch (hit.kind) {
        case TabRow::HitKind::LeftArrow:
            // ScrollBy() tells whether the row moved; at either end nothing is redrawn. Scrolling
            // changes neither the current page nor the focus.
            if (row.ScrollBy(-1)) update();
            break;
        case TabRow::HitKind::RightArrow:
            if (row.ScrollBy(+1)) update();
            break;
        case TabRow::HitKind::Tab:
            SelectPage(hit.index);
            break;
        case TabRow::HitKind::ArrowArea:
        case TabRow::HitKind::None:
            break;
    }
}

void TPropertyTab::keyPressEvent(QKeyEvent* event) {
    // With Ctrl these keys belong to the keyboard hook.
    if (event->modifiers() & Qt::ControlModifier) {
        // An ignored key goes on to the parent. The hook has already acted on it before it got
        // here, so handling it again would turn a second page.
        event->ignore();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            PreviousPage();
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
        case Qt::Key_PageDown:
            NextPage();
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------- drawing

void TPropertyTab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    const int h = height();
    const int rowH = row.RowHeight();
    p.fillRect(rect(), palette().color(QPalette::Window));

    // The page area as a raised panel.
    p.fillRect(1, rowH, w - 3, h - rowH - 2, face);
    // For a width of 300 the highlight is column 0, the face fills columns 1 to 297, the shadow is
    // column 298 and the frame column 299. The rows at the bottom are layered the same way.
    p.setPen(highlight);
    p.drawLine(0, rowH - 1, w - 2, rowH - 1);
    p.drawLine(0, rowH - 1, 0, h - 2);
    p.setPen(shadow);
    p.drawLine(w - 2, rowH, w - 2, h - 2);
    p.drawLine(1, h - 2, w - 2, h - 2);
    p.setPen(frame);
    p.drawLine(w - 1, rowH - 1, w - 1, h - 1);
    p.drawLine(0, h - 1, w - 1, h - 1);

    p.setFont(tabFont);
    for (int i = row.FirstVisible(); i < Count(); ++i)
        if (i != row.Current() && row.IsVisible(i)) DrawTab(p, i);
    // The current tab is drawn last, over its neighbours and over the panel's top line, which it
    // has to interrupt.
    if (row.IsVisible(row.Current())) DrawTab(p, row.Current());

    if (row.ArrowsShown()) {
        DrawArrow(p, row.LeftArrow(), true, row.LeftArrowEnabled());
        DrawArrow(p, row.RightArrow(), false, row.RightArrowEnabled());
    }
}

// Draws one tab from its body outwards. With a row height of 20, the current tab's sides end at
// row 19, the panel's top line, which is then painted over with the face colour. Another tab's
// sides end at row 17 and its face runs to row 18, leaving the highlight line in row 19 unbroken.
void TPropertyTab::DrawTab(QPainter& p, int index) {
    const TabRect r = row.Rect(index);
    const bool current = index == row.Current();
    const bool torn = row.IsTorn(index);
    const int rowH = row.RowHeight();
    const int L = r.left;
    const int R = r.right - 1;  // last column
    const int T = r.top;
    // The current tab runs down into the page area; the others stop above the
    // row's bottom line with a face-coloured line between.
    const int B = current ? rowH - 1 : rowH - 3;

    p.save();
    if (torn) {
        // Cut off by the row's end: a zigzag edge, teeth of 3 pixels.
        const int end = row.RowEnd();
        QPainterPath clip;
        clip.moveTo(L, 0);
        clip.lineTo(end, 0);
        bool out = true;
        // With the row ending at column 200 the outline runs through (200,0), (196,3), (200,6) and
        // so on.
        for (int y = 0; y <= rowH; y += 3) {
            clip.lineTo(out ? end : end - 4, y);
            out = !out;
        }
        clip.lineTo(L, rowH);
        clip.closeSubpath();
        p.setClipPath(clip);
    }

    // The body down to the row's bottom line (current tab) or to the face line above it.
    p.fillRect(L + 1, T + 1, R - L - 1, current ? B - T : B - T + 1, face);
    p.setPen(highlight);
    p.drawLine(L, T + 2, L, B);
    p.drawPoint(L + 1, T + 1);
    p.drawLine(L + 2, T, R - 2, T);
    // A torn tab gets no right edge here; the zigzag line further down takes its place.
    if (!torn) {
        p.setPen(frame);
        p.drawPoint(R - 1, T + 1);
        p.drawLine(R, T + 2, R, B);
        p.setPen(shadow);
        p.drawLine(R - 1, T + 2, R - 1, B);
    }
    if (current) {
        // No line beneath: the tab joins the page area.
        p.fillRect(L + 1, rowH - 1, R - L - (torn ? 0 : 1), 1, face);
    }
    // Ends the clipping, so the zigzag line and the title are not cut by the body's outline.
    p.restore();

    if (torn) {
        const int end = row.RowEnd();
        p.setPen(shadow);
        bool out = true;
        QPoint last(end, T);
        for (int y = T; y <= B; y += 3) {
            const QPoint next(out ? end - 1 : end - 4, y);
            // The first turn only records the starting point; lines are drawn from the second
            // point on.
            if (y > T) p.drawLine(last, next);
            last = next;
            out = !out;
        }
    }

    // The title, centred on one line on a transparent background.
    const QString title = kivui::ToQt(std::string_view(entries[index].title));
    // The title is centred on the tab's full width even when the tab is torn, so the visible part
    // stays where it would be on the whole tab.
    const QRect textRect(L, T, R - L + 1, rowH - T);
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    const bool enabled = entries[index].enabled;
    p.setPen(enabled ? palette().color(QPalette::Active, QPalette::WindowText)
                     : palette().color(QPalette::Disabled, QPalette::WindowText));
    p.setBackgroundMode(Qt::TransparentMode);
    p.save();
    // The text stops 4 pixels before the row's end, the depth of the teeth, so it does not run
    // into the torn edge.
    if (torn) p.setClipRect(QRect(L, T, row.RowEnd() - 4 - L, rowH - T));
    p.drawText(textRect, flags, title);
    p.restore();

    if (current && hasFocus()) {
        QRect focus = p.fontMetrics().boundingRect(textRect, flags, title).adjusted(-2, -1, 2, 1);
        // Keeps the rectangle inside the tab's edges when the title nearly fills it.
        focus = focus.intersected(QRect(L + 2, T + 2, R - L - 3, rowH - T - 3));
        QPen dotted(palette().color(QPalette::WindowText), 1, Qt::DotLine);
        dotted.setCosmetic(true);
        p.setPen(dotted);
        p.setBrush(Qt::NoBrush);
        // drawRect() with a pen one pixel wide covers one column and one row more than the
        // rectangle's size, hence the -1.
        p.drawRect(focus.adjusted(0, 0, -1, -1));
    }
}

void TPropertyTab::DrawArrow(QPainter& p, const TabRect& r, bool left, bool enabled) {
    const int L = r.left;
    const int T = r.top;
    const int R = r.right - 1;
    const int B = r.bottom - 1;
    p.fillRect(L, T, R - L + 1, B - T + 1, face);
    p.setPen(highlight);
    p.drawLine(L, T, R - 1, T);
    p.drawLine(L, T, L, B - 1);
    p.setPen(shadow);
    p.drawLine(L + 1, B - 1, R - 1, B - 1);
    p.drawLine(R - 1, T + 1, R - 1, B - 1);
    p.setPen(frame);
    p.drawLine(L, B, R, B);
    p.drawLine(R, T, R, B);

    // A solid triangle: 4 columns, 7 rows at the tip's widest.
    const int cx = (L + R) / 2;
    const int cy = (T + B) / 2;
    auto triangle = [&](int dx, int dy, const QColor& color) {
        p.setPen(color);
        // For a left arrow with its centre at (10,10), column 8 is one pixel high and column 11
        // runs from row 7 to row 13. The right arrow mirrors this, from its tip at column 11 back
        // to column 8.
        for (int k = 0; k < 4; ++k) {
            const int x = left ? cx - 2 + k : cx + 1 - k;
            p.drawLine(x + dx, cy - k + dy, x + dx, cy + k + dy);
        }
    };
    if (enabled) {
        triangle(0, 0, palette().color(QPalette::Active, QPalette::WindowText));
    } else {
        // The highlight copy, one pixel down and right, must come first: the shadow copy drawn
        // over it gives the engraved look of a disabled arrow.
        triangle(1, 1, highlight);
        triangle(0, 0, shadow);
    }
}

// ---------------------------------------------------------------- dialog

TPropertyDialog::TPropertyDialog(QWidget* parent, const char* resourceName, uint16_t optionWord)
    : kivui::TDialog(parent, resourceName), options(optionWord) {
    Init();
}

TPropertyDialog::TPropertyDialog(QWidget* parent, const kivui::DialogTemplate& dialogTemplate,
                                 uint16_t optionWord)
    : kivui::TDialog(parent, dialogTemplate), options(optionWord) {
    Init();
}

void TPropertyDialog::Init() {
    // Made after the template's controls, so it is the last in the tab order.
    tab = new TPropertyTab(this, options);
    // Stays hidden until SetupWindow() knows that there are pages to show.
    tab->hide();
}

TPropertyDialog::~TPropertyDialog() {
    // The tab control itself is deleted later, with the dialog's children. Taking it off the list
    // now keeps the hook from treating a half-destroyed dialog as set up.
    if (tab != nullptr) tab->Unregister();
}

// Being set up means that the tab control is in the shared list: true from Register() in
// SetupWindow() until Unregister() in the cleanup.
bool TPropertyDialog::IsSetUp() const {
    if (tab == nullptr) return false;
    const auto& tabs = TPropertyTab::SetUpTabs();
    return std::find(tabs.begin(), tabs.end(), tab) != tabs.end();
}

int TPropertyDialog::GetButtonEdge() {
    QWidget* ok = GetDlgItem(kivui::IDOK);
    // An OK button whose top is at 300 gives 294. Without an OK button the dialog's bottom edge is
    // used instead.
    return (ok != nullptr ? ok->geometry().top() : height()) - kButtonGap;
}

// Gives the page its index and its way back to the dialog, on which the page's own calls depend.
// Pages are to be added before SetupWindow(), which is where they are created. A null page is
// ignored, and a null title becomes an empty one.
void TPropertyDialog::AddPage(const char* title, TPropertyPage* page, bool enabled) {
    if (tab == nullptr || page == nullptr) return;
    page->index = tab->Add(title != nullptr ? title : "", page, enabled);
    page->dialog = this;
}

void TPropertyDialog::SetupWindow() {
    // The base class goes first: the font and the OK button's position below need the dialog's
    // controls in place.
    kivui::TDialog::SetupWindow();
    if (options & kPropVariableFont) SetVariableFont(this, VariablePitchFont());
    if (tab == nullptr) return;
    if (tab->Count() == 0) {
        delete tab;
        // A dialog without pages goes on as a plain dialog. This null is what the other methods
        // test for before they use the tab control.
        tab = nullptr;
        return;
    }
    tab->Register();
    // In a dialog 400 wide with OK at 300, the tab control starts at (8,8), is 384 wide and 286
    // high, and so ends at 294. It gets its size before its own SetupWindow(), which lays out the
    // row and the first page from it.
    tab->setGeometry(kTabInset, kTabInset, width() - 2 * kTabInset, GetButtonEdge() - kTabInset);
    tab->show();
    tab->SetupWindow();
    tab->setFocus(Qt::OtherFocusReason);
}

void TPropertyDialog::CleanupWindow() {
    if (tab != nullptr) {
        // The pages are destroyed and the hook is let go before the base class cleans up the
        // dialog around them.
        tab->CleanupWindow();
        tab->Unregister();
    }
    kivui::TDialog::CleanupWindow();
}

void TPropertyDialog::SelectPage(int index) {
    if (tab != nullptr) tab->SelectPage(index);
}

void TPropertyDialog::NextPage() {
    if (tab != nullptr) tab->NextPage();
}

void TPropertyDialog::PreviousPage() {
    if (tab != nullptr) tab->PreviousPage();
}

// Works in two passes, so that no page is applied while another is invalid: if the third page
// fails its check, it is brought up and the first two have not been applied.
void TPropertyDialog::Ok() {
    if (tab != nullptr) {
        for (int i = 0; i < tab->Count(); ++i) {
            TPropertyPage* page = tab->Page(i);
            if (page != nullptr && !page->IsValid()) {
                page->Select();
                return;
            }
        }
        for (int i = 0; i < tab->Count(); ++i) {
            TPropertyPage* page = tab->Page(i);
            // Pages that were not created are skipped. A refusal keeps the dialog open, but pages
            // applied before it stay applied.
            if (page != nullptr && page->IsCreated() && !page->Apply()) return;
        }
    }
    CloseWith(kivui::IDOK);
}

void TPropertyDialog::Cancel() { CloseWith(kivui::IDCANCEL); }

// The two usual codes go through the base class's own OK and Cancel handling; any other code
// closes the window directly with that result.
void TPropertyDialog::CloseWith(int code) {
    if (code == kivui::IDOK) {
        kivui::TDialog::CmOk();
    } else if (code == kivui::IDCANCEL) {
        kivui::TDialog::CmCancel();
    } else {
        CloseWindow(code);
    }
}

// A command is offered to the current page first, then to the dialog's own responses, and only
// then do OK and Cancel get their default meaning. A page or a derived dialog can thus take over
// either button. Notices other than a click are reported as not handled.
bool TPropertyDialog::EvCommand(int id, int notifyCode) {
    if (tab != nullptr)
        if (TPropertyPage* page = tab->CurrentPage(); page && page->PageCommand(id, notifyCode))
            return true;
    if (kivui::TWindow::EvCommand(id, notifyCode)) return true;
    if (notifyCode != kivui::BN_CLICKED) return false;
    if (id == kivui::IDOK) {
        Ok();
        return true;
    }
    if (id == kivui::IDCANCEL) {
        Cancel();
        return true;
    }
    return false;
}
