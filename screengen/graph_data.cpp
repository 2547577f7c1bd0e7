#include "screengen/graph_data.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "common/stats.h"
#include "platform/path.h"

namespace {

constexpr std::size_t kValueTextSize = 256;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads one line of a graph data file: the text before its first '=' into
// `label` (cut to kMaxFileGraphLabel characters) and the rest into `value`
// (cut to 255). False at the end of the file or for a line without '='.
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

}  // namespace

int32_t LargestValue(std::span<const int16_t> values) {
    int32_t largest = -1;
    for (const int16_t v : values) {
        if (v > largest) largest = v;
    }
    return largest;
}

void ToPerMille(std::span<int16_t> values) {
    int16_t sum = 0;
    for (const int16_t v : values) sum = static_cast<int16_t>(sum + v);
    int64_t total = static_cast<uint16_t>(sum);
    if (total == 0) total = 1;
    // Exact: v * 1000 / total truncates the true quotient, without the rounding
    // of a binary fraction (29 of 100 is 290, not 289).
    for (int16_t& v : values) v = static_cast<int16_t>(int64_t{v} * 1000 / total);
}

void MakeCumulative(std::span<int16_t> growth, int32_t totalUsers) {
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
    // Only a plain file: a device or a pipe named in a template could block
    // the open or never end.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;

    FileGraphData data;
    std::string label;
    std::string value;
    while (static_cast<int>(data.values.size()) < kMaxFileGraphEntries &&
           ReadEntryLine(file.get(), label, value)) {
        data.labels.push_back(label);
        data.values.push_back(Low16(ParseNumber(value.c_str())));
    }
    return data;
}
