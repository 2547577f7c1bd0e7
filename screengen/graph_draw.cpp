/*
 * Lays out a series of 16-bit values, or two byte totals, over the rectangle of a text record and
 * writes the result as drawing records. Both graph functions first work out the slot width and
 * give up before writing if the geometry is degenerate; otherwise they have the axes drawn and
 * then add the data, so data records follow the grid. DrawAxes and its callers build the scale
 * separately from the same maximum and height, and that keeps points and bars in line with the
 * ticks. Nothing is stored between calls: look and shape are read from the run.
 */
#include "screengen/graph_draw.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "screenfile/reader.h"
#include "screenfile/writer.h"
#include "screengen/graph_scale.h"
#include "screengen/screen_run.h"

using screenfile::kTextAttributeOffset;
using screenfile::kTextColourMask;
using screenfile::LabelAlign;
using screenfile::Point;
using screenfile::Rect;
using screenfile::TextLineHeight;
using screenfile::TextRecordRect;

namespace {

constexpr int32_t kTickHalf = 2;          // ticks reach 2 units to either side of an axis
constexpr int32_t kCategoryLabelGap = 5;  // category labels start 5 units below the axis
constexpr int32_t kValueLabelGap = 10;    // value labels end 10 units left of the axis
constexpr double kPi = 3.14159265358979323846;

// Coordinates are words in the records: they keep their low 16 bits.
Point At(int32_t x, int32_t y) { return {static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

Rect Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
            static_cast<int16_t>(y2)};
}

// The difference is kept modulo 65536, so edges at -20000 and 20000 give 40000, which a signed
// word could not hold.
uint16_t Width(const Rect& r) { return static_cast<uint16_t>(r.right - r.left); }
uint16_t Height(const Rect& r) { return static_cast<uint16_t>(r.bottom - r.top); }

void Line(const GraphTarget& graph, uint8_t colour, uint8_t width, int32_t x1, int32_t y1,
          int32_t x2, int32_t y2) {
    WriteLineRecord(graph.output, colour, width, At(x1, y1), At(x2, y2));
}

void ValueLabel(const GraphTarget& graph, const Rect& area, int32_t y, int32_t value) {
    // A 32-bit value needs at most 11 characters; to_chars is given 14 of the 16, which leaves
    // room for the percent sign and the terminator.
    char text[16];
    // Percent graphs hold tenths of a percent. Every graph writes a label per
    // division: the digits are written straight, without a format.
    char* end = std::to_chars(text, text + sizeof text - 2, graph.percent ? value / 10 : value).ptr;
    if (graph.percent) *end++ = '%';
    *end = '\0';
    // Raises the label by half a line so that its middle sits on the tick: with a line height of
    // 12, a tick at y 100 gets a label starting at 94.
    const int32_t labelY = y - TextLineHeight(graph.record) / 2;
    WriteAxisLabelRecord(graph.output, graph.record, LabelAlign::kRightAligned,
                         At(area.left - kValueLabelGap, labelY), text);
}

// A graph whose slots would be 0 units wide, or whose labels would be 0 units
// high, has no sensible geometry and is not drawn at all.
bool CanDraw(const GraphTarget& graph, uint16_t slotWidth) {
    return slotWidth != 0 && TextLineHeight(graph.record) != 0;
}

}  // namespace

// Takes one slot per label, so the label count must equal the slot count the calling graph uses,
// or ticks and data drift apart. The grid is written before the axes, so the axes come on top.
void DrawAxes(const GraphTarget& graph, int32_t maximum) {
    const DrawingSettings& settings = graph.run.drawing;
    // This switch rules the whole function: when it is off, the grid, axis and label settings
    // below have no effect.
    if (!settings.axisGridOn) return;
    const Rect area = TextRecordRect(graph.record);
    const auto slots = static_cast<int32_t>(graph.labels.size());
    const uint16_t slotWidth = SlotWidth(Width(area), slots);
    const GraphScale scale = MakeScale(maximum, Height(area));

    if (settings.vGridOn) {
        for (int32_t k = 1; k <= slots; ++k) {
            const int32_t x = CategoryX(area.left, slotWidth, k);
            // Grid lines run through the slot centres, where ticks and data points sit, and end
            // one unit above the category axis. The horizontal ones likewise start one unit right
            // of the value axis.
            Line(graph, settings.gridColour, settings.gridWidth, x, area.top, x, area.bottom - 1);
        }
    }
    if (settings.hGridOn) {
        for (int32_t j = 1; j <= scale.divisions; ++j) {
            // For a maximum of 230 and a height of 200 there are 5 divisions of 40 units, so the
            // lines lie 40, 80, 120, 160 and 200 units above the bottom.
            const int32_t y = area.bottom - j * scale.divisionHeight;
            Line(graph, settings.gridColour, settings.gridWidth, area.left + 1, y, area.right, y);
        }
    }
    // Without the axis the ticks and both sets of labels go too, while a grid already written
    // stays.
    if (!settings.axisOn) return;

    Line(graph, settings.axisColour, settings.axisWidth, area.left, area.top, area.left,
         area.bottom);
    Line(graph, settings.axisColour, settings.axisWidth, area.left, area.bottom, area.right,
         area.bottom);
    for (int32_t k = 1; k <= slots; ++k) {
        const int32_t x = CategoryX(area.left, slotWidth, k);
        Line(graph, settings.axisColour, settings.axisWidth, x, area.bottom - kTickHalf, x,
             area.bottom + kTickHalf);
        WriteAxisLabelRecord(graph.output, graph.record, LabelAlign::kCentred,
                             At(x, area.bottom + kCategoryLabelGap), graph.labels[k - 1]);
    }
    for (int32_t j = 1; j <= scale.divisions; ++j) {
        const int32_t y = area.bottom - j * scale.divisionHeight;
        Line(graph, settings.axisColour, settings.axisWidth, area.left - kTickHalf, y,
             area.left + kTickHalf, y);
        ValueLabel(graph, area, y, j * scale.step);
    }
}

void DrawLineGraph(const GraphTarget& graph, const LineSeries& series, int32_t maximum) {
    const DrawingSettings& settings = graph.run.drawing;
    const Rect area = TextRecordRect(graph.record);
    // Starting on the axis uses up one point without a slot: 13 growth values span 12 slots,
    // matching 12 month labels.
    const int32_t slots = series.startsAtPointZero ? series.count - 1 : series.count;
    const uint16_t slotWidth = SlotWidth(Width(area), slots);
    // Must come before DrawAxes, since a graph that cannot be drawn may not leave its axes behind.
    if (!CanDraw(graph, slotWidth)) return;

    DrawAxes(graph, maximum);
    if (!settings.dataOn) return;

    const GraphScale scale = MakeScale(maximum, Height(area));
    auto pointX = [&](int32_t i) {
        // With left at 100 and 40-unit slots, point 0 comes out at 100 - 20 + 2 = 82 and is moved
        // to 100.
        int32_t x = CategoryX(area.left, slotWidth, i);
        // Point 0 lies half a slot left of the first slot's centre: keep it on the axis.
        if (series.startsAtPointZero && x < area.left) x = area.left;
        return x;
    };
    auto pointY = [&](int32_t i) { return ValueY(scale, area.bottom, series.points[i]); };

    const int32_t first = series.startsAtPointZero ? 0 : 1;
    int32_t last = series.upToMonth != 0 ? series.upToMonth : series.count;
    // Keeps i + 1 inside the points. For 13 points from point 0 and no month, 13 becomes 12; for
    // month 5 the line ends at points[5]. The size is made signed before subtracting, so an empty
    // span gives -1 and the loop does not run.
    last = std::min<int32_t>(last, static_cast<int32_t>(series.points.size()) - 1);
    const int32_t depth = settings.shadowDepth;
    const int32_t bottom = area.bottom;
    // Each pass joins point i to the next one, so a series with a single point shows axes but no
    // line.
    for (int32_t i = first; i < last; ++i) {
        const int32_t x1 = pointX(i), y1 = pointY(i);
        const int32_t x2 = pointX(i + 1), y2 = pointY(i + 1);
        // The shadow goes out before its own segment so that the segment covers it. Its y is
        // capped at the bottom edge, which keeps it from hanging below the category axis.
        if (depth != 0) {
            Line(graph, settings.shadowLineColour, settings.shadowLineWidth, x1 + depth,
                 std::min(y1 + depth, bottom), x2 + depth, std::min(y2 + depth, bottom));
        }
        Line(graph, settings.lineColour, settings.lineWidth, x1, y1, x2, y2);
    }
}

void DrawBarGraph(const GraphTarget& graph, const BarSeries& series, int32_t maximum) {
    const DrawingSettings& settings = graph.run.drawing;
    const Rect area = TextRecordRect(graph.record);
    const uint16_t slotWidth = SlotWidth(Width(area), series.count);
    if (!CanDraw(graph, slotWidth)) return;

    DrawAxes(graph, maximum);
    if (!settings.dataOn) return;

    const GraphScale scale = MakeScale(maximum, Height(area));
    // Half the bar: half the slot scaled by the bar width in percent, truncated.
    const int32_t half = (slotWidth / 2) * static_cast<int32_t>(settings.barWidth) / 100;
    const int32_t depth = settings.shadowDepth;
    // Both conditions are needed because the pointer is dereferenced for each bar; otherwise bars
    // are plain boxes.
    const bool shaped = graph.run.shapeDefined && graph.run.savedShape != nullptr;

    int32_t last = series.upToMonth != 0 ? series.upToMonth : series.count;
    // A month beyond the supplied values is cut back, so values[i] stays in range.
    last = std::min<int32_t>(last, static_cast<int32_t>(series.values.size()));
    for (int32_t i = 0; i < last; ++i) {
        // Centres the bar on its slot: 40-unit slots and a barWidth of 80 give a half of 20 * 80 /
        // 100 = 16, so a bar 32 units wide.
        const int32_t x1 = CategoryX(area.left, slotWidth, i + 1) - half;
        const int32_t x2 = x1 + 2 * half;
        // Small positive values can truncate to no height and are skipped below as well: 2 on a
        // span of 500 over 200 units rises 400 / 500 = 0.
        const int32_t y1 = ValueY(scale, area.bottom, series.values[i]);
        const int32_t y2 = area.bottom;
        if (y1 >= y2) continue;  // 0 or below: no bar
        // The shadow is always the plain box, even under a captured shape.
        if (depth != 0) {
            WriteBoxRecord(graph.output, settings.shadowLineColour, settings.shadowLineWidth,
                           settings.shadowFillPattern, settings.shadowFgColour,
                           settings.shadowBgColour, Box(x1 + depth, y1 + depth, x2 + depth, y2));
        }
        if (shaped) {
            WriteShapeRecord(graph.output, graph.run.savedShape->data(), Box(x1, y1, x2, y2));
        } else {
            WriteBoxRecord(graph.output, settings.lineColour, settings.lineWidth,
                           settings.fillPattern, settings.fgColour, settings.bgColour,
                           Box(x1, y1, x2, y2));
        }
    }
}

void DrawRatioSlice(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                    int32_t uploadBytes, int32_t downloadBytes, RatioShare share) {
    // Adding as doubles avoids the overflow that two large 32-bit totals could cause.
    double up = uploadBytes;
    double down = downloadBytes;
    if (up + down == 0) up = down = 100;
    const double part = share == RatioShare::Upload ? up : down;
    // The angle is held in single precision.
    const auto angle = static_cast<float>(part / (up + down) * 360.0);
    // With 300 up and 100 down, the upload share is 270 degrees and the download share 90.
    if (angle == 0.0f) return;

    const Rect area = TextRecordRect(record);
    // Halving the size and subtracting from the far edge rounds an odd extent toward right and
    // bottom: edges 0 and 5 give 3.
    const int32_t cx = area.right - (area.right - area.left) / 2;
    const int32_t cy = area.bottom - (area.bottom - area.top) / 2;
    const double radians = angle * kPi / 180.0;
    // The end point only gives the direction of the second radius from the
    // centre: straight down is 0 degrees, turning toward the right.
    const auto endX = static_cast<int32_t>(std::trunc(cx + std::sin(radians) * cy));
    // cy serves merely as a convenient length for the radius. With the centre at (100, 100), 90
    // degrees gives (200, 100), directly to the right.
    const auto endY = static_cast<int32_t>(std::trunc(cy + std::cos(radians) * cy));
    // The outline takes the text record's own colour, unlike the graphs, which use the line colour
    // of the settings.
    const uint8_t outline = record[kTextAttributeOffset] & kTextColourMask;
    WritePieSliceRecord(output, outline, run.drawing.lineWidth, run.drawing.fillPattern,
                        run.drawing.fgColour, run.drawing.bgColour, area, At(cx, area.bottom),
                        At(endX, endY));
}
