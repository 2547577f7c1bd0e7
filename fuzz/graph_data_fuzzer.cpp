// The graph data file reader on a file taken from the input: at most 255
// entries, labels of at most 255 characters, one value per label.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "screengen/graph_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kivfuzz::Scratch& scratch = kivfuzz::MakeScratch();
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    kivfuzz::PutFile(scratch.board / "GRAPH.DAT", &contents);

    const std::optional<FileGraphData> graph = ReadGraphDataFile("graph.dat");
    if (!graph) kivfuzz::Fail("an existing data file was not read");
    if (graph->labels.size() != graph->values.size()) kivfuzz::Fail("labels and values differ");
    if (graph->values.size() > kMaxFileGraphEntries) kivfuzz::Fail("more than 255 entries");
    for (const std::string& label : graph->labels) {
        if (label.size() > kMaxFileGraphLabel) kivfuzz::Fail("label longer than 255");
    }
    return 0;
}
