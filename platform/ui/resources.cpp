/*
 * Keeps process-wide tables of dialogs, menus, strings, bitmaps and icons, filled by the Register
 * functions and read by the matching Find or Load ones. Names pass through Key on both sides,
 * while strings and bitmaps go by number. Dialog and menu texts are duplicated by CopyTexts, and
 * the Find functions return pointers into the tables themselves; pixmaps and icons are returned by
 * value.
 */
#include "platform/ui/resources.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace kivui {
namespace {

// Only a to z are folded, whatever the locale; other bytes must match exactly. A null name is
// accepted.
std::string Key(const char* name) {
    std::string key = name ? name : "";
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

// Dialog and menu tables hold const char* texts; the registry keeps its own
// copies of every text so that a caller may register a table built on the fly.
struct StoredDialog {
    // Its pointers lead into texts, so a plain copy of this struct would still point at the
    // original's strings.
    DialogTemplate dialog;
    std::vector<std::string> texts;
};
struct StoredMenu {
    MenuTemplate menu;
    std::vector<std::string> texts;
};

// Built on the first call, so static initialisers in other source files can already register.
std::map<std::string, StoredDialog>& Dialogs() {
    static std::map<std::string, StoredDialog> dialogs;
    return dialogs;
}
std::map<std::string, StoredMenu>& Menus() {
    static std::map<std::string, StoredMenu> menus;
    return menus;
}
std::map<uint16_t, std::string>& Strings() {
    static std::map<uint16_t, std::string> strings;
    return strings;
}
std::map<int, QPixmap>& Bitmaps() {
    static std::map<int, QPixmap> bitmaps;
    return bitmaps;
}
std::map<std::string, QIcon>& Icons() {
    static std::map<std::string, QIcon> icons;
    return icons;
}

// Copies every text of the table into storage, then points the table at the copies.
void CopyTexts(std::vector<std::string>& texts, const std::vector<const char**>& fields) {
    texts.clear();
    texts.reserve(fields.size());
    for (const char** field : fields) texts.emplace_back(*field ? *field : "");
    // Pointers are taken in a second pass, when the vector no longer grows: growth would move the
    // strings, and short ones may hold their characters inside themselves. A null field stays
    // null; its entry only keeps the indexes in step.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (*fields[i] != nullptr) *fields[i] = texts[i].c_str();
    }
}

}  // namespace

void RegisterDialog(const DialogTemplate& dialog) {
    StoredDialog& stored = Dialogs()[Key(dialog.resourceName)];
    stored.dialog = dialog;
    std::vector<const char**> fields = {&stored.dialog.resourceName, &stored.dialog.caption,
                                        &stored.dialog.font.name};
    for (ControlTemplate& c : stored.dialog.controls) fields.push_back(&c.text);
    CopyTexts(stored.texts, fields);
}

// The pointer survives registration of other dialogs, since map nodes do not move; registering the
// same name again overwrites what it points to.
const DialogTemplate* FindDialog(const char* resourceName) {
    auto it = Dialogs().find(Key(resourceName));
    return it == Dialogs().end() ? nullptr : &it->second.dialog;
}

void RegisterMenu(const MenuTemplate& menu) {
    StoredMenu& stored = Menus()[Key(menu.resourceName)];
    stored.menu = menu;
    std::vector<const char**> fields = {&stored.menu.resourceName};
    // A separator's null item stays null through CopyTexts, so it remains recognisable.
    for (MenuItemTemplate& item : stored.menu.items) {
        fields.push_back(&item.popup);
        fields.push_back(&item.item);
    }
    CopyTexts(stored.texts, fields);
}

const MenuTemplate* FindMenu(const char* resourceName) {
    auto it = Menus().find(Key(resourceName));
    return it == Menus().end() ? nullptr : &it->second.menu;
}

void RegisterString(uint16_t id, const char* text) { Strings()[id] = text ? text : ""; }

int LoadString(uint16_t id, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    buffer[0] = '\0';
    auto it = Strings().find(id);
    if (it == Strings().end()) return 0;
    // size is at least 1 here, so size - 1 cannot wrap; with size 5, "Settings" is cut to the 4
    // bytes "Sett" plus the terminator.
    const int n = static_cast<int>(std::min<size_t>(it->second.size(), size_t(size - 1)));
    std::memcpy(buffer, it->second.data(), size_t(n));
    buffer[n] = '\0';
    return n;
}

void RegisterBitmap(int id, const QPixmap& bitmap) { Bitmaps()[id] = bitmap; }

QPixmap LoadBitmap(int id) {
    auto it = Bitmaps().find(id);
    return it == Bitmaps().end() ? QPixmap() : it->second;
}

void RegisterIcon(const char* name, const QIcon& icon) { Icons()[Key(name)] = icon; }

QIcon LoadIcon(const char* name) {
    auto it = Icons().find(Key(name));
    return it == Icons().end() ? QIcon() : it->second;
}

}  // namespace kivui
