// Line and bar graphs with their axes, grid, ticks and labels, and the pie
// slice of the caller's transfer ratio.
//
// A graph replaces the text record that holds its macro: the record's
// rectangle is the plot area (value axis on its left edge, category axis on
// its bottom edge), and its font bytes and colour are reused for the labels.
// The look comes from the run's drawing settings as the template has set
// them so far.
#pragma once

#include <cstdint>
#include <span>

#include "macros/ratio.h"
#include "screenfile/writer.h"

struct ScreenRun;

// One graph to be drawn: the run (its drawing settings and captured shape), the
// text record holding the macro, where the records go, the category labels
// (one per slot) and whether values are tenths of a percent.
struct GraphTarget {
    const ScreenRun& run;
    const uint8_t* record;
    screenfile::RecordSink& output;
    std::span<const char* const> labels;
    bool percent = false;
};

// The axes, grid, ticks and labels for `maximum`; called first by both graphs.
void DrawAxes(const GraphTarget& graph, int32_t maximum);

struct LineSeries {
    // Point i of the line is points[i]. A line that starts at point 0 draws
    // points 0 to count - 1; any other line uses points 1 to count, so
    // points[0] is not drawn.
    std::span<const int16_t> points;
    int count = 0;
    bool startsAtPointZero = false;
    // 1 to 12: the line ends at that point (the current month); 0: at point count.
    int upToMonth = 0;
};

// A line graph after its axes. Writes nothing at all when a slot or the label
// line height would be 0.
void DrawLineGraph(const GraphTarget& graph, const LineSeries& series, int32_t maximum);

struct BarSeries {
    std::span<const int16_t> values;  // bar i + 1 shows values[i]
    int count = 0;
    int upToMonth = 0;  // 1 to 12: bars up to that month; 0: all count bars
};

// A bar graph after its axes, in the captured shape once one is defined.
// Writes nothing at all when a slot or the label line height would be 0.
void DrawBarGraph(const GraphTarget& graph, const BarSeries& series, int32_t maximum);

// The pie slice of the caller's upload (or download) share of the bytes moved,
// in the plot area of `record`. Nothing moved counts as 100 up and 100 down; a
// share of 0 writes nothing.
void DrawRatioSlice(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                    int32_t uploadBytes, int32_t downloadBytes, RatioShare share);
