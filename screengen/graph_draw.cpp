#include "screengen/graph_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t kTickHalf = 2;          // ticks reach 2 units to either side of an axis
constexpr int32_t kCategoryLabelGap = 5;  // category labels start 5 units below the axis
constexpr int32_t kValueLabelGap = 10;    // value labels end 10 units left of the axis
constexpr double kPi = 3.14159265358979323846;

void DrawValueLabel(const GraphTarget& graph, int32_t y, int32_t value) {
    char text[16];
    // Percent graphs hold tenths of a percent.
    if (graph.percent) {
        std::snprintf(text, sizeof text, "%ld%%", static_cast<long>(value / 10));
    } else {
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    }
    const int32_t labelY = y - graph.box.LineHeight() / 2;
    WriteAxisLabel(graph.out, graph.box, LabelAlign::Right, graph.box.left - kValueLabelGap, labelY,
                   text);
}

// The rule for degenerate plot areas: a graph whose slots would be 0
// units wide, or whose labels would be 0 units high, is not drawn at all.
bool CanDraw(const GraphTarget& graph, uint16_t slotWidth) {
    return slotWidth != 0 && graph.box.LineHeight() != 0;
}

}  // namespace

void DrawAxes(const GraphTarget& graph, int32_t maximum) {
    const GraphStyle& style = graph.style;
    if (!style.axisGridOn) return;
    const TextBox& box = graph.box;
    const auto slots = static_cast<int32_t>(graph.labels.size());
    const uint16_t slotWidth = SlotWidth(box.Width(), slots);
    const GraphScale scale = MakeScale(maximum, box.Height());

    if (style.vGridOn) {
        for (int32_t k = 1; k <= slots; ++k) {
            const int32_t x = CategoryX(box.left, slotWidth, k);
            WriteLine(graph.out, style.gridColour, style.gridWidth, x, box.top, x, box.bottom - 1);
        }
    }
    if (style.hGridOn) {
        for (int32_t j = 1; j <= scale.divisions; ++j) {
            const int32_t y = box.bottom - j * scale.divisionHeight;
            WriteLine(graph.out, style.gridColour, style.gridWidth, box.left + 1, y, box.right, y);
        }
    }
    if (!style.axisOn) return;

    WriteLine(graph.out, style.axisColour, style.axisWidth, box.left, box.top, box.left,
              box.bottom);
    WriteLine(graph.out, style.axisColour, style.axisWidth, box.left, box.bottom, box.right,
              box.bottom);
    for (int32_t k = 1; k <= slots; ++k) {
        const int32_t x = CategoryX(box.left, slotWidth, k);
        WriteLine(graph.out, style.axisColour, style.axisWidth, x, box.bottom - kTickHalf, x,
                  box.bottom + kTickHalf);
        WriteAxisLabel(graph.out, box, LabelAlign::Centre, x, box.bottom + kCategoryLabelGap,
                       graph.labels[k - 1]);
    }
    for (int32_t j = 1; j <= scale.divisions; ++j) {
        const int32_t y = box.bottom - j * scale.divisionHeight;
        WriteLine(graph.out, style.axisColour, style.axisWidth, box.left - kTickHalf, y,
                  box.left + kTickHalf, y);
        DrawValueLabel(graph, y, j * scale.step);
    }
}

void DrawLineGraph(const GraphTarget& graph, const LineSeries& series, int32_t maximum) {
    const TextBox& box = graph.box;
    const GraphStyle& style = graph.style;
    const int32_t slots = series.startsAtPointZero ? series.count - 1 : series.count;
    const uint16_t slotWidth = SlotWidth(box.Width(), slots);
    if (!CanDraw(graph, slotWidth)) return;

    DrawAxes(graph, maximum);
    if (!style.dataOn) return;

    const GraphScale scale = MakeScale(maximum, box.Height());
    auto pointX = [&](int32_t i) {
        int32_t x = CategoryX(box.left, slotWidth, i);
        // Point 0 lies half a slot left of the first slot's centre: keep it on the axis.
        if (series.startsAtPointZero && x < box.left) x = box.left;
        return x;
    };
    auto pointY = [&](int32_t i) { return ValueY(scale, box.bottom, series.points[i]); };

    const int32_t first = series.startsAtPointZero ? 0 : 1;
    int32_t last = series.upToMonth != 0 ? series.upToMonth : series.count;
    last = std::min<int32_t>(last, static_cast<int32_t>(series.points.size()) - 1);
    const int32_t depth = style.shadowDepth;
    for (int32_t i = first; i < last; ++i) {
        const int32_t x1 = pointX(i), y1 = pointY(i);
        const int32_t x2 = pointX(i + 1), y2 = pointY(i + 1);
        if (depth != 0) {
            const int32_t bottom = box.bottom;
            WriteLine(graph.out, style.shadowLineColour, style.shadowLineWidth, x1 + depth,
                      std::min(y1 + depth, bottom), x2 + depth, std::min(y2 + depth, bottom));
        }
        WriteLine(graph.out, style.lineColour, style.lineWidth, x1, y1, x2, y2);
    }
}

void DrawBarGraph(const GraphTarget& graph, const BarSeries& series, int32_t maximum) {
    const TextBox& box = graph.box;
    const GraphStyle& style = graph.style;
    const uint16_t slotWidth = SlotWidth(box.Width(), series.count);
    if (!CanDraw(graph, slotWidth)) return;

    DrawAxes(graph, maximum);
    if (!style.dataOn) return;

    const GraphScale scale = MakeScale(maximum, box.Height());
    // Half the bar: half the slot scaled by the bar width in percent, truncated.
    const int32_t half = (slotWidth / 2) * static_cast<int32_t>(style.barWidth) / 100;
    const BoxLook barLook = {style.lineColour, style.lineWidth, style.fillPattern,
                             style.fgColour, style.bgColour};
    const BoxLook shadowLook = {style.shadowLineColour, style.shadowLineWidth,
                                style.shadowFillPattern, style.shadowFgColour,
                                style.shadowBgColour};
    const int32_t depth = style.shadowDepth;

    int32_t last = series.upToMonth != 0 ? series.upToMonth : series.count;
    last = std::min<int32_t>(last, static_cast<int32_t>(series.values.size()));
    for (int32_t i = 0; i < last; ++i) {
        const int32_t x1 = CategoryX(box.left, slotWidth, i + 1) - half;
        const int32_t x2 = x1 + 2 * half;
        const int32_t y1 = ValueY(scale, box.bottom, series.values[i]);
        const int32_t y2 = box.bottom;
        if (y1 >= y2) continue;  // 0 or below: no bar
        if (depth != 0) WriteBox(graph.out, shadowLook, x1 + depth, y1 + depth, x2 + depth, y2);
        if (style.savedShape != nullptr) {
            WriteShapeBar(graph.out, style.savedShape, x1, y1, x2, y2);
        } else {
            WriteBox(graph.out, barLook, x1, y1, x2, y2);
        }
    }
}

void DrawRatioSlice(RecordSink& out, const GraphStyle& style, const TextBox& box,
                    int32_t uploadBytes, int32_t downloadBytes, RatioShare share) {
    double up = uploadBytes;
    double down = downloadBytes;
    if (up + down == 0) up = down = 100;
    const double part = share == RatioShare::Upload ? up : down;
    // The angle is held in single precision, as the share always was.
    const auto angle = static_cast<float>(part / (up + down) * 360.0);
    if (angle == 0.0f) return;

    const int32_t cx = box.right - (box.right - box.left) / 2;
    const int32_t cy = box.bottom - (box.bottom - box.top) / 2;
    const double radians = angle * kPi / 180.0;
    // The end point only gives the direction of the second radius from the
    // centre: straight down is 0 degrees, turning toward the right.
    const auto endX = static_cast<int32_t>(std::trunc(cx + std::sin(radians) * cy));
    const auto endY = static_cast<int32_t>(std::trunc(cy + std::cos(radians) * cy));
    const BoxLook look = {box.colour, style.lineWidth, style.fillPattern, style.fgColour,
                          style.bgColour};
    WritePieSlice(out, look, box, cx, box.bottom, endX, endY);
}
