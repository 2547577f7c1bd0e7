// Dialog units, as Windows computes them from a dialog's font: one horizontal
// unit is a quarter of the font's average character width, one vertical unit
// an eighth of its character height.
//
// The dialog font is always one family, DejaVu Sans (Debian's fonts-dejavu-core,
// which scripts/packages.txt installs), so that every machine lays the
// dialogs out alike. "MS Sans Serif" (and the other names the old dialogs
// used for it) means that family at the given size.
//
// DejaVu Sans sets ordinary text about 4 % wider, measured in its own
// average character width, than "MS Sans Serif" did, and a check box of the
// style puts its text 3 pixels further from its left edge than the old one.
// The templates left a few pixels of room at most, so horizontal units are
// widened by 15/14 over the Windows rule: with 8 points at 96 dots per inch
// (base units 7 x 13) four horizontal units are 7.5 pixels, and every text
// of the programs' dialogs fits its control as it did.
#pragma once

#include <QFont>
#include <QRect>

namespace kivui {

inline constexpr char kDialogFontFamily[] = "DejaVu Sans";
inline constexpr int kWidthScaleNumerator = 15;
inline constexpr int kWidthScaleDenominator = 14;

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
// manager does for the controls of a template (x and width widened as above).
QRect MapDialogRect(const BaseUnits& units, int x, int y, int cx, int cy);

}  // namespace kivui
