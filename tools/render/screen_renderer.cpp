// Painting the records of a screen file.
#include "tools/render/screen_renderer.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QString>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "screenfile/reader.h"
#include "tools/render/palette.h"

namespace kivrender {
namespace {

using namespace screenfile;  // the record layouts

// The button bar: a row of buttons under the screen, wrapped as needed.
constexpr int kBarPadding = 4;
constexpr int kButtonHeight = 22;
constexpr int kButtonTextPadding = 10;
constexpr int kButtonFontPixels = 12;
constexpr int kBarColour = 8;
constexpr int kButtonFaceColour = 7;
constexpr int kButtonLightColour = 15;
constexpr int kButtonShadowColour = 0;
constexpr int kButtonTextColour = 0;

// The values are those of a text record's first font byte; TextFont paints any other value as
// sans.
enum class FontFace : uint8_t { kSans = 0, kSerif = 1, kMonospace = 2 };
constexpr uint8_t kFontBold = 0x01;
constexpr uint8_t kFontItalic = 0x02;

using Record = RecordView;

// Qt's SVG generator writes no fill for a texture brush, so while an SVG is
// drawn each fill pattern is painted in a marker colour of its own (red 1,
// which no palette colour has; green and blue number the pattern), and the
// document's marker fills are then turned into references to an SVG
// <pattern> of the same 8x8 tile.
struct SvgPatterns {
    // A tile's position here is its number, used both in its marker colour and in its pattern id,
    // so tiles may be appended but not reordered while a document is drawn.
    std::vector<QImage> tiles;
};
// Set only while RenderScreenSvg paints; null makes PaintBrush hand brushes through unchanged, as
// the PNG needs. Being per thread, it keeps the tiles of documents drawn on different threads
// apart.
thread_local SvgPatterns* svgPatterns = nullptr;

// Every fill that may carry a pattern has to pass through here on its way to the painter, or the
// SVG would lose it. Solid brushes need no marker and come back as they are.
QBrush PaintBrush(const QBrush& brush) {
    if (svgPatterns == nullptr || brush.style() != Qt::TexturePattern) return brush;
    const QImage tile = brush.textureImage();
    auto& tiles = svgPatterns->tiles;
    size_t index = 0;
    while (index < tiles.size() && tiles[index] != tile) ++index;
    // A tile equal to an earlier one shares its number, so a pattern used by many shapes is
    // defined once.
    if (index == tiles.size()) tiles.push_back(tile);
    // The number is split over two channels: tile 5 is marked (1, 0, 5) and tile 300 is marked (1,
    // 1, 44).
    return QBrush(QColor(1, static_cast<int>(index >> 8), static_cast<int>(index & 0xFF)));
}

QByteArray HexColour(QRgb rgb) { return QColor::fromRgb(rgb).name(QColor::HexRgb).toLatin1(); }

// The <pattern> definitions for the tiles and the marker fills replaced by them.
void PutSvgPatterns(QByteArray& document, const SvgPatterns& patterns) {
    // Filled with one definition for each tile and put into the document at the end, after all the
    // markers have been replaced.
    QByteArray defs;
    for (size_t index = 0; index < patterns.tiles.size(); ++index) {
        const QImage& tile = patterns.tiles[index];
        const QByteArray id = "kivpattern" + QByteArray::number(static_cast<qulonglong>(index));
        // The first pixel's colour is taken as the ground and only pixels that differ get a
        // rectangle. It need not be the fill's background colour: the picture is the same
        // whichever of the two colours comes first.
        const QRgb background = tile.pixel(0, 0);
        defs += "<pattern id=\"" + id + "\" x=\"0\" y=\"0\" width=\"" +
                QByteArray::number(tile.width()) + "\" height=\"" +
                QByteArray::number(tile.height()) +
                "\" patternUnits=\"userSpaceOnUse\" shape-rendering=\"crispEdges\">"
                "<rect width=\"8\" height=\"8\" fill=\"" +
                HexColour(background) + "\"/>";
        for (int y = 0; y < tile.height(); ++y) {
            for (int x = 0; x < tile.width(); ++x) {
                if (tile.pixel(x, y) == background) continue;
                defs += "<rect x=\"" + QByteArray::number(x) + "\" y=\"" + QByteArray::number(y) +
                        "\" width=\"1\" height=\"1\" fill=\"" + HexColour(tile.pixel(x, y)) +
                        "\"/>";
            }
        }
        defs += "</pattern>\n";
        // This has to match, character for character, the attribute the generator writes for the
        // marker colour: tile 0 is looked for as fill="#010000".
        const QByteArray marker =
            "fill=\"" +
            QColor(1, static_cast<int>(index >> 8), static_cast<int>(index & 0xFF))
                .name(QColor::HexRgb)
                .toLatin1() +
            "\"";
        document.replace(marker, "fill=\"url(#" + id + ")\"");
    }
    // The generator's empty defs element is the place of insertion, so this relies on its exact
    // text. Without tiles the replacement puts back the same text.
    document.replace("<defs>\n</defs>", "<defs>\n" + defs + "</defs>");
}

// A point of the record as Qt takes it.
QPoint PointAt(const Record& record, int offset) {
    const screenfile::Point point = record.PointAt(offset);
    return {point.x, point.y};
}

// x1, y1, x2, y2 as a rectangle covering x1 to x2 - 1, y1 to y2 - 1.
QRect RectAt(const Record& record, int offset) {
    const screenfile::Rect r = record.RectAt(offset);
    const int x1 = r.left, y1 = r.top, x2 = r.right, y2 = r.bottom;
    // Corners may come in either order: x1 = 30 and x2 = 10 give left 10 and width 20, columns 10
    // to 29. Equal coordinates give a width or height of 0, which PaintBox and PaintPieSlice test
    // for.
    return QRect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The part shared by the filled shapes, as FillAt unpacks it from a record. An outline width of 0
// means no outline.
struct Fill {
    int outlineColour;
    int outlineWidth;
    QBrush brush;
};

// Foreground and background share one byte, with the background in its high four bits. The mask
// lets a pie slice, whose width byte is read only in part, use the same code as the other shapes.
Fill FillAt(const Record& record, uint8_t widthMask = 0xFF) {
    const uint8_t colours = record.Byte(kFillColoursOffset);
    return {record.Byte(kFillOutlineColourOffset) & kColourMask,
            record.Byte(kFillOutlineWidthOffset) & widthMask,
            FillBrush(record.Byte(kFillPatternOffset), colours & kColourMask, colours >> 4)};
}

// A filled rectangle: the outline is a band of its width inside the edges.
void PaintBox(QPainter& painter, const QRect& rect, const Fill& fill) {
    if (rect.isEmpty()) return;
    const int width = fill.outlineWidth;
    // The outline colour first covers the whole rectangle; the fill then goes over the inside and
    // leaves the band standing.
    if (width > 0) painter.fillRect(rect, PaletteColour(fill.outlineColour));
    const QRect inside = rect.adjusted(width, width, -width, -width);
    // A band that meets itself leaves no inside: a box 10 units wide with an outline of 2 keeps 6
    // for the fill, but with an outline of 5 keeps 0 and is all outline.
    if (inside.isValid()) painter.fillRect(inside, PaintBrush(fill.brush));
}

QPen OutlinePen(int colour, int width) {
    QPen pen(PaletteColour(colour));
    // Qt takes width 0 as a cosmetic pen, one device pixel at any scale. A minimum of 1 makes the
    // line one host unit, which grows with the image.
    pen.setWidth(std::max(width, 1));
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// The rectangle of an outline of this width drawn by a centred pen inside `rect`.
QRectF PenRect(const QRect& rect, int width) {
    // A pen paints half its width on each side of the path, so the path moves in by that half: for
    // a rectangle from 0 to 20 and width 4 it runs from 2 to 18 and the ink covers 0 to 20.
    const double half = std::max(width, 1) / 2.0;
    return QRectF(rect).adjusted(half, half, -half, -half);
}

enum class Outline { kRect, kEllipse, kRounded };

// Draws only the outline, so whatever earlier records painted inside stays visible. A width of 0
// still gives a line of one unit here, unlike in PaintFilledRound.
void PaintOutlined(QPainter& painter, const QRect& rect, int colour, int width, Outline kind,
                   QSizeF corner = {}) {
    painter.setPen(OutlinePen(colour, width));
    painter.setBrush(Qt::NoBrush);
    const QRectF area = PenRect(rect, width);
    switch (kind) {
        case Outline::kRect:
            painter.drawRect(area);
            break;
        case Outline::kEllipse:
            painter.drawEllipse(area);
            break;
        case Outline::kRounded:
            // The corner is given as the full width and height of its ellipse while Qt wants
            // radii, hence the halves: a corner of 8 by 6 has radii 4 and 3.
            painter.drawRoundedRect(area, corner.width() / 2, corner.height() / 2);
            break;
    }
}

// Kinds other than kEllipse are drawn as a rounded rectangle. Fill and outline are one Qt call, so
// the fill follows the curve of the outline.
void PaintFilledRound(QPainter& painter, const QRect& rect, const Fill& fill, Outline kind,
                      QSizeF corner = {}) {
    if (fill.outlineWidth > 0) {
        painter.setPen(OutlinePen(fill.outlineColour, fill.outlineWidth));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(PaintBrush(fill.brush));
    // Only a real outline moves the path inward; without one the fill reaches the edges of the
    // rectangle.
    const QRectF area = fill.outlineWidth > 0 ? PenRect(rect, fill.outlineWidth) : QRectF(rect);
    if (kind == Outline::kEllipse) {
        painter.drawEllipse(area);
    } else {
        painter.drawRoundedRect(area, corner.width() / 2, corner.height() / 2);
    }
}

// The angle, in degrees counter-clockwise from three o'clock, of the ellipse
// point on the radius toward `point` (Qt measures arcs on the ellipse's own
// parameter, so the direction is scaled by the radii first).
double EllipseAngle(const QRectF& bounds, QPointF point) {
    // The bounds must have a width and a height, since both are divided by. With bounds 200 wide
    // and 100 high, the point at the top right corner scales to (1, 1) and gives 45 degrees,
    // although the line to it rises only about 27 on the screen.
    const QPointF centre = bounds.center();
    const double dx = (point.x() - centre.x()) / (bounds.width() / 2);
    // The subtraction is turned round because y grows downward on the screen while the angle grows
    // counter-clockwise.
    const double dy = (centre.y() - point.y()) / (bounds.height() / 2);
    return std::atan2(dy, dx) * 180 / std::numbers::pi;
}

void PaintPieSlice(QPainter& painter, const Record& record) {
    const QRectF bounds(RectAt(record, kFillRectOffset));
    // An empty rectangle has no radii to scale by in EllipseAngle. PaintRecord still counts such a
    // slice as drawn.
    if (bounds.width() <= 0 || bounds.height() <= 0) return;
    const Fill fill = FillAt(record, kPieWidthMask);
    const double start = EllipseAngle(bounds, PointAt(record, kPieStartOffset));
    const double end = EllipseAngle(bounds, PointAt(record, kPieEndOffset));
    // The slice runs counter-clockwise from the start radius to the end radius, so a negative
    // difference gets a full turn added: start 90 and end 0 give -90, then 270.
    double span = end - start;
    // Both radii in one direction make the whole ellipse.
    while (span <= 1e-9) span += 360;
    if (fill.outlineWidth > 0) {
        painter.setPen(OutlinePen(fill.outlineColour, fill.outlineWidth));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(PaintBrush(fill.brush));
    // Qt takes pie angles in sixteenths of a degree: 45 degrees is passed as 720.
    painter.drawPie(bounds, static_cast<int>(std::lround(start * 16)),
                    static_cast<int>(std::lround(span * 16)));
}

void PaintLine(QPainter& painter, const Record& record) {
    QPen pen(PaletteColour(record.Byte(kLineColourOffset)));
    pen.setWidth(std::max<int>(record.Byte(kLineWidthOffset), 1));
    // The square cap carries the line half its width past both end points, so the end points
    // themselves are painted too.
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.drawLine(PointAt(record, kLineFromOffset), PointAt(record, kLineToOffset));
}

// Reads two bytes, the face and then the style flags. The size is in pixels, not points, so that
// it counts in host units and is scaled by the painter with everything else.
QFont TextFont(const uint8_t* fontBytes, int pixelSize) {
    QFont font;
    switch (static_cast<FontFace>(fontBytes[0])) {
        case FontFace::kSerif:
            font.setFamily(QStringLiteral("DejaVu Serif"));
            font.setStyleHint(QFont::Serif);
            break;
        case FontFace::kMonospace:
            font.setFamily(QStringLiteral("DejaVu Sans Mono"));
            font.setStyleHint(QFont::Monospace);
            break;
        default:
            font.setFamily(QStringLiteral("DejaVu Sans"));
            font.setStyleHint(QFont::SansSerif);
            break;
    }
    // Qt accepts only pixel sizes above 0, so a line height of 0 becomes 1.
    font.setPixelSize(std::max(pixelSize, 1));
    font.setBold((fontBytes[1] & kFontBold) != 0);
    font.setItalic((fontBytes[1] & kFontItalic) != 0);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void PaintText(QPainter& painter, const Record& record) {
    const QString text = Latin1(record.StringAt(kTextOffset));
    if (text.isEmpty()) return;
    const QRect rect = RectAt(record, kTextRectOffset);
    const QFont font =
        TextFont(record.data() + kTextFontOffset, record.Byte(kTextLineHeightOffset));
    // Fractional metrics keep the centring and right alignment below from being shifted by a
    // rounded width.
    const QFontMetricsF metrics(font);
    // One byte holds both the text colour and the alignment flags; each use below masks out its
    // own part.
    const uint8_t attribute = record.Byte(kTextAttributeOffset);
    const double width = metrics.horizontalAdvance(text);
    // The flags place the line by the record's x1 (which RectAt may have
    // swapped with x2): a centred text is centred on it, a right-aligned one
    // ends on it, as the axis labels' one unit wide boxes at their anchors rely on.
    const double x1 = record.Word(kTextRectOffset);
    double x = x1;
    // With both flags set, centring wins. For x1 = 100 and a text 40 wide, the left end is 80 when
    // centred, 60 when right-aligned and 100 with neither.
    if (attribute & kTextCentred) {
        x = x1 - width / 2;
    } else if (attribute & kTextRightAligned) {
        x = x1 - width;
    }
    painter.setFont(font);
    painter.setPen(PaletteColour(attribute & kTextColourMask));
    // Qt places text by its baseline, so the ascent is added to the top of the rectangle. The text
    // is neither wrapped nor cut at the rectangle's right edge.
    painter.drawText(QPointF(x, rect.top() + metrics.ascent()), text);
}

// The caller must have checked that the record reaches its text. The button's area stays unset
// until LayOutButtons gives it one.
ScreenButton ButtonAt(const Record& record) {
    ScreenButton button;
    button.tag = record.Byte(kButtonTagOffset);
    button.action = record.Byte(kButtonActionOffset);
    const std::string first(record.StringAt(kButtonTextOffset));
    if (button.action == kButtonActionCallPlugin) {
        button.library = first;
        // A plugin button holds two strings, the second read from where the first ends. The second
        // also serves as the caption, unless it is empty and the library name has to stand in.
        button.parameter = std::string(record.StringAt(record.StringEnd(kButtonTextOffset)));
        button.text = button.parameter.empty() ? first : button.parameter;
    } else {
        button.text = first;
    }
    return button;
}

// Used both for measuring in LayOutButtons and for drawing in PaintButtonBar; with different fonts
// the captions would no longer fit their buttons.
QFont ButtonFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kButtonFontPixels);
    return font;
}

// Places the buttons in rows of the bar, at most kMaxButtonRows of them;
// returns the bar's height and counts the buttons left without a place.
int LayOutButtons(std::vector<ScreenButton>& buttons, int width, int* notShown = nullptr) {
    if (notShown != nullptr) *notShown = 0;
    if (buttons.empty()) return 0;
    const QFontMetrics metrics(ButtonFont());
    int x = kBarPadding;
    int y = kBarPadding;
    int row = 1;
    for (ScreenButton& button : buttons) {
        // An empty area marks a button without a place, and PaintButtonBar passes over it.
        // Clearing it first removes any place left from an earlier layout.
        button.area = QRect();
        // Once the last row is full, all later buttons are left out, even one narrow enough for
        // the space that remains; this keeps the buttons in file order.
        if (row > kMaxButtonRows) {
            if (notShown != nullptr) ++*notShown;
            continue;
        }
        const int buttonWidth =
            metrics.horizontalAdvance(QString::fromLatin1(button.text)) + 2 * kButtonTextPadding;
        // The first test lets a button wider than the bar stand at the start of a row; without it
        // such a button would wrap away from a row that is still empty.
        if (x > kBarPadding && x + buttonWidth > width - kBarPadding) {
            // The row is counted before y moves, so a button that finds no row adds nothing to the
            // height returned.
            if (++row > kMaxButtonRows) {
                if (notShown != nullptr) ++*notShown;
                continue;
            }
            x = kBarPadding;
            y += kButtonHeight + kBarPadding;
        }
        button.area = QRect(x, y, buttonWidth, kButtonHeight);
        x += buttonWidth + kBarPadding;
    }
    // One row makes 4 + 22 + 4 = 30 units; a second adds 22 + 4 and makes 56.
    return y + kButtonHeight + kBarPadding;
}

void PaintButtonBar(QPainter& painter, const std::vector<ScreenButton>& buttons, int top, int width,
                    int height) {
    painter.fillRect(QRect(0, top, width, height), PaletteColour(kBarColour));
    painter.setFont(ButtonFont());
    for (const ScreenButton& button : buttons) {
        if (button.area.isEmpty()) continue;
        // Button areas are measured from the top of the bar, so they are shifted down here by the
        // height of the screen above it.
        const QRect area = button.area.translated(0, top);
        painter.fillRect(area, PaletteColour(kButtonFaceColour));
        painter.setPen(PaletteColour(kButtonLightColour));
        painter.drawLine(area.topLeft(), area.topRight());
        painter.drawLine(area.topLeft(), area.bottomLeft());
        painter.setPen(PaletteColour(kButtonShadowColour));
        // Light edges at the top and left and dark ones at the bottom and right make the button
        // look raised. The dark ones come second and so own the two corners where both meet.
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.drawLine(area.topRight(), area.bottomRight());
        painter.setPen(PaletteColour(kButtonTextColour));
        painter.drawText(area, Qt::AlignCenter, QString::fromLatin1(button.text));
    }
}

// Paints one record; false when it was skipped.
bool PaintRecord(QPainter& painter, const Record& record, RenderResult& result) {
    const RecordType type = record.Type();
    switch (type) {
        case RecordType::kLine:
            // A record's length is tested before its points are read, here and in the cases below,
            // so one that is too short is skipped with nothing painted.
            if (!record.Has(kLineToOffset, kPointSize)) return false;
            PaintLine(painter, record);
            return true;
        case RecordType::kBox:
        case RecordType::kFilledEllipse:
        case RecordType::kFilledRoundRect:
        case RecordType::kPanel: {
            // The rectangle's position differs between shape types, so it is looked up by the type
            // byte and then used for both the length test and the read.
            const int rectOffset = ShapeLayoutOf(record.TypeByte()).rectOffset;
            if (!record.Has(rectOffset, kRectSize)) return false;
            const QRect rect = RectAt(record, rectOffset);
            const Fill fill = FillAt(record);
            if (type == RecordType::kFilledEllipse) {
                PaintFilledRound(painter, rect, fill, Outline::kEllipse);
            } else if (type == RecordType::kFilledRoundRect) {
                // The corner comes under a test of its own because only this shape needs it; it is
                // made before painting, so a false result still means that nothing was drawn.
                if (!record.Has(kFilledRoundRectCornerOffset, kPointSize)) return false;
                const QPoint corner = PointAt(record, kFilledRoundRectCornerOffset);
                PaintFilledRound(painter, rect, fill, Outline::kRounded,
                                 QSizeF(corner.x(), corner.y()));
            } else {
                PaintBox(painter, rect, fill);
            }
            return true;
        }
        case RecordType::kOutlinedRect:
        case RecordType::kOutlinedEllipse:
        case RecordType::kOutlinedRoundRect: {
            const int rectOffset = ShapeLayoutOf(record.TypeByte()).rectOffset;
            if (!record.Has(rectOffset, kRectSize)) return false;
            const QRect rect = RectAt(record, rectOffset);
            const int colour = record.Byte(kLineColourOffset) & kColourMask;
            const int width = record.Byte(kLineWidthOffset);
            if (type == RecordType::kOutlinedRoundRect) {
                if (!record.Has(kRoundRectCornerOffset, kPointSize)) return false;
                const QPoint corner = PointAt(record, kRoundRectCornerOffset);
                PaintOutlined(painter, rect, colour, width, Outline::kRounded,
                              QSizeF(corner.x(), corner.y()));
            } else {
                PaintOutlined(
                    painter, rect, colour, width,
                    type == RecordType::kOutlinedRect ? Outline::kRect : Outline::kEllipse);
            }
            return true;
        }
        case RecordType::kPieSlice:
            if (!record.Has(kPieEndOffset, kPointSize)) return false;
            PaintPieSlice(painter, record);
            return true;
        case RecordType::kText:
            if (!record.Has(kTextOffset, 1)) return false;
            PaintText(painter, record);
            return true;
        // Counts as drawn even when the bar is switched off or had no place for the button;
        // buttonsNotShown reports the latter.
        case RecordType::kButton:
            // Read and laid out before painting (ReadButtons); drawn in the bar.
            return record.Has(kButtonTextOffset, 1);
        // Paints nothing and only stores the library's name and parameter in the result, yet
        // counts as drawn. With several such records the last one stands.
        case RecordType::kDisplayLibrary:
            if (!record.Has(kDisplayLibraryParameterOffset, 1)) return false;
            result.displayLibrary = std::string(record.StringAt(kDisplayLibraryNameOffset));
            result.title = std::string(record.StringAt(kDisplayLibraryParameterOffset));
            return true;
        default:
            return false;
    }
}

}  // namespace

int ButtonBarHeight(const std::vector<ScreenButton>& buttons, int width) {
    // LayOutButtons writes the areas into the buttons it is given, so it works on a copy and the
    // caller's buttons stay as they were.
    std::vector<ScreenButton> copy = buttons;
    return LayOutButtons(copy, width);
}

namespace {

// The screen's records painted on `painter` (already scaled to host units),
// then, below the screen, the button bar. The PNG and the SVG are drawn by
// this one function, so both show the same geometry.
void PaintScreen(QPainter& painter, std::string_view screen, const RenderOptions& options,
                 RenderResult& result) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRect(0, 0, options.width, options.height), PaletteColour(0));
    // Saves the unclipped state, so that the clip below holds for the records alone and not for
    // the button bar.
    painter.save();
    painter.setClipRect(QRect(0, 0, options.width, options.height));
    screenfile::Reader reader(screen);
    result.empty = reader.Empty();
    // The leading byte comes first; records follow up to the end of the file.
    Record record;
    for (Reader::Item item; (item = reader.Next(record)) != Reader::Item::kEnd;) {
        if (item == Reader::Item::kEmpty) continue;  // a length byte of 0: no record
        if (item == Reader::Item::kTruncated) {
            result.truncated = true;
            // What was painted before the cut stays on the canvas, and the bar is still drawn
            // after the loop.
            break;
        }
        if (PaintRecord(painter, record, result)) {
            ++result.drawn;
        } else {
            ++result.skipped;
            // Counted by the raw type byte, so types that PaintRecord has no case for are listed
            // as well as known ones that were too short.
            ++result.skippedTypes[record.TypeByte()];
        }
    }
    // The bar lies below the clipped screen area, so the clip has to go before it is painted.
    painter.restore();
    if (result.barHeight > 0) {
        PaintButtonBar(painter, result.buttons, options.height, options.width, result.barHeight);
    }
}

// The buttons and the bar's height, read before painting so that the canvas
// can be made tall enough for the bar.
void ReadButtons(std::string_view screen, const RenderOptions& options, RenderResult& result) {
    // A first pass over the same bytes with a reader of its own; PaintScreen later starts again
    // from the beginning. Both stop at a truncated record, so they see the same records.
    screenfile::Reader reader(screen);
    Record record;
    for (Reader::Item item; (item = reader.Next(record)) != Reader::Item::kEnd;) {
        if (item == Reader::Item::kTruncated) break;
        if (item == Reader::Item::kEmpty) continue;
        // The same length test as in PaintRecord, so a button in this list is also one that counts
        // as drawn.
        if (record.Type() == RecordType::kButton && record.Has(kButtonTextOffset, 1))
            result.buttons.push_back(ButtonAt(record));
        // The title is needed ahead of painting because RenderScreenSvg hands it to the generator
        // before the painter starts.
        if (record.Type() == RecordType::kDisplayLibrary &&
            record.Has(kDisplayLibraryParameterOffset, 1))
            result.title = std::string(record.StringAt(kDisplayLibraryParameterOffset));
    }
    // With the bar off the height is 0, which keeps PaintScreen from drawing one; the buttons are
    // still listed in the result, without areas.
    result.barHeight = options.buttonBar
                           ? LayOutButtons(result.buttons, options.width, &result.buttonsNotShown)
                           : 0;
}

}  // namespace

RenderResult RenderScreen(std::string_view screen, const RenderOptions& options) {
    RenderResult result;
    // Has to run first, since the image's size depends on the bar's height.
    ReadButtons(screen, options, result);
    const int scale = std::max(options.scale, 1);
    // A 640 by 480 screen with a bar of 30 units at scale 2 becomes 1280 by 1020 pixels. A scale
    // below 1 counts as 1.
    result.image = QImage(options.width * scale, (options.height + result.barHeight) * scale,
                          QImage::Format_RGB32);
    result.image.fill(PaletteColour(0));
    QPainter painter(&result.image);
    // From here on the painter takes host units. The button areas in the result stay in those
    // units too, measured from the top of the bar, and are not multiplied by the scale.
    painter.scale(scale, scale);
    PaintScreen(painter, screen, options, result);
    // The painter must let go of the image before the result is handed to the caller.
    painter.end();
    return result;
}

// Shares the reading and painting with RenderScreen but ignores options.scale: the view box is in
// host units and the viewer does the scaling. The patterns are put in as text afterwards.
SvgResult RenderScreenSvg(std::string_view screen, const RenderOptions& options) {
    SvgResult svg;
    RenderResult& result = svg.result;
    ReadButtons(screen, options, result);
    const int height = options.height + result.barHeight;
    QBuffer buffer(&svg.document);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    // Size, view box and title are set before the painter is made, because the generator does not
    // take them once painting has begun.
    generator.setSize(QSize(options.width, height));
    generator.setViewBox(QRect(0, 0, options.width, height));
    generator.setResolution(96);
    generator.setTitle(Latin1(result.title));
    generator.setDescription(QStringLiteral("Kiv screen"));
    SvgPatterns patterns;
    // Points at a local variable, so it must be cleared again before this function returns; it is
    // set before painting so that PaintBrush collects the tiles.
    svgPatterns = &patterns;
    QPainter painter(&generator);
    PaintScreen(painter, screen, options, result);
    // The generator writes out its document when painting ends, so the text replacements below
    // have to come after this call.
    painter.end();
    svgPatterns = nullptr;
    PutSvgPatterns(svg.document, patterns);
    // Edges fall on whole pixels, as on the PNG; text keeps its smoothing.
    svg.document.replace("<svg ", "<svg shape-rendering=\"crispEdges\" ");
    return svg;
}

// Gives, for example, "12 records drawn, 2 skipped (type 7 x2)". The buttons without a place and
// the cut record are mentioned only when there are any.
std::string Summary(const RenderResult& result) {
    std::string text = std::to_string(result.drawn) + " records drawn, " +
                       std::to_string(result.skipped) + " skipped";
    if (!result.skippedTypes.empty()) {
        text += " (";
        bool first = true;
        for (const auto& [type, count] : result.skippedTypes) {
            if (!first) text += ", ";
            first = false;
            text += "type " + std::to_string(type) + " x" + std::to_string(count);
        }
        text += ")";
    }
    if (result.buttonsNotShown > 0) {
        text += ", " + std::to_string(result.buttonsNotShown) + " buttons beyond the bar";
    }
    if (result.truncated) text += ", the last record is cut short";
    return text;
}

}  // namespace kivrender
