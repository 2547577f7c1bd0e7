// The properties program's message boxes.
#pragma once

#include <cstdint>

class QWidget;

// The system's standard message box in the 3-D look, not the custom-control
// library's own: the custom controls are switched off while it shows.
int StandardMessageBox(QWidget* owner, const char* text, const char* caption, uint32_t style);
