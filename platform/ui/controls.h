// The controls of the programs' dialogs, with the operations the dialogs use:
// static texts (with the "&" mnemonic), edits (typed-length limit, masking,
// case), list boxes (32-bit item data, sorting, single or extended selection,
// find by prefix), push, check and radio buttons, the gauge, and plain
// look-alikes of the custom-control library's bitmap buttons, shaded frames
// and lines and static texts. Each control carries its id and tells its
// parent window (a TWindow, usually a TDialog) about clicks and changes as a
// command with a notification code. Texts are Latin-1 in and out. Geometry
// in the constructors is in pixels; templates are converted by TDialog.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dialogunits.h"
#include "platform/ui/resources.h"

namespace kivui {

class TWindow;

// Check states of check boxes and radio buttons.
inline constexpr int BF_UNCHECKED = 0;
inline constexpr int BF_CHECKED = 1;
inline constexpr int BF_GRAYED = 2;

// The error result of list box operations.
inline constexpr int LB_ERR = -1;

// The id a control was made with (kNoId when it has none).
int GetControlId(const QWidget* control);
void SetControlId(QWidget* control, int id);
// The template styles a control was made with (ControlStyle bits; 0 for
// controls made in code).
uint32_t GetControlStyle(const QWidget* control);
// Sends the control's command with the notification code to its parent window.
void NotifyParent(QWidget* control, int notifyCode);

// The direct children of a widget that are of one of the layer's classes.
// The layer's classes carry no meta-object of their own, so qobject_cast and
// findChildren cannot tell them from their Qt base class: use dynamic_cast.
template <class T>
std::vector<T*> ChildrenOf(const QWidget* parent) {
    std::vector<T*> result;
    if (parent == nullptr) return result;
    for (QObject* child : parent->children()) {
        if (auto* match = dynamic_cast<T*>(child)) result.push_back(match);
    }
    return result;
}

class TStatic : public QLabel {
  public:
    TStatic(QWidget* parent, int id, const char* text, int x, int y, int w, int h,
            uint32_t style = 0);
    void SetText(const char* text);
    int GetText(char* buffer, int size) const;
    std::string GetText() const;
    int GetTextLen() const;

  private:
    QString raw_;  // as set, with its "&" markers
    bool noPrefix_;
};

// The custom-control library's static text: the same, drawn on the dialog's face.
class TBorStatic : public TStatic {
  public:
    using TStatic::TStatic;
};

class TEdit : public QLineEdit {
  public:
    // textLimit 0: no limit of our own.
    TEdit(QWidget* parent, int id, const char* text, int x, int y, int w, int h, int textLimit = 0,
          uint32_t style = 0);
    // Limits what the user can type; SetText may put in a longer text.
    void LimitText(int maxChars);
    int TextLimit() const { return limit_; }
    void SetText(const char* text);
    int GetText(char* buffer, int size) const;
    std::string GetText() const;
    int GetTextLen() const;
    void Clear();
    void SetSelection(int start, int end);
    void SelectAll() { selectAll(); }
    bool IsLowerCase() const { return lowerCase_; }
    bool IsUpperCase() const { return upperCase_; }

  private:
    friend class TEditValidator;
    int limit_ = 0;
    int acceptedLength_ = 0;  // length before the change being validated
    bool lowerCase_ = false;
    bool upperCase_ = false;
};

class TListBox : public QListWidget {
  public:
    TListBox(QWidget* parent, int id, int x, int y, int w, int h, uint32_t style = 0);

    bool IsSorted() const { return sorted_; }
    bool IsMultipleSel() const;

    // Sorted boxes put the entry at its place (by text, without regard to
    // case, after equal entries); others append. Returns the new index.
    int AddString(const char* text);
    // At index (-1: at the end), without sorting. Returns the index or LB_ERR.
    int InsertString(const char* text, int index);
    // Returns the number of entries left, or LB_ERR.
    int DeleteString(int index);
    void ClearList();
    int GetCount() const;
    // Copies the entry into the buffer (cut to size - 1); the length or LB_ERR.
    int GetString(char* buffer, int size, int index) const;
    std::string GetString(int index) const;
    int GetStringLen(int index) const;
    // The first entry after indexStart (-1: from the top) that begins with the
    // prefix, without regard to case, wrapping round; LB_ERR when none.
    int FindString(const char* prefix, int indexStart = -1) const;
    int FindExactString(const char* text, int indexStart = -1) const;

    // A 32-bit value beside each entry's text; it moves with the entry.
    bool SetItemData(int index, int32_t data);
    int32_t GetItemData(int index) const;  // LB_ERR for a bad index

    // Single selection: the selected index or LB_ERR. Several selections:
    // the entry with the focus rectangle, or LB_ERR.
    int GetSelIndex() const;
    // Selects one entry (and, in a box of several selections, only it);
    // -1 clears the selection.
    bool SetSelIndex(int index);
    int GetSelCount() const;
    // Indexes of the selected entries, lowest first; fills at most maxCount.
    int GetSelIndexes(int* indexes, int maxCount) const;
    std::vector<int> GetSelIndexes() const;
    // Several selections: selects or deselects one entry (-1: every entry).
    bool SetSel(int index, bool select);
    bool GetSel(int index) const;
    int GetSelString(char* buffer, int size) const;
    int GetTopIndex() const;
    void SetTopIndex(int index);

  private:
    int SortedPosition(const QString& text) const;
    void Programmatic(const std::function<void()>& change);
    bool sorted_;
    bool notify_;
    int programmatic_ = 0;
};

class TButton : public QPushButton {
  public:
    TButton(QWidget* parent, int id, const char* text, int x, int y, int w, int h,
            bool isDefault = false);
    void SetText(const char* text);
    bool IsDefaultButton() const { return isDefault(); }
};

// The custom-control library's bitmap button: bitmap 1000 + id when one is
// registered, otherwise a plain push button with its text.
class TBitmapButton : public TButton {
  public:
    TBitmapButton(QWidget* parent, int id, const char* text, int x, int y, int w, int h,
                  bool isDefault = false);
    void SetBitmap(const QPixmap& bitmap);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap bitmap_;
};

class TCheckBox : public QCheckBox {
  public:
    TCheckBox(QWidget* parent, int id, const char* text, int x, int y, int w, int h);
    int GetCheck() const;
    void SetCheck(int state);
    void Check() { SetCheck(BF_CHECKED); }
    void Uncheck() { SetCheck(BF_UNCHECKED); }
    void Toggle() { SetCheck(GetCheck() == BF_CHECKED ? BF_UNCHECKED : BF_CHECKED); }

  protected:
    // A click anywhere in the control counts, not only on its box and text.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// An auto radio button: a click checks it and unchecks the others of its
// group; the arrow keys move to the next or previous button of the group and
// check it; SetCheck changes only this one, as the button message does.
class TRadioButton : public QRadioButton {
  public:
    TRadioButton(QWidget* parent, int id, const char* text, int x, int y, int w, int h,
                 int group = 0);
    int GetCheck() const { return isChecked() ? BF_CHECKED : BF_UNCHECKED; }
    void SetCheck(int state) { setChecked(state == BF_CHECKED); }
    void Check() { SetCheck(BF_CHECKED); }
    void Uncheck() { SetCheck(BF_UNCHECKED); }
    int Group() const { return group_; }

  protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int group_;
};

class TGroupBox : public QGroupBox {
  public:
    TGroupBox(QWidget* parent, int id, const char* text, int x, int y, int w, int h);
};

// A horizontal gauge: a recessed frame, the bar inset by the margin, and the
// percentage when the title holds "%d" (as "%d%%"); an empty title shows none.
class TGauge : public QWidget {
  public:
    TGauge(QWidget* parent, const char* title, int id, int x, int y, int w, int h,
           bool horizontal = true, int margin = 1);
    void SetRange(int minValue, int maxValue);
    void GetRange(int& minValue, int& maxValue) const;
    void SetValue(int value);  // kept within the range
    int GetValue() const { return value_; }
    void DeltaValue(int delta) { SetValue(value_ + delta); }
    void SetStep(int step) { step_ = step; }
    void StepIt() { DeltaValue(step_); }
    int Margin() const { return margin_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString title_;
    bool horizontal_;
    int margin_;
    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
    int step_ = 10;
};

// A static picture: bitmap 1000 + id when registered.
class TPicture : public QWidget {
  public:
    TPicture(QWidget* parent, int id, int x, int y, int w, int h);
    void SetBitmap(const QPixmap& bitmap);
    const QPixmap& Bitmap() const { return bitmap_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap bitmap_;
};

// The custom-control library's shade: a recessed group frame, or a dip line
// (horizontal when wider than high) across the middle of its rectangle.
class TShade : public QWidget {
  public:
    enum class Kind { Frame, Line };
    TShade(QWidget* parent, int id, Kind kind, int x, int y, int w, int h);
    Kind GetKind() const { return kind_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Kind kind_;
};

// Builds one control of a template at its place, with its styles. radioGroup
// is the number of the radio group the control belongs to.
QWidget* CreateControl(QWidget* parent, const ControlTemplate& control, const BaseUnits& units,
                       int radioGroup);

}  // namespace kivui
