// Line and bar graphs with their axes, grid, ticks and labels, and the pie
// slice of the caller's transfer ratio.
//
// A graph replaces the text record that holds its macro: the record's
// rectangle is the plot area (value axis on its left edge, category axis on its
// bottom edge), and its font bytes and colour are reused for the labels.
#pragma once

#include <cstdint>
#include <span>

#include "screengen/graph_records.h"
#include "screengen/graph_scale.h"
#include "screengen/ratio.h"

// The graph attributes of the screen being generated, set by the attribute
// macros of the template; the defaults are those of a fresh screen.
struct GraphStyle {
    uint8_t lineColour = 15;  // LCOL=: data lines and bar outlines
    uint8_t lineWidth = 1;    // LWIDTH=
    uint8_t fillPattern = 0;  // FILLPAT=: bars and the pie slice
    uint8_t fgColour = 1;     // FGCOL=
    uint8_t bgColour = 0;     // BGCOL=
    uint8_t barWidth = 80;    // BARWIDTH=: percent of a slot
    uint8_t shadowDepth = 0;  // SHDEPTH=: 0 means no shadow
    uint8_t shadowLineColour = 0;
    uint8_t shadowLineWidth = 1;
    uint8_t shadowFillPattern = 0;
    uint8_t shadowFgColour = 0;
    uint8_t shadowBgColour = 0;
    uint8_t axisColour = 15;
    uint8_t axisWidth = 1;
    uint8_t gridColour = 15;
    uint8_t gridWidth = 1;
    bool axisOn = true;      // AXIS=: axes, ticks and labels
    bool vGridOn = false;    // VGRID=
    bool hGridOn = false;    // HGRID=
    bool axisGridOn = true;  // AXISGRID=: master switch of axes, grid, ticks and labels
    bool dataOn = true;      // DATA=: the lines or bars
    // The shape captured after DEFINEBAR (the driver's 260-byte copy), or null.
    const uint8_t* savedShape = nullptr;
};

// One graph to be drawn: where its records go, its look, its plot area, its
// category labels (one per slot) and whether values are tenths of a percent.
struct GraphTarget {
    RecordSink& out;
    const GraphStyle& style;
    TextBox box;
    std::span<const char* const> labels;
    bool percent = false;
};

// The axes, grid, ticks and labels for `maximum` (called first by both graphs).
void DrawAxes(const GraphTarget& graph, int32_t maximum);

struct LineSeries {
    // Point i of the line is points[i]. A line that starts at point 0 draws
    // points 0 to count - 1; any other line uses points 1 to count, so points[0]
    // is not drawn.
    std::span<const int16_t> points;
    int count = 0;
    bool startsAtPointZero = false;
    // 1 to 12: the line ends at that point (the current month); 0: at point count.
    int upToMonth = 0;
};

// A line graph after its axes. Writes nothing when a slot or the label line
// height would be 0.
void DrawLineGraph(const GraphTarget& graph, const LineSeries& series, int32_t maximum);

struct BarSeries {
    std::span<const int16_t> values;  // bar i + 1 shows values[i]
    int count = 0;
    int upToMonth = 0;  // 1 to 12: bars up to that month; 0: all count bars
};

// A bar graph after its axes. Writes nothing when a slot or the label line
// height would be 0.
void DrawBarGraph(const GraphTarget& graph, const BarSeries& series, int32_t maximum);

// The pie slice of the caller's upload (or download) share of the bytes moved,
// in the plot area. Nothing moved counts as 100 up and 100 down; a share of 0
// writes nothing.
void DrawRatioSlice(RecordSink& out, const GraphStyle& style, const TextBox& box,
                    int32_t uploadBytes, int32_t downloadBytes, RatioShare share);
