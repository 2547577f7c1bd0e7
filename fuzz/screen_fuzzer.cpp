// The screen plug-in's driver and macro engine on a template, statistics
// files, a graph data file, the caller's record and the settings files, all
// taken from the input:
//
//   part 0  the template screen TPL.SCR (bytes of a host screen file)
//   part 1  KIVPROIO.KVB
//   part 2  KIVPROUL.KVB
//   part 3  GRAPH.DAT, for ^GRAPH.FILE.*=GRAPH.DAT^
//   part 4  the caller: line 1 the page words of the parameter text
//           ("UL=2 TC=3"), line 2 numbers (upload bytes, download bytes,
//           upload files, download files, calls, download left today),
//           then one text a line for the caller's texts in record order
//   part 5  win.ini (section "intl": the date and time formats)
//   part 6  kiv.ini
//
// Parts are separated by a line "%%". The generated screen must be well
// framed: its leading byte, the display-library record, then whole records,
// every text record's text ending inside the record.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "fuzz/fuzz_caller.h"
#include "fuzz/fuzz_support.h"
#include "host/alchemw/alchemw_host.h"
#include "screengen/kivpro.h"

namespace {

constexpr uint32_t kHandle = 7;
constexpr uint8_t kTextRecordType = 8;
constexpr uint8_t kDisplayLibraryRecordType = 59;
constexpr int kTextOffset = 15;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CheckFraming(const std::string& screen) {
    if (screen.empty()) kivfuzz::Fail("generated screen without its leading byte");
    size_t at = 1;
    bool first = true;
    while (at < screen.size()) {
        const size_t count = static_cast<uint8_t>(screen[at]);
        if (count == 0) kivfuzz::Fail("zero length byte in a generated screen");
        if (at + 1 + count > screen.size()) kivfuzz::Fail("record cut short in a generated screen");
        const uint8_t* record = reinterpret_cast<const uint8_t*>(screen.data() + at);
        if (first && record[1] != kDisplayLibraryRecordType) {
            kivfuzz::Fail("generated screen does not start with the display-library record");
        }
        if (record[1] == kTextRecordType) {
            if (count < kTextOffset ||
                std::memchr(record + kTextOffset, 0, count + 1 - kTextOffset) == nullptr) {
                kivfuzz::Fail("text record whose text does not end inside it");
            }
        }
        first = false;
        at += 1 + count;
    }
    if (first) kivfuzz::Fail("generated screen without the display-library record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kivfuzz::Scratch& scratch = kivfuzz::MakeScratch();
    static const bool ready = [&] {
        AlHostSetCallbacks(nullptr);
        AlHostSetScreenDirectory(scratch.board.c_str());
        return true;
    }();
    (void)ready;

    const std::vector<std::string_view> parts = kivfuzz::SplitParts(data, size);
    using kivfuzz::Part;
    using kivfuzz::PutFile;
    PutFile(scratch.board / "TPL.SCR", Part(parts, 0));
    PutFile(scratch.board / "KIVPROIO.KVB", Part(parts, 1));
    PutFile(scratch.board / "KIVPROUL.KVB", Part(parts, 2));
    PutFile(scratch.board / "GRAPH.DAT", Part(parts, 3));
    PutFile(scratch.windir / "win.ini", Part(parts, 5));
    PutFile(scratch.windir / "kiv.ini", Part(parts, 6));
    std::string pageWords = kivfuzz::SetCaller(Part(parts, 4));
    for (char& c : pageWords) {
        if (c == '\0') c = ' ';
    }

    const std::filesystem::path generated = scratch.board / "kiv00001.scr";
    std::error_code ec;
    std::filesystem::remove(generated, ec);

    const std::string parameters = "TPL.SCR " + pageWords;
    AlHostSetParameters(kHandle, parameters.c_str());
    {
        KivPro instance(kHandle);
        if (instance.Process() == 2) CheckFraming(ReadFile(generated));
    }
    AlHostReleaseHandle(kHandle);
    return 0;
}
