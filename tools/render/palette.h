// The host's colours and fill patterns as the renderer paints them.
//
// Colour indices 0-15 are the standard 16-colour palette (black, blue, green,
// cyan, red, magenta, brown, light grey, dark grey, light blue, light green,
// light cyan, light red, light magenta, yellow, white).
//
// A fill pattern p (0-63) paints design p % 19 of the table below in the
// foreground colour on the background colour; in the odd blocks of 19
// (patterns 19-37 and 57-63) the two colours change places:
//   0 solid foreground        7 heavy backslashes     12-17 dots of growing
//   1 horizontal lines        8 light slashes               density (1/8 to 7/8)
//   2 vertical lines          9 interleaved lines      18 solid background
//   3 slashes                10 wide dots                  (an empty fill)
//   4 backslashes            11 close dots
//   5 cross-hatch
//   6 diagonal cross-hatch
#pragma once

#include <QBrush>
#include <QColor>

namespace kivrender {

inline constexpr int kPaletteSize = 16;
inline constexpr int kPatternDesigns = 19;

// The colour of a palette index (only its low 4 bits count).
QColor PaletteColour(int index);

// The brush of fill pattern `pattern` (low 6 bits) with the two colours.
QBrush FillBrush(int pattern, int fgColour, int bgColour);

}  // namespace kivrender
