// The tabbed property dialog: a dialog with its own buttons and one tab control
// that shows a row of tabs and, below it, the page of the selected tab. Each
// page is a dialog of its own shown as a child window inside the tab control.
// The dialog runs modally, validates and applies every page on OK, and adds
// the keyboard handling that nested dialogs lack: Tab and Shift+Tab across the
// border between a page and the dialog's buttons, Ctrl+Page Down/Up to turn
// the pages, and Alt with a tab's mnemonic to select it.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/tab_row.h"

class TPropertyDialog;
class TPropertyTab;

inline constexpr int kPropertyTabId = 29000;  // control id of the tab control

// The system's variable-pitch font: tab titles are drawn and measured in it,
// and option 0x0800 gives it to the controls.
QFont VariablePitchFont();

// Gives the font to the widget's controls, recursively through child windows,
// except static texts with the no-prefix style.
void SetVariableFont(QWidget* window, const QFont& font);

// A page: a dialog of its own, built from a template with the child style,
// shown inside the tab control.
class TPropertyPage : public kivui::TDialog {
  public:
    TPropertyPage(QWidget* parent, const char* resourceName);
    TPropertyPage(QWidget* parent, const kivui::DialogTemplate& dialogTemplate);
    ~TPropertyPage() override;

    // Selects a page of the owning dialog; -1 means this page.
    virtual void SelectPage(int index);
    virtual void NextPage();
    virtual void PreviousPage();
    // Called when the page becomes the current one.
    virtual void Activated() {}
    // Validation before the dialog applies its pages; true by default.
    virtual bool IsValid() { return true; }
    // Makes this page the current one.
    virtual void Select() { SelectPage(-1); }
    // Moves the controls' data out of the page (the transfer mechanism) and
    // reports success.
    virtual bool Apply();

    // OK and Cancel of a page (Enter and Escape inside it) are the dialog's;
    // other commands are the page's own.
    bool EvCommand(int id, int notifyCode = kivui::BN_CLICKED) override;
    // The page's own response table only, for the dialog's command lookup.
    bool PageCommand(int id, int notifyCode) { return kivui::TWindow::EvCommand(id, notifyCode); }

    // Creates the page's window inside the tab control, hidden, and sets it up.
    void CreatePage();

    int index = -1;                     // position in the owning dialog
    TPropertyDialog* dialog = nullptr;  // set when the page is added
};

struct TPropertyEntry {
    std::string title;             // the letter after "&" is the tab's mnemonic
    QPointer<TPropertyPage> page;  // not owned
    int width = kTabMinWidth;      // of the tab, in pixels
    bool enabled = true;
};

class TPropertyTab : public QWidget {
  public:
    TPropertyTab(TPropertyDialog* dialog, uint16_t options);
    ~TPropertyTab() override;

    int Add(const std::string& title, TPropertyPage* page, bool enabled);
    int Count() const { return static_cast<int>(entries.size()); }
    const TPropertyEntry& Entry(int index) const { return entries[index]; }
    TPropertyPage* Page(int index) const;
    int Current() const { return row.Current(); }
    TPropertyPage* CurrentPage() const { return Page(Current()); }
    const TabRow& Row() const { return row; }

    // Creates every page (hidden), selects the first selectable one and lays the row out.
    void SetupWindow();
    // Destroys the pages' windows.
    void CleanupWindow();

    void SelectPage(int index);
    void NextPage();
    void PreviousPage();
    void EnablePage(int index, bool enabled);

    // Reads the four system colours again and repaints.
    void SysColorChange();

    // The tab controls of every dialog that is set up, for the keyboard hook.
    static const std::vector<TPropertyTab*>& SetUpTabs();
    void Register();
    void Unregister();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void Layout();
    void PlaceCurrentPage();
    void Step(int direction);
    void ReadColors();
    void DrawTab(class QPainter& p, int index);
    void DrawArrow(class QPainter& p, const TabRect& r, bool left, bool enabled);

    TPropertyDialog* dialog;
    std::vector<TPropertyEntry> entries;
    TabRow row;
    uint16_t options;
    QFont tabFont;
    int textHeight = 0;
    QColor highlight;  // button highlight
    QColor face;       // button face
    QColor shadow;     // button shadow
    QColor frame;      // window frame
    bool setUp = false;
};

class TPropertyDialog : public kivui::TDialog {
  public:
    // The resource supplies the caption, the size and the buttons; the tab
    // control is placed below the tabs' rule.
    TPropertyDialog(QWidget* parent, const char* resourceName, uint16_t options);
    TPropertyDialog(QWidget* parent, const kivui::DialogTemplate& dialogTemplate, uint16_t options);
    ~TPropertyDialog() override;

    // Where the tab control must end: 6 pixels above the OK button's top.
    virtual int GetButtonEdge();
    virtual void AddPage(const char* title, TPropertyPage* page, bool enabled = true);
    // OK: validates every page, then applies every page, then closes with 1.
    virtual void Ok();
    // Cancel: closes with 2 without asking or applying anything.
    virtual void Cancel();
    // 1 acts as the dialog's own OK, 2 as its Cancel, other codes close with that code.
    virtual void CloseWith(int code);
    virtual void SelectPage(int index);
    virtual void NextPage();
    virtual void PreviousPage();
    // A notification that page index became current; empty by default.
    virtual void PageChanged(int /*index*/) {}

    // Commands are looked up in the current page's response table first; OK
    // and Cancel of the dialog are Ok and Cancel.
    bool EvCommand(int id, int notifyCode = kivui::BN_CLICKED) override;

    TPropertyTab* Tab() const { return tab; }
    uint16_t Options() const { return options; }
    // Set up and not yet destroyed: the keyboard hook serves it.
    bool IsSetUp() const;

  protected:
    // Sets the dialog up: the controls' font, the hook, the tab control's place.
    void SetupWindow() override;
    // Destroys the pages' windows and takes the tab control off the hook's list.
    void CleanupWindow() override;

  private:
    void Init();

    TPropertyTab* tab = nullptr;  // owned (a child window)
    uint16_t options;
};
