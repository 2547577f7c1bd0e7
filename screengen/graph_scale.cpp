/*
 * Converts values to heights and slot numbers to x positions in pure integer arithmetic.
 * MakeScale's result feeds ValueY, and SlotWidth's result feeds CategoryX; with no stored state,
 * equal inputs give equal positions.
 */
#include "screengen/graph_scale.h"

namespace {

struct StepRow {
    int32_t upTo;  // the row applies to maxima up to this value
    int32_t step;
};

// First matching row from the top.
constexpr StepRow kStepTable[] = {
    {10, 1}, {100, 10}, {500, 50}, {5000, 100}, {10000, 500}, {50000, 1000},
};
constexpr int32_t kStepAbove50000 = 50;

// A floor of 1 keeps the number of divisions at 1 or more, even for empty or negative data.
int32_t AtLeastOne(int32_t maximum) { return maximum < 1 ? 1 : maximum; }

}  // namespace

int32_t ScaleStep(int32_t maximum) {
    maximum = AtLeastOne(maximum);
    // The rows must stay in ascending order, as the first match wins.
    for (const StepRow& row : kStepTable) {
        if (maximum <= row.upTo) return row.step;
    }
    return kStepAbove50000;
}

GraphScale MakeScale(int32_t maximum, uint16_t height) {
    GraphScale scale{};
    scale.maximum = AtLeastOne(maximum);
    scale.step = ScaleStep(scale.maximum);
    scale.divisions = scale.maximum / scale.step + (scale.maximum % scale.step != 0 ? 1 : 0);
    // The remainder stays unused at the top: 5 divisions in 203 units are 40 each, reaching 200.
    scale.divisionHeight = scale.divisions == 0 ? height : height / scale.divisions;
    scale.usableHeight = scale.divisions * scale.divisionHeight;
    scale.span = scale.divisions * scale.step;
    return scale;
}

int32_t ValueY(const GraphScale& scale, int32_t bottom, int32_t value) {
    if (scale.span == 0) return bottom;
    // 64 bits: value * U stays exact for any 16-bit value and any height.
    const int64_t rise = static_cast<int64_t>(value) * scale.usableHeight / scale.span;
    return bottom - static_cast<int32_t>(rise);
}

uint16_t SlotWidth(uint16_t width, int32_t slots) {
    if (slots <= 0) return 0;
    return static_cast<uint16_t>(width / static_cast<uint32_t>(slots));
}

int32_t CategoryX(int32_t left, uint16_t slotWidth, int32_t k) {
    // With left 100 and width 40, slot 1 is centred at 122 and slot 2 at 162.
    return left + k * slotWidth - slotWidth / 2 + 2;
}
