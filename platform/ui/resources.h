// The programs' resources as tables: dialog templates (caption, geometry in
// dialog units, font, controls with class, id, text, geometry and styles),
// menus, the string table, bitmaps and icons. A program registers its tables
// at start-up; dialogs, frames and LoadString find them by name or number, so
// code shared by two programs (the Grail client's "WARNING" dialog) gets each
// program's own version.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <cstdint>
#include <string>
#include <vector>

namespace kivui {

// Control classes of a dialog template.
enum ControlClass {
    kPushButton,    // push button; with kDefaultButton the default push button
    kCheckBox,      // auto check box
    kRadioButton,   // auto radio button; a group runs from a kGroup control to the next
    kGroupBox,      // plain group frame with a title
    kLabel,         // static text; "&" marks the mnemonic of the next control
    kEdit,          // single-line edit with a border
    kListBox,       // list box with a border and a vertical scroll bar
    kPicture,       // static picture: bitmap 1000 + id when registered
    kBitmapButton,  // the custom-control library's bitmap button ("BorBtn")
    kShadeFrame,    // the custom-control library's recessed group frame ("BorShade")
    kShadeLine,     // the custom-control library's dip line or separator ("BorShade")
    kBorStatic,     // the custom-control library's static text ("BorStatic")
    kGauge,         // horizontal gauge (range, position, margin)
};

// Control styles (bits of ControlTemplate::style).
enum ControlStyle : uint32_t {
    kDefaultButton = 1u << 0,  // the default push button (Enter)
    kGroup = 1u << 1,          // starts a group (radio buttons)
    kTabStop = 1u << 2,        // a tab stop even if the class is not one by itself
    kNoTabStop = 1u << 3,      // no tab stop although the class is one
    kExtendedSel = 1u << 4,    // list box: shift and control extend the selection
    kMultipleSel = 1u << 5,    // list box: each click toggles an entry
    kSorted = 1u << 6,         // list box: entries are kept sorted by text
    kNotify = 1u << 7,         // list box: selection changes are sent as notifications
    kPassword = 1u << 8,       // edit: input masked
    kLowerCase = 1u << 9,      // edit: typed letters become lower case
    kUpperCase = 1u << 10,     // edit: typed letters become upper case
    kAutoHScroll = 1u << 11,   // edit: scrolls sideways (Qt edits always do)
    kNoPrefix = 1u << 12,      // static text: "&" is shown as it stands
    kReadOnly = 1u << 13,      // edit: no typing
    kHidden = 1u << 14,        // created without the visible style
    kCenter = 1u << 15,        // static text: centred
    kRight = 1u << 16,         // static text: right-aligned
    kDisabled = 1u << 17,      // created disabled
};

// Dialog styles (bits of DialogTemplate::style).
enum DialogStyle : uint32_t {
    kDsVisible = 1u << 0,  // a modeless dialog shows itself when created
    kDsChild = 1u << 1,    // a child window inside its parent (a property page)
    kDsNoSysMenu = 1u << 2,
};

// The control id of controls without one (labels, shaded lines).
inline constexpr int kNoId = -1;

struct ControlTemplate {
    ControlClass kind;
    int id;
    const char* text;
    int x, y, cx, cy;  // dialog units
    uint32_t style = 0;
};

struct TemplateFont {
    const char* name;  // "MS Sans Serif" means the system's sans font
    int pointSize;
};

// Position and size in dialog units.
struct UnitRect {
    int x, y, cx, cy;
};

struct DialogTemplate {
    const char* resourceName;
    const char* caption;
    UnitRect rect;  // relative to the parent's client area; cx and cy give the client area
    TemplateFont font;
    uint32_t style;
    std::vector<ControlTemplate> controls;
};

// One row of a menu table: the item belongs to the pop-up menu named by popup
// (rows of one pop-up follow each other). A null item is a separator.
struct MenuItemTemplate {
    const char* popup;
    const char* item;
    int command;
};

struct MenuTemplate {
    const char* resourceName;
    std::vector<MenuItemTemplate> items;
};

// Registration copies the tables; a second one of the same name replaces the
// first. Names are compared without regard to case, as resource names are.
void RegisterDialog(const DialogTemplate& dialog);
const DialogTemplate* FindDialog(const char* resourceName);
void RegisterMenu(const MenuTemplate& menu);
const MenuTemplate* FindMenu(const char* resourceName);

void RegisterString(uint16_t id, const char* text);
// Copies string id into the buffer (cut to size - 1 bytes); returns the bytes
// copied, 0 for a missing string (the buffer then holds the empty text).
int LoadString(uint16_t id, char* buffer, int size);

void RegisterBitmap(int id, const QPixmap& bitmap);
QPixmap LoadBitmap(int id);  // null pixmap when missing
void RegisterIcon(const char* name, const QIcon& icon);
QIcon LoadIcon(const char* name);  // null icon when missing

// Custom-control bitmaps are numbered 1000 + control id.
inline constexpr int kBitmapIdBase = 1000;

}  // namespace kivui
