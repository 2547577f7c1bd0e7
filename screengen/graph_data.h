// The values of the graphs: maxima, per mille shares, cumulative growth, and
// the graph data files of label=value lines.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr int kMaxFileGraphEntries = 255;
inline constexpr int kMaxFileGraphLabel = 255;

// The largest value, starting from -1 so that only a strictly larger one
// replaces it.
int32_t LargestValue(std::span<const int16_t> values);

// Tenths of a percent of the values' 16-bit total (taken unsigned, 1 when it
// is 0): trunc(v / total * 1000), held in 16 bits.
void ToPerMille(std::span<int16_t> values);

// "<bbs grow>" made cumulative with the user count T: g0 gains T minus the sum
// of all 13, then each month adds the one before; 16-bit sums throughout, so
// g12 ends at the user count.
void MakeCumulative(std::span<int16_t> growth, int32_t totalUsers);

struct FileGraphData {
    std::vector<std::string> labels;  // up to kMaxFileGraphLabel characters each
    std::vector<int16_t> values;
};

// Reads a graph data file, opened by name (relative to the working directory,
// case-insensitive): `label=value` lines up to the first line without '=' or
// the end of the file, at most kMaxFileGraphEntries. The label is the text
// before the first '=', the value a decimal number after it, held in 16 bits.
// nullopt when the file cannot be opened.
std::optional<FileGraphData> ReadGraphDataFile(const char* fileName);
