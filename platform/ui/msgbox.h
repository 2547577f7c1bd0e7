// Message boxes with the Windows style words: buttons, icons (MB_ICONHAND
// = stop, 0x20 question, 0x30 exclamation, 0x40 information), default button
// and modality, numbered as Windows numbers them. A box with an owner disables
// the owner's window while it runs; a task-modal box (MB_TASKMODAL) disables
// every window of the program. A null caption shows the platform's default
// caption, "Error", as on Windows. Texts are Latin-1. Tests answer boxes
// through the hook of platform/ui/hooks.h.
#pragma once

#include <cstdint>

#include "platform/ui/window.h"

class QWidget;

namespace win {

using kivui::IDABORT;
using kivui::IDCANCEL;
using kivui::IDIGNORE;
using kivui::IDNO;
using kivui::IDOK;
using kivui::IDRETRY;
using kivui::IDYES;

inline constexpr uint32_t MB_OK = 0x0000;
inline constexpr uint32_t MB_OKCANCEL = 0x0001;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr uint32_t MB_YESNOCANCEL = 0x0003;
inline constexpr uint32_t MB_YESNO = 0x0004;
inline constexpr uint32_t MB_RETRYCANCEL = 0x0005;
inline constexpr uint32_t MB_TYPEMASK = 0x000F;

inline constexpr uint32_t MB_ICONHAND = 0x0010;
inline constexpr uint32_t MB_ICONSTOP = MB_ICONHAND;
inline constexpr uint32_t MB_ICONQUESTION = 0x0020;
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x0030;
inline constexpr uint32_t MB_ICONASTERISK = 0x0040;
inline constexpr uint32_t MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr uint32_t MB_ICONMASK = 0x00F0;

inline constexpr uint32_t MB_DEFBUTTON1 = 0x0000;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x0100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x0200;
inline constexpr uint32_t MB_DEFMASK = 0x0F00;

inline constexpr uint32_t MB_APPLMODAL = 0x0000;
inline constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
inline constexpr uint32_t MB_TASKMODAL = 0x2000;
inline constexpr uint32_t MB_MODEMASK = 0x3000;

// The caption of a box whose caller gives none.
inline constexpr const char* kDefaultMessageBoxCaption = "Error";

// Shows the box and returns the id of the button pressed (IDOK, IDYES, ...);
// Escape and the Close button answer IDCANCEL where the box has Cancel, IDOK
// for a box of OK alone, and are ignored otherwise.
int MessageBox(QWidget* owner, const char* text, const char* caption, uint32_t style);

// The ids of the buttons the style word gives, left to right.
int MessageBoxButtons(uint32_t style, int* ids);
// The id of the box's default button.
int MessageBoxDefaultButton(uint32_t style);

}  // namespace win
