// Graphs drawn as screen records in place of the template text record (the
// transfer ratio figures that share the ratio computation are in ratio.cpp).
//
// Growth graphs read "<bbs grow>" of the statistics file (and, cumulative,
// the user count of the user list file), usage graphs "<calls total>" or
// "<calls today>", file graphs a data file named in the token. A file or
// section that is missing draws nothing at all, not even the axes.
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "common/stats.h"
#include "macros/ratio.h"
#include "platform/clock.h"
#include "plugin/alchemw.h"
#include "screengen/graph_data.h"
#include "screengen/graph_draw.h"
#include "screengen/screen_run.h"
#include "screengen/tokens.h"

namespace {

constexpr int kMonthSlots = 12;

std::array<const char*, kMonthSlots> MonthLabels(const ScreenRun& run) {
    std::array<const char*, kMonthSlots> labels{};
    for (int i = 0; i < kMonthSlots; ++i) labels[i] = run.names.monthShort[i];
    return labels;
}

// The 13 growth values as points 0 to 12 (line, from last December) or months
// 1 to 12 (bars), both up to the current month.
void DrawGrowth(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                std::span<const int16_t> growth, int32_t maximum, GraphForm form) {
    const auto labels = MonthLabels(run);
    const GraphTarget target{run, record, output, labels, false};
    const int month = run.now.month;
    if (form == GraphForm::kLine) {
        DrawLineGraph(target, LineSeries{growth, kGrowthValueCount, true, month}, maximum);
    } else {
        DrawBarGraph(target, BarSeries{growth.subspan(1, kMonthSlots), kMonthSlots, month},
                     maximum);
    }
}

void DrawPlainGrowth(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                     GraphForm form) {
    int16_t growth[kGrowthValueCount];
    if (!ReadSectionValues(kTagBbsGrow, growth, kGrowthValueCount, kStatsFileName, &run.stats))
        return;
    DrawGrowth(run, record, output, growth, LargestValue(growth), form);
}

// Values as points 1 to N of a line or as bars 1 to N, one slot per label.
void DrawSeries(const GraphTarget& target, std::span<const int16_t> values, GraphForm form) {
    const int32_t maximum = LargestValue(values);
    const auto count = static_cast<int>(values.size());
    if (form == GraphForm::kLine) {
        // A line that does not start at point 0 takes its values in positions 1 to N.
        std::vector<int16_t> points(values.size() + 1, 0);
        std::copy(values.begin(), values.end(), points.begin() + 1);
        DrawLineGraph(target, LineSeries{points, count, false, 0}, maximum);
    } else {
        DrawBarGraph(target, BarSeries{values, count, 0}, maximum);
    }
}

}  // namespace

void DrawGrowthGraph(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                     const GraphSpec& graph) {
    if (graph.growth == Growth::kMonthly) {
        DrawPlainGrowth(run, record, output, graph.form);
        return;
    }
    const std::optional<int32_t> totalUsers = ReadTotalUsers(kUserListFileName, &run.stats);
    if (!totalUsers) return;
    int16_t growth[kGrowthValueCount];
    if (!ReadSectionValues(kTagBbsGrow, growth, kGrowthValueCount, kStatsFileName, &run.stats))
        return;
    MakeCumulative(growth, *totalUsers);
    DrawGrowth(run, record, output, growth, growth[kGrowthValueCount - 1], graph.form);
}

void DrawUsageGraph(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                    const GraphSpec& graph) {
    const bool today = graph.section == UsageSection::kCallsToday;
    const bool percent = graph.values == GraphValues::kPerMille;
    int16_t calls[kHourValueCount];
    if (!ReadSectionValues(today ? kTagCallsToday : kTagCallsTotal, calls, kHourValueCount,
                           kStatsFileName, &run.stats))
        return;
    if (percent) ToPerMille(calls);

    std::array<const char*, kHourValueCount> labels{};
    for (int i = 0; i < kHourValueCount; ++i) labels[i] = run.names.hourLabel[i];
    DrawSeries(GraphTarget{run, record, output, labels, percent}, calls, graph.form);
}

void DrawFileGraph(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                   const GraphSpec& graph, const char* fileName) {
    std::optional<FileGraphData> data = ReadGraphDataFile(fileName);
    if (!data || data->values.empty()) return;
    const bool percent = graph.values == GraphValues::kPerMille;
    if (percent) ToPerMille(data->values);

    std::vector<const char*> labels(data->labels.size());
    for (size_t i = 0; i < labels.size(); ++i) labels[i] = data->labels[i].c_str();
    DrawSeries(GraphTarget{run, record, output, labels, percent}, data->values, graph.form);
}

void DrawUserRatioGraph(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                        const GraphSpec& graph) {
    const uint32_t host = run.hostHandle;
    DrawRatioSlice(run, record, output, UserUploadBytes(host), UserDownloadBytes(host),
                   graph.share);
}
