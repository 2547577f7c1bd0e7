#include <gtest/gtest.h>

#include "screengen/graph_scale.h"

namespace {

struct ScaleCase {
    int32_t maximum;
    uint16_t height;
    int32_t step;
    int32_t divisions;
    int32_t divisionHeight;
};

class GraphScaleTable : public testing::TestWithParam<ScaleCase> {};

TEST_P(GraphScaleTable, StepDivisionsAndHeights) {
    const ScaleCase& c = GetParam();
    const GraphScale scale = MakeScale(c.maximum, c.height);
    EXPECT_EQ(scale.step, c.step);
    EXPECT_EQ(scale.divisions, c.divisions);
    EXPECT_EQ(scale.divisionHeight, c.divisionHeight);
    EXPECT_EQ(scale.usableHeight, c.divisions * c.divisionHeight);
    EXPECT_EQ(scale.span, c.divisions * c.step);
}

INSTANTIATE_TEST_SUITE_P(
    StepTable, GraphScaleTable,
    testing::Values(ScaleCase{0, 100, 1, 1, 100},   // 0 is drawn as 1
                    ScaleCase{-5, 100, 1, 1, 100},  // so is a negative maximum
                    ScaleCase{7, 100, 1, 7, 14},
                    ScaleCase{10, 100, 1, 10, 10},  // last row of step 1
                    ScaleCase{11, 100, 10, 2, 50}, ScaleCase{100, 100, 10, 10, 10},
                    ScaleCase{101, 100, 50, 3, 33},  // top label 150
                    ScaleCase{500, 100, 50, 10, 10}, ScaleCase{501, 100, 100, 6, 16},
                    ScaleCase{1000, 200, 100, 10, 20},  // per mille: one hour has every call
                    ScaleCase{5000, 100, 100, 50, 2}, ScaleCase{5001, 100, 500, 11, 9},
                    ScaleCase{10000, 100, 500, 20, 5}, ScaleCase{20000, 200, 1000, 20, 10},
                    ScaleCase{50000, 100, 1000, 50, 2},
                    ScaleCase{50001, 100, 50, 1001, 0},  // the step table's finer last row
                    ScaleCase{3, 2, 1, 3, 0}));          // a flat plot area

TEST(GraphScale, ValueYIsTruncatedTowardTheBottom) {
    const GraphScale scale = MakeScale(7, 100);  // D = 7, H = 14, U = 98
    EXPECT_EQ(ValueY(scale, 300, 0), 300);
    EXPECT_EQ(ValueY(scale, 300, 7), 300 - 98);
    EXPECT_EQ(ValueY(scale, 300, 1), 300 - 14);
    EXPECT_EQ(ValueY(scale, 300, 3), 300 - 42);
    EXPECT_EQ(ValueY(scale, 300, -1), 300 + 14);  // below the axis
    // 29 of 100 over 100 units: exactly 29 up (a binary fraction would give 28).
    EXPECT_EQ(ValueY(MakeScale(100, 100), 100, 29), 100 - 29);
}

TEST(GraphScale, SpanAbove32767StaysOnTheScale) {
    // 32500 with step 1000: D = 33 and D * S = 33000, which does not fit 16
    // signed bits. The value must still lie above the axis, near the top.
    const GraphScale scale = MakeScale(32500, 330);
    EXPECT_EQ(scale.span, 33000);
    EXPECT_EQ(scale.usableHeight, 330);
    EXPECT_EQ(ValueY(scale, 400, 32500), 400 - 325);
    EXPECT_EQ(ValueY(scale, 400, 16500), 400 - 165);
}

TEST(GraphScale, CategoryCentres) {
    EXPECT_EQ(SlotWidth(240, 12), 20);
    EXPECT_EQ(SlotWidth(23, 24), 0);
    EXPECT_EQ(SlotWidth(100, 0), 0);
    EXPECT_EQ(SlotWidth(static_cast<uint16_t>(-10), 1), 65526);  // width is unsigned
    // x(k) = left + k * W - W / 2 + 2
    EXPECT_EQ(CategoryX(10, 20, 1), 10 + 20 - 10 + 2);
    EXPECT_EQ(CategoryX(10, 25, 2), 10 + 50 - 12 + 2);
    EXPECT_EQ(CategoryX(10, 25, 0), 10 - 12 + 2);
}

}  // namespace
