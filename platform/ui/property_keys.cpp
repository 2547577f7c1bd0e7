/*
 * Stateless helpers for the keyboard rules. MnemonicOf and MnemonicKey reduce a title and a key
 * press to the same upper-case form, so the two can be compared directly. For a key that
 * ClassifyKey reports as Tab, DecideTab gives a target in the same window or a crossing, and
 * EntryStop gives the landing control after a crossing.
 */
#include "platform/ui/property_keys.h"

#include <Qt>

#include "platform/ansi.h"

char MnemonicOf(std::string_view text) {
    // Testing i + 1 instead of size() - 1 avoids unsigned wrap-around on an empty text; a lone "&"
    // at the end marks nothing.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;  // "&&" draws one ampersand and marks nothing
            continue;
        }
        return win::AnsiUpperChar(text[i + 1]);
    }
    return 0;
}

char MnemonicKey(int qtKey) {
    if (qtKey <= ' ' || qtKey >= 256 || qtKey == 127) return 0;
    return win::AnsiUpperChar(static_cast<char>(qtKey));
}

HookKey ClassifyKey(int qtKey, bool shift, bool ctrl, bool alt, bool meta) {
    // Ctrl is not tested, so Ctrl+Tab counts as Tab; Alt+Tab falls through to None.
    if ((qtKey == Qt::Key_Tab || qtKey == Qt::Key_Backtab) && !alt)
        return qtKey == Qt::Key_Backtab || shift ? HookKey::TabBackward : HookKey::TabForward;
    if (ctrl && qtKey == Qt::Key_PageDown) return HookKey::NextPage;
    if (ctrl && qtKey == Qt::Key_PageUp) return HookKey::PreviousPage;
    if (alt && !ctrl && !meta && MnemonicKey(qtKey) != 0) return HookKey::Mnemonic;
    return HookKey::None;
}

TabMove DecideTab(const std::vector<bool>& tabStops, int focused, bool forward) {
    const int n = static_cast<int>(tabStops.size());
    int first = -1;
    int last = -1;
    for (int i = 0; i < n; ++i) {
        if (!tabStops[i]) continue;
        if (first < 0) first = i;
        last = i;
    }
    if (first < 0) return TabMove{false, focused};
    // A lone tab stop is both first and last, so it crosses in either direction.
    if (focused == (forward ? last : first)) return TabMove{true, -1};
    // The dialog manager moves to the next tab stop after the focused control
    // (or before it), wrapping around inside the window.
    const int step = forward ? 1 : -1;
    // With nothing focused the walk starts just outside the list: backward with n = 4, the first
    // candidate is (4 - 1 + 4) % 4 = 3.
    int i = focused < 0 ? (forward ? -1 : n) : focused;
    for (int k = 0; k < n; ++k) {
        i = (i + step + n) % n;
        if (tabStops[i]) return TabMove{false, i};
    }
    return TabMove{false, focused};
}

int EntryStop(const std::vector<bool>& tabStops, bool forward) {
    const int n = static_cast<int>(tabStops.size());
    if (forward) {
        for (int i = 0; i < n; ++i)
            if (tabStops[i]) return i;
    } else {
        for (int i = n - 1; i >= 0; --i)
            if (tabStops[i]) return i;
    }
    return -1;
}
