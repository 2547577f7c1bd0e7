// The graph macros: where each graph takes its values and labels from, and how
// it turns them into a line or bar graph.
//
// Growth graphs read "<bbs grow>" of the statistics file (and, cumulative, the
// user count of the user list file), usage graphs "<calls total>" or "<calls
// today>", file graphs a data file of label=value lines. A file or section that
// is missing draws nothing at all, not even the axes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/datetime.h"
#include "screengen/graph_draw.h"

enum class GraphForm { Line, Bar };
enum class GrowthKind { NewUsers, Cumulative };  // GRAPH.GROWTH.* and GRAPH.GROWTH.*+
enum class UsagePeriod { Total, Today };         // GRAPH.USAGE.TOTAL.* and .TODAY.*

inline constexpr int kMaxFileGraphEntries = 255;
inline constexpr int kMaxFileGraphLabel = 255;

// What one graph macro draws with: the output, the screen's graph attributes,
// the text record holding the macro, the instance's name tables and the month.
struct GraphContext {
    RecordSink& out;
    const GraphStyle& style;
    const uint8_t* record;                       // the driver's 260-byte buffer
    const char (*monthShort)[kNameSize] = nullptr;  // 12 short month names
    const char (*hourLabel)[kNameSize] = nullptr;   // 24 hour labels
    int currentMonth = 1;                        // 1 to 12, from the clock
};

void DrawGrowthGraph(const GraphContext& context, GrowthKind kind, GraphForm form);
void DrawUsageGraph(const GraphContext& context, UsagePeriod period, GraphForm form,
                    bool percent);
void DrawFileGraph(const GraphContext& context, const char* fileName, GraphForm form,
                   bool percent);

// ---- Values, apart from drawing -------------------------------------------------------

// The largest value, starting from -1 so that only a strictly larger one replaces it.
int32_t LargestValue(const std::vector<int16_t>& values);

// Tenths of a percent of the values' 16-bit total (taken unsigned, 1 when it is
// 0): trunc(v / total * 1000), held in 16 bits.
void ToPerMille(std::vector<int16_t>& values);

// "<bbs grow>" made cumulative with the user count T: g0 gains T minus the sum
// of all 13, then each month adds the one before; 16-bit sums throughout.
void MakeCumulative(std::vector<int16_t>& growth, int32_t totalUsers);

struct FileGraphData {
    std::vector<std::string> labels;  // up to kMaxFileGraphLabel characters each
    std::vector<int16_t> values;
};

// Reads a graph data file, opened by name (relative to the working directory,
// case-insensitive): `label=value` lines up to the first line without '=' or
// the end of the file, at most kMaxFileGraphEntries. nullopt when the file
// cannot be opened.
std::optional<FileGraphData> ReadGraphDataFile(const char* fileName);
