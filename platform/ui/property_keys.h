// The keyboard rules of the property dialog that need no window: mnemonics,
// which keys the keyboard hook acts on, and where Tab moves the focus.
#pragma once

#include <string_view>
#include <vector>

// The character after the first single "&" of a title or control text ("&&" is
// a literal ampersand), in upper case; 0 when the text has none.
char MnemonicOf(std::string_view text);

// The character a key stands for as a mnemonic: a Qt key code below 256 taken
// as a Windows character and put in upper case; 0 for keys without one.
char MnemonicKey(int qtKey);

enum class HookKey { None, TabForward, TabBackward, NextPage, PreviousPage, Mnemonic };

// What the keyboard hook does with a key press. Tab and Shift+Tab (which Qt
// reports as Backtab) without Alt move the focus; Ctrl with Page Down or Page Up
// turns the pages; Alt with a character key (and neither Ctrl nor Meta) is a
// mnemonic.
HookKey ClassifyKey(int qtKey, bool shift, bool ctrl, bool alt, bool meta);

// Tab inside one window (a page or the dialog) whose controls are listed in
// order with their tab-stop flags. `cross` says that the focus leaves for the
// other side: the focused control is the last tab stop (forward) or the first
// (backward). Otherwise `target` is the control that gets the focus, found as
// the dialog manager does, wrapping within the window.
struct TabMove {
    bool cross = false;
    int target = -1;
};
TabMove DecideTab(const std::vector<bool>& tabStops, int focused, bool forward);

// The control that gets the focus when it arrives from the other side: the
// first tab stop (forward) or the last (backward); -1 when there is none.
int EntryStop(const std::vector<bool>& tabStops, bool forward);
