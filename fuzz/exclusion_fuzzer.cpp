// The exclusion file reader of the properties program on excluded.kvb taken
// from the input: one id for every four whole bytes, least significant byte
// first, a shorter tail ignored; writing the ids back gives the file without
// its tail. The first line of the input also goes through the file id parse
// of the Excluded Files page.
#include <cstdint>
#include <string>
#include <vector>

#include "config/exclusion_files.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kivfuzz::Scratch& scratch = kivfuzz::MakeScratch();
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    kivfuzz::PutFile(scratch.board / "excluded.kvb", &contents);

    const std::vector<int32_t> ids = ReadExclusionFile("EXCLUDED.KVB");
    if (ids.size() != size / 4) kivfuzz::Fail("not one id for every four bytes");
    for (size_t i = 0; i < ids.size(); ++i) {
        const uint32_t expected = uint32_t{data[4 * i]} | uint32_t{data[4 * i + 1]} << 8 |
                                  uint32_t{data[4 * i + 2]} << 16 | uint32_t{data[4 * i + 3]} << 24;
        if (static_cast<uint32_t>(ids[i]) != expected) kivfuzz::Fail("an id read wrongly");
    }
    if (!WriteExclusionFile("excluded.kvb", ids)) kivfuzz::Fail("the ids cannot be written back");
    if (ReadExclusionFile("excluded.kvb") != ids) kivfuzz::Fail("the ids written read otherwise");
    if (std::filesystem::file_size(scratch.board / "excluded.kvb") != ids.size() * 4) {
        kivfuzz::Fail("the file written is not four bytes an id");
    }

    (void)ParseFileId(contents.substr(0, contents.find('\n')));
    return 0;
}
