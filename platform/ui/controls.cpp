/*
 * Gives Qt widgets the behaviour of Windows dialog controls: numeric ids, style bits, index-based
 * list calls and notification codes. CreateControl turns a template entry into a widget, and the
 * constructors finish in Place, which stores the id as a Qt property and sets the geometry. From
 * then on a click, text change or list selection arrives as a Qt signal and goes through
 * NotifyParent to the parent window's EvCommand. Texts cross between the program's bytes and
 * QString through ToQt and FromQt.
 */
#include "platform/ui/controls.h"

#include <qdrawutil.h>

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QValidator>
#include <algorithm>

#include "platform/ui/text.h"
#include "platform/ui/window.h"

namespace kivui {
namespace {

// The id and style are dynamic properties, not members, so the functions below work on a plain
// QWidget pointer whatever its class.
constexpr const char* kIdProperty = "kivuiControlId";
constexpr const char* kStyleProperty = "kivuiControlStyle";

// The text without its mnemonic markers: "&&" is one "&", a lone "&" goes.
QString StripMnemonic(const QString& text) {
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // The increment consumes the second "&" of a pair, so "&&&x" gives "&x": the pair
            // yields one "&" and the third, standing alone, is dropped.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) result.append(text[++i]);
            continue;
        }
        result.append(text[i]);
    }
    return result;
}

// Also true when the text holds just "&&", since stripping shortens that too; such a label needs
// mnemonic handling as well, or both characters would be drawn.
bool HasMnemonic(const QString& text) { return StripMnemonic(text) != text; }

// The constructors here call this last. Until the id is stored NotifyParent returns without a
// call, so the initial text a constructor sets raises no notification.
void Place(QWidget* widget, QWidget* parent, int id, int x, int y, int w, int h) {
    SetControlId(widget, id);
    widget->setGeometry(x, y, w, h);
    // A control made after its dialog is on screen shows at once, as one made
    // with the visible style does.
    if (parent != nullptr && parent->isVisible()) widget->show();
}

}  // namespace

int GetControlId(const QWidget* control) {
    if (control == nullptr) return kNoId;
    const QVariant id = control->property(kIdProperty);
    return id.isValid() ? id.toInt() : kNoId;
}

void SetControlId(QWidget* control, int id) {
    if (control != nullptr) control->setProperty(kIdProperty, id);
}

// CreateControl stores the style; a control built directly through its constructor gives 0 here,
// whatever style bits it was passed.
uint32_t GetControlStyle(const QWidget* control) {
    if (control == nullptr) return 0;
    const QVariant style = control->property(kStyleProperty);
    return style.isValid() ? style.toUInt() : 0;
}

// The call is direct, so the parent's handler has finished before the Qt signal handler that led
// here goes on. A control without an id stays silent.
void NotifyParent(QWidget* control, int notifyCode) {
    const int id = GetControlId(control);
    if (id == kNoId) return;
    // The immediate parent must itself be a TWindow: a control nested in some other widget
    // notifies nobody, as the search does not climb further.
    if (auto* parent = dynamic_cast<TWindow*>(control->parentWidget())) {
        parent->EvCommand(id, notifyCode);
    }
}

// Static texts

TStatic::TStatic(QWidget* parent, int id, const char* text, int x, int y, int w, int h,
                 uint32_t style)
    : QLabel(parent), noPrefix_((style & kNoPrefix) != 0) {
    setTextFormat(Qt::PlainText);  // never rich text, whatever the text holds
    setWordWrap(true);
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (style & kCenter) horizontal = Qt::AlignHCenter;
    // Tested after kCenter, so kRight wins when both bits are set.
    if (style & kRight) horizontal = Qt::AlignRight;
    setAlignment(horizontal | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    SetText(text);
    Place(this, parent, id, x, y, w, h);
}

void TStatic::SetText(const char* text) {
    // The text is kept with its markers, so GetText returns what was set and GetTextLen counts
    // each "&".
    raw_ = ToQt(text);
    if (noPrefix_) {
        // Without a buddy QLabel draws each "&" as it stands, which is what the no-prefix style
        // asks for.
        setBuddy(nullptr);
        setText(raw_);
        return;
    }
    // QLabel underlines a mnemonic only when it has a buddy; until the dialog
    // names the control the mnemonic leads to, the label is its own buddy.
    if (HasMnemonic(raw_) && buddy() == nullptr) setBuddy(this);
    setText(raw_);
}

int TStatic::GetText(char* buffer, int size) const { return FromQt(raw_, buffer, size); }

std::string TStatic::GetText() const { return FromQt(raw_); }

int TStatic::GetTextLen() const { return static_cast<int>(raw_.size()); }

// Edits

class TEditValidator : public QValidator {
  public:
    explicit TEditValidator(TEdit* edit) : QValidator(edit), edit_(edit) {}

    // QLineEdit runs this on an edit before accepting it. The input is a reference, so the case
    // change made here is what ends up in the field.
    State validate(QString& input, int&) const override {
        if (edit_->lowerCase_) input = ToLower1252(input);
        if (edit_->upperCase_) input = ToUpper1252(input);
        // Only typing is limited: a longer text set by the program may be
        // shortened or edited, but not made longer.
        if (edit_->limit_ > 0 && input.size() > edit_->limit_ &&
            input.size() > edit_->acceptedLength_) {
            // With a limit of 5 and a program-set text of 8 characters, deleting one gives 7,
            // which is accepted and becomes the new acceptedLength_; typing an eighth character is
            // then refused, since 8 exceeds both 5 and 7.
            return Invalid;
        }
        return Acceptable;
    }

  private:
    TEdit* edit_;
};

TEdit::TEdit(QWidget* parent, int id, const char* text, int x, int y, int w, int h, int textLimit,
             uint32_t style)
    : QLineEdit(parent), limit_(textLimit) {
    lowerCase_ = (style & kLowerCase) != 0;
    upperCase_ = (style & kUpperCase) != 0;
    // The edit is the validator's parent and deletes it.
    setValidator(new TEditValidator(this));
    if (style & kPassword) setEchoMode(QLineEdit::Password);
    if (style & kReadOnly) setReadOnly(true);
    // textChanged fires for typing and for setText alike, so once the id is set a SetText that
    // alters the text notifies the parent too, unlike a program's change to a list box.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& now) {
        acceptedLength_ = static_cast<int>(now.size());
        NotifyParent(this, EN_CHANGE);
    });
    SetText(text);
    Place(this, parent, id, x, y, w, h);
}

// Zero or a negative number means no limit. Text already in the field is not cut.
void TEdit::LimitText(int maxChars) { limit_ = maxChars > 0 ? maxChars : 0; }

void TEdit::SetText(const char* text) {
    QString value = ToQt(text);
    if (lowerCase_) value = ToLower1252(value);
    if (upperCase_) value = ToUpper1252(value);
    // Must come before setText: the validator compares the new length with this value, and would
    // otherwise judge a program text longer than limit_ to be invalid.
    acceptedLength_ = static_cast<int>(value.size());
    setText(value);
}

int TEdit::GetText(char* buffer, int size) const { return FromQt(text(), buffer, size); }

std::string TEdit::GetText() const { return FromQt(text()); }

int TEdit::GetTextLen() const { return static_cast<int>(text().size()); }

void TEdit::Clear() { SetText(""); }

// The end is exclusive: in "hello", 1 and 3 select "el". A negative start removes the selection; a
// negative or too large end means the end of the text, so 0 and -1 select everything.
void TEdit::SetSelection(int start, int end) {
    if (start < 0) {
        deselect();
        return;
    }
    if (end < 0 || end > GetTextLen()) end = GetTextLen();
    setSelection(start, end - start);
}

// List boxes

TListBox::TListBox(QWidget* parent, int id, int x, int y, int w, int h, uint32_t style)
    : QListWidget(parent), sorted_((style & kSorted) != 0), notify_((style & kNotify) != 0) {
    // Extended selection is tested first and wins when both multiple-selection bits are set.
    if (style & kExtendedSel) {
        setSelectionMode(QAbstractItemView::ExtendedSelection);
    } else if (style & kMultipleSel) {
        setSelectionMode(QAbstractItemView::MultiSelection);
    } else {
        setSelectionMode(QAbstractItemView::SingleSelection);
    }
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        // Selection changes made inside Programmatic are held back here; the double-click below
        // needs no such test, as it comes from the user.
        if (notify_ && programmatic_ == 0) NotifyParent(this, LBN_SELCHANGE);
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] {
        if (notify_) NotifyParent(this, LBN_DBLCLK);
    });
    Place(this, parent, id, x, y, w, h);
}

bool TListBox::IsMultipleSel() const {
    return selectionMode() != QAbstractItemView::SingleSelection;
}

// Qt emits the selection signal while the change is running, so programmatic_ is still above zero
// when the handler tests it. A counter rather than a flag lets such calls nest.
void TListBox::Programmatic(const std::function<void()>& change) {
    // Changes made by the program are not notified, as on Windows.
    ++programmatic_;
    change();
    --programmatic_;
}

// Binary search for the place after the last item not greater than the text, so equal texts keep
// their order of arrival: "bob" added to apple, Bob, cat gets index 2. The items must already be
// in this case-insensitive order.
int TListBox::SortedPosition(const QString& text) const {
    int low = 0;
    int high = count();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (QString::compare(item(mid)->text(), text, Qt::CaseInsensitive) <= 0) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

int TListBox::AddString(const char* text) {
    const QString value = ToQt(text);
    const int index = sorted_ ? SortedPosition(value) : count();
    // The list takes ownership of the new item.
    Programmatic([&] { insertItem(index, new QListWidgetItem(value)); });
    return index;
}

// An index of -1 appends, as does one equal to the count. The position is taken as given even in a
// sorted list.
int TListBox::InsertString(const char* text, int index) {
    if (index < -1 || index > count()) return LB_ERR;
    if (index == -1) index = count();
    Programmatic([&] { insertItem(index, new QListWidgetItem(ToQt(text))); });
    return index;
}

int TListBox::DeleteString(int index) {
    if (index < 0 || index >= count()) return LB_ERR;
    // takeItem hands ownership back to the caller, hence the delete.
    Programmatic([&] { delete takeItem(index); });
    return count();
}

void TListBox::ClearList() {
    Programmatic([&] { clear(); });
}

int TListBox::GetCount() const { return count(); }

int TListBox::GetString(char* buffer, int size, int index) const {
    if (index < 0 || index >= count()) return LB_ERR;
    return FromQt(item(index)->text(), buffer, size);
}

std::string TListBox::GetString(int index) const {
    // An empty string stands for a bad index as well as for an empty item; GetStringLen tells the
    // two apart.
    if (index < 0 || index >= count()) return std::string();
    return FromQt(item(index)->text());
}

int TListBox::GetStringLen(int index) const {
    if (index < 0 || index >= count()) return LB_ERR;
    return static_cast<int>(item(index)->text().size());
}

// Searches in a circle, starting after indexStart and testing that item last: with 4 items and
// indexStart 2 the order is 3, 0, 1, 2. An indexStart out of range, such as -1, starts at item 0.
int TListBox::FindString(const char* prefix, int indexStart) const {
    const QString value = ToQt(prefix);
    const int n = count();
    if (n == 0) return LB_ERR;
    const int first = (indexStart < 0 || indexStart >= n) ? 0 : indexStart + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        if (item(i)->text().startsWith(value, Qt::CaseInsensitive)) return i;
    }
    return LB_ERR;
}

// The same circular search as FindString, but the whole text must match, still without regard to
// case.
int TListBox::FindExactString(const char* text, int indexStart) const {
    const QString value = ToQt(text);
    const int n = count();
    if (n == 0) return LB_ERR;
    const int first = (indexStart < 0 || indexStart >= n) ? 0 : indexStart + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        if (QString::compare(item(i)->text(), value, Qt::CaseInsensitive) == 0) return i;
    }
    return LB_ERR;
}

bool TListBox::SetItemData(int index, int32_t data) {
    if (index < 0 || index >= count()) return false;
    // The number is stored in the item itself, so it moves along when insertions or deletions
    // shift the indexes.
    item(index)->setData(Qt::UserRole, QVariant::fromValue<qint32>(data));
    return true;
}

int32_t TListBox::GetItemData(int index) const {
    if (index < 0 || index >= count()) return LB_ERR;
    // An item whose data was never set gives 0.
    return item(index)->data(Qt::UserRole).value<qint32>();
}

int TListBox::GetSelIndex() const {
    // With multiple selection this is the current row, the one with the keyboard focus, which need
    // not be selected; use GetSel or GetSelIndexes for the selection itself.
    if (IsMultipleSel()) return currentRow() >= 0 ? currentRow() : LB_ERR;
    for (int i = 0; i < count(); ++i) {
        if (item(i)->isSelected()) return i;
    }
    return LB_ERR;
}

bool TListBox::SetSelIndex(int index) {
    if (index < -1 || index >= count()) return false;
    Programmatic([&] {
        if (index == -1) {
            clearSelection();
            // Clearing the selection leaves the current row in place, and GetSelIndex would still
            // report it in a multiple-selection list; so it is reset too.
            setCurrentRow(-1, QItemSelectionModel::Clear);
        } else {
            setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        }
    });
    return true;
}

int TListBox::GetSelCount() const {
    int n = 0;
    for (int i = 0; i < count(); ++i) n += item(i)->isSelected() ? 1 : 0;
    return n;
}

// Returns how many indexes were written, at most maxCount; GetSelCount gives the full number for
// sizing the array.
int TListBox::GetSelIndexes(int* indexes, int maxCount) const {
    int n = 0;
    for (int i = 0; i < count() && n < maxCount; ++i) {
        if (item(i)->isSelected()) indexes[n++] = i;
    }
    return n;
}

std::vector<int> TListBox::GetSelIndexes() const {
    std::vector<int> result;
    for (int i = 0; i < count(); ++i) {
        if (item(i)->isSelected()) result.push_back(i);
    }
    return result;
}

// An index of -1 applies the change to all items.
bool TListBox::SetSel(int index, bool select) {
    if (index < -1 || index >= count()) return false;
    Programmatic([&] {
        if (index == -1) {
            for (int i = 0; i < count(); ++i) item(i)->setSelected(select);
        } else {
            item(index)->setSelected(select);
        }
    });
    return true;
}

bool TListBox::GetSel(int index) const {
    return index >= 0 && index < count() && item(index)->isSelected();
}

int TListBox::GetSelString(char* buffer, int size) const {
    // With no selection GetSelIndex gives LB_ERR, a negative index that GetString refuses, so the
    // result is LB_ERR and the buffer is left as it was.
    return GetString(buffer, size, GetSelIndex());
}

int TListBox::GetTopIndex() const {
    // A point just inside the viewport's corner hits the topmost visible row; an empty list has
    // none there and gives 0.
    const QModelIndex top = indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void TListBox::SetTopIndex(int index) {
    if (index >= 0 && index < count()) scrollToItem(item(index), QAbstractItemView::PositionAtTop);
}

// Buttons

TButton::TButton(QWidget* parent, int id, const char* text, int x, int y, int w, int h,
                 bool isDefault)
    : QPushButton(parent) {
    setText(ToQt(text));
    setDefault(isDefault);
    // Otherwise Qt would make a focused button in a dialog the default one, and Enter would no
    // longer go to the button chosen by isDefault.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { NotifyParent(this, BN_CLICKED); });
    Place(this, parent, id, x, y, w, h);
}

void TButton::SetText(const char* text) { setText(ToQt(text)); }

TBitmapButton::TBitmapButton(QWidget* parent, int id, const char* text, int x, int y, int w, int h,
                             bool isDefault)
    : TButton(parent, id, text, x, y, w, h, isDefault), bitmap_(LoadBitmap(kBitmapIdBase + id)) {}

void TBitmapButton::SetBitmap(const QPixmap& bitmap) {
    bitmap_ = bitmap;
    update();
}

void TBitmapButton::paintEvent(QPaintEvent* event) {
    if (bitmap_.isNull()) {
        // Without a bitmap the button looks like an ordinary one with its text.
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    QPixmap picture = bitmap_;
    // Three pixels stay free on each side: a 60 by 30 button has room for 54 by 24, so a 108 by 24
    // picture shrinks to 54 by 12. Smaller pictures are not enlarged.
    const QSize room = rect().adjusted(3, 3, -3, -3).size();
    if (picture.width() > room.width() || picture.height() > room.height()) {
        picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QPoint at((width() - picture.width()) / 2, (height() - picture.height()) / 2);
    // The picture moves with the bevel while the button is pressed.
    if (isDown()) at += QPoint(1, 1);
    painter.drawPixmap(at, picture);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

TCheckBox::TCheckBox(QWidget* parent, int id, const char* text, int x, int y, int w, int h)
    : QCheckBox(parent) {
    setText(ToQt(text));
    connect(this, &QCheckBox::clicked, this, [this] { NotifyParent(this, BN_CLICKED); });
    Place(this, parent, id, x, y, w, h);
}

int TCheckBox::GetCheck() const {
    switch (checkState()) {
        case Qt::Checked:
            return BF_CHECKED;
        case Qt::PartiallyChecked:
            return BF_GRAYED;
        default:
            return BF_UNCHECKED;
    }
}

void TCheckBox::SetCheck(int state) {
    if (state == BF_GRAYED) {
        // Tristate stays on after this, so later clicks by the user pass through the grayed state
        // as well.
        setTristate(true);
        setCheckState(Qt::PartiallyChecked);
        return;
    }
    setCheckState(state == BF_CHECKED ? Qt::Checked : Qt::Unchecked);
}

TRadioButton::TRadioButton(QWidget* parent, int id, const char* text, int x, int y, int w, int h,
                           int group)
    : QRadioButton(parent), group_(group) {
    setText(ToQt(text));
    // Qt's own exclusion would treat all radio buttons of one parent as a single group; here
    // several groups can share a parent, told apart by group_.
    setAutoExclusive(false);
    connect(this, &QRadioButton::clicked, this, [this] { NotifyParent(this, BN_CLICKED); });
    Place(this, parent, id, x, y, w, h);
}

// Qt calls this on a click, before it emits clicked, so the group is settled when the parent is
// notified. The button is set rather than toggled, so clicking a checked one leaves it checked.
// The others change through setChecked, which emits no clicked and so sends no notification of its
// own.
void TRadioButton::nextCheckState() {
    setChecked(true);
    if (parentWidget() == nullptr) return;
    for (TRadioButton* other : ChildrenOf<TRadioButton>(parentWidget())) {
        if (other != this && other->group_ == group_) other->setChecked(false);
    }
}

// Arrow keys move within the group and check the button they reach; other keys keep Qt's handling.
void TRadioButton::keyPressEvent(QKeyEvent* event) {
    int step = 0;
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Down:
        case Qt::Key_Right:
            step = 1;
            break;
        default:
            QRadioButton::keyPressEvent(event);
            return;
    }
    if (parentWidget() == nullptr) return;
    std::vector<TRadioButton*> group;
    for (TRadioButton* other : ChildrenOf<TRadioButton>(parentWidget())) {
        if (other->group_ == group_ &&
            (other == this || (other->isEnabled() && other->isVisible()))) {
            group.push_back(other);
        }
    }
    const auto at = std::find(group.begin(), group.end(), this);
    if (at == group.end() || group.size() < 2) return;
    const int n = static_cast<int>(group.size());
    // Adding n keeps the left side from going negative: from the first of 3 buttons a step of -1
    // gives (0 - 1 + 3) % 3 = 2, the last one.
    TRadioButton* next = group[((at - group.begin()) + step + n) % n];
    next->setFocus(Qt::TabFocusReason);
    // click() runs nextCheckState and notifies the parent, just as a mouse click does.
    next->click();
}

TGroupBox::TGroupBox(QWidget* parent, int id, const char* text, int x, int y, int w, int h)
    : QGroupBox(parent) {
    setTitle(ToQt(text));
    Place(this, parent, id, x, y, w, h);
}

// Gauge

TGauge::TGauge(QWidget* parent, const char* title, int id, int x, int y, int w, int h,
               bool horizontal, int margin)
    : QWidget(parent), title_(ToQt(title)), horizontal_(horizontal), margin_(std::max(0, margin)) {
    Place(this, parent, id, x, y, w, h);
}

void TGauge::SetRange(int minValue, int maxValue) {
    min_ = minValue;
    // std::clamp in SetValue needs a lower bound not above the upper one, so a reversed range
    // collapses to minValue. The value is then clamped anew: 80 becomes 50 when the range shrinks
    // to 0 to 50.
    max_ = std::max(minValue, maxValue);
    SetValue(value_);
    update();
}

void TGauge::GetRange(int& minValue, int& maxValue) const {
    minValue = min_;
    maxValue = max_;
}

void TGauge::SetValue(int value) {
    value_ = std::clamp(value, min_, max_);
    update();
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    const QBrush base = colours.brush(QPalette::Base);
    qDrawShadePanel(&painter, rect(), colours, true, 1, &base);
    const QRect inside = rect().adjusted(1 + margin_, 1 + margin_, -1 - margin_, -1 - margin_);
    const int span = max_ - min_;
    // An empty range counts as no progress; the same test on span guards each MulDiv below from
    // dividing by zero.
    const int done = span > 0 ? value_ - min_ : 0;
    QRect bar = inside;
    if (horizontal_) {
        bar.setWidth(span > 0 ? MulDiv(inside.width(), done, span) : 0);
    } else {
        const int height = span > 0 ? MulDiv(inside.height(), done, span) : 0;
        // A vertical bar grows from the bottom. QRect's bottom is the last row inside, hence the +
        // 1: with bottom 101 and height 25 the top is 77, and rows 77 to 101 are filled.
        bar.setTop(inside.bottom() - height + 1);
    }
    if (!bar.isEmpty()) painter.fillRect(bar, colours.brush(QPalette::Highlight));
    // The title is drawn just when it has a place for the percentage: "%d%%" at a quarter of the
    // range becomes "25%".
    if (!title_.contains(QLatin1String("%d"))) return;
    const int percent = span > 0 ? MulDiv(100, done, span) : 0;
    QString text = title_;
    text.replace(QLatin1String("%d"), QString::number(percent));
    text.replace(QLatin1String("%%"), QLatin1String("%"));
    painter.setPen(colours.color(QPalette::Text));
    painter.drawText(inside, Qt::AlignCenter, text);
    // The text is drawn a second time, clipped to the bar, so a character that straddles the bar's
    // edge shows each part in the colour that contrasts with its background.
    painter.setClipRect(bar);
    painter.setPen(colours.color(QPalette::HighlightedText));
    painter.drawText(inside, Qt::AlignCenter, text);
}

// Pictures and shades

TPicture::TPicture(QWidget* parent, int id, int x, int y, int w, int h)
    : QWidget(parent), bitmap_(LoadBitmap(kBitmapIdBase + id)) {
    setFocusPolicy(Qt::NoFocus);
    Place(this, parent, id, x, y, w, h);
}

void TPicture::SetBitmap(const QPixmap& bitmap) {
    bitmap_ = bitmap;
    update();
}

void TPicture::paintEvent(QPaintEvent*) {
    if (bitmap_.isNull()) return;
    QPainter painter(this);
    // Drawn at its own size from the top left corner; what exceeds the widget is cut off.
    painter.drawPixmap(0, 0, bitmap_);
}

TShade::TShade(QWidget* parent, int id, Kind kind, int x, int y, int w, int h)
    : QWidget(parent), kind_(kind) {
    setFocusPolicy(Qt::NoFocus);
    Place(this, parent, id, x, y, w, h);
}

void TShade::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const int w = width();
    const int h = height();
    if (kind_ == Kind::Frame) {
        painter.setPen(dark);
        // An outline drawn by drawRect is one pixel wider and higher than the size given. At a
        // width of 10 the dark frame covers columns 0 to 8 and the light one, shifted by a pixel,
        // 1 to 9, so both fit and look etched.
        painter.drawRect(0, 0, w - 2, h - 2);
        painter.setPen(light);
        painter.drawRect(1, 1, w - 2, h - 2);
        return;
    }
    if (w >= h) {
        // The longer side sets the direction, a square counting as horizontal. The two lines sit
        // in the middle, at rows 2 and 3 for a height of 6; the max keeps the first line inside a
        // very thin widget.
        const int y = std::max(0, (h - 2) / 2);
        painter.setPen(dark);
        painter.drawLine(0, y, w - 1, y);
        painter.setPen(light);
        painter.drawLine(0, y + 1, w - 1, y + 1);
    } else {
        const int x = std::max(0, (w - 2) / 2);
        painter.setPen(dark);
        painter.drawLine(x, 0, x, h - 1);
        painter.setPen(light);
        painter.drawLine(x + 1, 0, x + 1, h - 1);
    }
}

// Returns null for a kind the switch does not know. The parent owns the new widget, and radioGroup
// matters for radio buttons alone.
QWidget* CreateControl(QWidget* parent, const ControlTemplate& c, const BaseUnits& units,
                       int radioGroup) {
    const QRect r = MapDialogRect(units, c.x, c.y, c.cx, c.cy);
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    QWidget* widget = nullptr;
    bool takesInput = true;
    switch (c.kind) {
        case kPushButton:
            widget = new TButton(parent, c.id, c.text, x, y, w, h, (c.style & kDefaultButton) != 0);
            break;
        case kBitmapButton:
            widget = new TBitmapButton(parent, c.id, c.text, x, y, w, h,
                                       (c.style & kDefaultButton) != 0);
            break;
        case kCheckBox:
            widget = new TCheckBox(parent, c.id, c.text, x, y, w, h);
            break;
        case kRadioButton:
            widget = new TRadioButton(parent, c.id, c.text, x, y, w, h, radioGroup);
            break;
        case kGroupBox:
            widget = new TGroupBox(parent, c.id, c.text, x, y, w, h);
            takesInput = false;
            break;
        case kLabel:
            widget = new TStatic(parent, c.id, c.text, x, y, w, h, c.style);
            takesInput = false;
            break;
        case kBorStatic:
            widget = new TBorStatic(parent, c.id, c.text, x, y, w, h, c.style);
            takesInput = false;
            break;
        case kEdit:
            // The limit of 0 leaves the length free until LimitText sets one.
            widget = new TEdit(parent, c.id, c.text, x, y, w, h, 0, c.style);
            break;
        case kListBox:
            widget = new TListBox(parent, c.id, x, y, w, h, c.style);
            break;
        case kPicture:
            widget = new TPicture(parent, c.id, x, y, w, h);
            takesInput = false;
            break;
        case kShadeFrame:
            widget = new TShade(parent, c.id, TShade::Kind::Frame, x, y, w, h);
            takesInput = false;
            break;
        case kShadeLine:
            widget = new TShade(parent, c.id, TShade::Kind::Line, x, y, w, h);
            takesInput = false;
            break;
        case kGauge:
            widget = new TGauge(parent, c.text, c.id, x, y, w, h, true, 1);
            takesInput = false;
            break;
    }
    if (widget == nullptr) return nullptr;
    widget->setProperty(kStyleProperty, c.style);
    // Frames lie under the controls they surround and let clicks through, as
    // a group box does on Windows, whatever their place in the template.
    if (c.kind == kGroupBox || c.kind == kShadeFrame || c.kind == kShadeLine) {
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget->lower();
    }
    if (takesInput) {
        // Without a tab stop the control is passed over by Tab but can still take the focus by a
        // click.
        widget->setFocusPolicy((c.style & kNoTabStop) ? Qt::ClickFocus : Qt::StrongFocus);
    }
    if (c.style & kDisabled) widget->setEnabled(false);
    // Done last because Place may already have shown the widget. An explicit hide also keeps Qt
    // from showing it along with its parent later.
    if (c.style & kHidden) widget->hide();
    return widget;
}

}  // namespace kivui
