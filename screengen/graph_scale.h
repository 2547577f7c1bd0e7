// The value scale and the category positions that every axis graph shares.
//
// The scale divides the plot area's height into D divisions of S each, with S
// chosen from a fixed step table by the largest value to be shown. Categories
// (months, hours, file entries) sit at the centres of equal slots along the
// bottom edge. All coordinates are screen units with y growing downward.
#pragma once

#include <cstdint>

// The value step S between two horizontal divisions for the largest value.
// A maximum below 1 counts as 1. Above 50000 the table falls back to 50, a
// finer step than any maximum from 501 up gets; boards never reach that with
// 16-bit counts.
int32_t ScaleStep(int32_t maximum);

struct GraphScale {
    int32_t maximum;         // the largest value, at least 1
    int32_t step;            // S
    int32_t divisions;       // D = M / S, one more when M is not a multiple of S
    int32_t divisionHeight;  // H = height / D
    int32_t usableHeight;    // U = D * H, the height the top division reaches
    int32_t span;            // D * S, the value at the top division
};

// The scale for `maximum` over a plot area `height` units high.
GraphScale MakeScale(int32_t maximum, uint16_t height);

// The y of `value`: bottom - trunc(value / span * U). The product D * S is
// formed in 32 bits, so maxima above 32000 with the step 1000 stay on the
// scale; the quotient is taken exactly, so a value of 29 on a scale of 100
// over 100 units lies 29 units up, not 28.
int32_t ValueY(const GraphScale& scale, int32_t bottom, int32_t value);

// Slot width W = width / slots (0 for no slots).
uint16_t SlotWidth(uint16_t width, int32_t slots);

// Centre of slot k (1-based) of width W: left + k * W - W / 2 + 2.
int32_t CategoryX(int32_t left, uint16_t slotWidth, int32_t k);
