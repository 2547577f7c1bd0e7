// Dialog units, as Windows computes them from a dialog's font: one horizontal
// unit is a quarter of the font's average character width, one vertical unit
// an eighth of its character height. "MS Sans Serif" (and the other names the
// old dialogs used for it) is the system's sans font at the given size.
#pragma once

#include <QFont>
#include <QRect>

namespace kivui {

struct BaseUnits {
    int x;  // average character width in pixels
    int y;  // character height in pixels
};

// a * b / c rounded to the nearest integer, as MulDiv does.
int MulDiv(int a, int b, int c);

// The font a dialog template names.
QFont DialogFont(const char* name, int pointSize);

// Width: the width of the 52 letters A-Z a-z divided by 26, plus one, halved
// (the dialog manager's rounding). Height: ascent plus descent.
BaseUnits DialogBaseUnits(const QFont& font);

// Each of x, y, width and height is converted on its own, as the dialog
// manager does for the controls of a template.
QRect MapDialogRect(const BaseUnits& units, int x, int y, int cx, int cy);

}  // namespace kivui
