#include "screengen/graph_data.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "common/stats.h"
#include "platform/path.h"

namespace {

constexpr int kMonthSlots = 12;
constexpr std::size_t kValueTextSize = 256;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads one line of a graph data file: the text before its first '=' into
// `label` (cut to kMaxFileGraphLabel characters) and the rest into `value`
// (cut likewise). False at the end of the file or for a line without '='.
bool ReadEntryLine(std::FILE* file, std::string& label, std::string& value) {
    label.clear();
    value.clear();
    int c = std::getc(file);
    if (c == EOF) return false;
    bool sawEquals = false;
    for (; c != EOF && c != '\n'; c = std::getc(file)) {
        if (!sawEquals && c == '=') {
            sawEquals = true;
        } else if (!sawEquals) {
            if (label.size() < kMaxFileGraphLabel) label.push_back(static_cast<char>(c));
        } else if (value.size() + 1 < kValueTextSize) {
            value.push_back(static_cast<char>(c));
        }
    }
    return sawEquals;
}

GraphTarget TargetOf(const GraphContext& context, std::span<const char* const> labels,
                     bool percent) {
    return GraphTarget{context.out, context.style, ReadTextBox(context.record), labels, percent};
}

// Draws values as points 1 to N (line) or bars 1 to N, one slot per label.
void DrawSeries(const GraphContext& context, std::span<const char* const> labels,
                const std::vector<int16_t>& values, GraphForm form, bool percent) {
    const GraphTarget target = TargetOf(context, labels, percent);
    const int32_t maximum = LargestValue(values);
    const auto count = static_cast<int>(values.size());
    if (form == GraphForm::Line) {
        // A line that does not start at point 0 takes its values in positions 1 to N.
        std::vector<int16_t> points(values.size() + 1, 0);
        std::copy(values.begin(), values.end(), points.begin() + 1);
        DrawLineGraph(target, LineSeries{points, count, false, 0}, maximum);
    } else {
        DrawBarGraph(target, BarSeries{values, count, 0}, maximum);
    }
}

}  // namespace

int32_t LargestValue(const std::vector<int16_t>& values) {
    int32_t largest = -1;
    for (const int16_t v : values) {
        if (v > largest) largest = v;
    }
    return largest;
}

void ToPerMille(std::vector<int16_t>& values) {
    int16_t sum = 0;
    for (const int16_t v : values) sum = static_cast<int16_t>(sum + v);
    uint32_t total = static_cast<uint16_t>(sum);
    if (total == 0) total = 1;
    // Exact: trunc(v * 1000 / total) is the truncated quotient without the
    // rounding of a binary fraction (29 of 100 is 290, not 289).
    for (int16_t& v : values) {
        v = static_cast<int16_t>(static_cast<int64_t>(v) * 1000 / static_cast<int64_t>(total));
    }
}

void MakeCumulative(std::vector<int16_t>& growth, int32_t totalUsers) {
    if (growth.empty()) return;
    int16_t sum = 0;
    for (const int16_t g : growth) sum = static_cast<int16_t>(sum + g);
    growth[0] = static_cast<int16_t>(growth[0] + static_cast<int16_t>(totalUsers) - sum);
    for (std::size_t i = 1; i < growth.size(); ++i) {
        growth[i] = static_cast<int16_t>(growth[i] + growth[i - 1]);
    }
}

std::optional<FileGraphData> ReadGraphDataFile(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') return std::nullopt;
    const std::filesystem::path path = win::TranslatePath(fileName);
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;

    FileGraphData data;
    std::string label;
    std::string value;
    while (static_cast<int>(data.values.size()) < kMaxFileGraphEntries &&
           ReadEntryLine(file.get(), label, value)) {
        // A carriage return before the line feed belongs to no value.
        if (!value.empty() && value.back() == '\r') value.pop_back();
        data.labels.push_back(label);
        data.values.push_back(Low16(ParseNumber(value.c_str())));
    }
    return data;
}

void DrawGrowthGraph(const GraphContext& context, GrowthKind kind, GraphForm form) {
    std::optional<int32_t> totalUsers;
    if (kind == GrowthKind::Cumulative) {
        totalUsers = ReadTotalUsers(kUserListFileName);
        if (!totalUsers) return;
    }
    std::vector<int16_t> growth(kGrowthValueCount, 0);
    if (!ReadSectionValues(kTagBbsGrow, growth.data(), kGrowthValueCount)) return;

    int32_t maximum = 0;
    if (kind == GrowthKind::Cumulative) {
        MakeCumulative(growth, *totalUsers);
        maximum = growth.back();
    } else {
        maximum = LargestValue(growth);
    }

    const char* labels[kMonthSlots];
    for (int i = 0; i < kMonthSlots; ++i) labels[i] = context.monthShort[i];
    const GraphTarget target = TargetOf(context, labels, false);
    if (form == GraphForm::Line) {
        // Point 0 is December of the previous year; the line ends at this month.
        DrawLineGraph(target, LineSeries{growth, kGrowthValueCount, true, context.currentMonth},
                      maximum);
    } else {
        const std::span<const int16_t> months(growth.data() + 1, kMonthSlots);
        DrawBarGraph(target, BarSeries{months, kMonthSlots, context.currentMonth}, maximum);
    }
}

void DrawUsageGraph(const GraphContext& context, UsagePeriod period, GraphForm form,
                    bool percent) {
    std::vector<int16_t> calls(kHourValueCount, 0);
    const char* tag = period == UsagePeriod::Total ? kTagCallsTotal : kTagCallsToday;
    if (!ReadSectionValues(tag, calls.data(), kHourValueCount)) return;
    if (percent) ToPerMille(calls);

    const char* labels[kHourValueCount];
    for (int i = 0; i < kHourValueCount; ++i) labels[i] = context.hourLabel[i];
    DrawSeries(context, labels, calls, form, percent);
}

void DrawFileGraph(const GraphContext& context, const char* fileName, GraphForm form,
                   bool percent) {
    std::optional<FileGraphData> data = ReadGraphDataFile(fileName);
    if (!data || data->values.empty()) return;
    if (percent) ToPerMille(data->values);

    std::vector<const char*> labels;
    labels.reserve(data->labels.size());
    for (const std::string& label : data->labels) labels.push_back(label.c_str());
    DrawSeries(context, labels, data->values, form, percent);
}
