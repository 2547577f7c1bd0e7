// Draws a host screen file the way a caller sees it, on a QImage or as SVG.
//
// The records are painted in file order on a black screen:
//   line (1)            from its start to its end point, in its colour and width
//   box (6)             a filled rectangle: the fill pattern in the fg/bg
//                       colours inside an outline of the outline width
//   pie slice (11)      the slice of the ellipse in its rectangle between the
//                       radii toward the start and the end point, turning
//                       counter-clockwise on the screen (from straight down
//                       toward the right)
//   text (8)            one line at the top of its rectangle in the text
//                       colour, font pixel size = the line height (byte 4);
//                       starting at x1, or, when the flags say so, centred on
//                       x1 or with its right end on x1 (x2 plays no part in
//                       where a line sits). Font byte 2 picks the
//                       face (0 sans, 1 serif, 2 monospace), byte 3 bit 0 bold,
//                       bit 1 italic.
//   shapes              3 outlined rectangle, 4 outlined ellipse (colour at 2,
//                       width at 3, rectangle at 4); 7 filled ellipse (laid
//                       out as a box); 12 outlined rounded rectangle (as 3,
//                       corner width and height at 12 and 14); 13 filled
//                       rounded rectangle (as a box, corners at 14 and 16);
//                       22 a filled rectangle (fill fields as a box,
//                       rectangle at 7)
//   button (53)         a button in the bar under the screen, with its text
//                       (for a plug-in call, action 3, its parameter)
//   display library (59) not drawn; its parameter is the screen's title
// Rectangles cover x1 to x2 - 1 and y1 to y2 - 1. Any other record type, and
// a known record too short for its layout, is skipped and counted. Needs a
// QGuiApplication (for the fonts).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kivrender {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

struct RenderOptions {
    int width = kScreenWidth;  // the screen in host units
    int height = kScreenHeight;
    int scale = 1;          // image pixels per host unit
    bool buttonBar = true;  // draw the buttons under the screen
};

struct ScreenButton {
    uint8_t tag = 0;
    uint8_t action = 0;
    std::string text;       // what the button shows (Latin-1)
    std::string library;    // action 3: the library it calls
    std::string parameter;  // action 3: the parameter it passes
    QRect area;             // in the bar, in host units below the screen; empty
                            // for a button beyond the bar's last row
};

// The bar grows by a row for as many buttons as a row holds, up to this many
// rows; the buttons after those are counted, not drawn, so that a screen of
// countless buttons cannot make a picture of any height.
inline constexpr int kMaxButtonRows = 10;

struct RenderResult {
    QImage image;
    std::vector<ScreenButton> buttons;
    std::string displayLibrary;       // from the display-library record
    std::string title;                // its parameter
    int drawn = 0;                    // records drawn or taken in
    int skipped = 0;                  // records skipped
    std::map<int, int> skippedTypes;  // type -> how many were skipped
    int buttonsNotShown = 0;          // buttons beyond the bar's last row
    int barHeight = 0;                // the button bar's height in host units
    bool truncated = false;           // the last record runs past the end of the file
    bool empty = false;               // not even the leading byte
};

// Renders the bytes of a screen file.
RenderResult RenderScreen(std::string_view screen, const RenderOptions& options = {});

// The same drawing as an SVG document, one user unit per host unit (the
// scale option plays no part: the picture scales itself). `result.image` is
// left empty.
struct SvgResult {
    QByteArray document;
    RenderResult result;
};
SvgResult RenderScreenSvg(std::string_view screen, const RenderOptions& options = {});

// The bar's height in host units for these buttons at this screen width (0
// when there are none).
int ButtonBarHeight(const std::vector<ScreenButton>& buttons, int width);

// "N records drawn, M skipped (type T xK, ...)" for messages.
std::string Summary(const RenderResult& result);

}  // namespace kivrender
