// The text plug-in's driver and text engine on a template, statistics files,
// the caller's record and the settings files, all taken from the input:
//
//   part 0  the template TPL.TXT
//   part 1  kivproio.kvb
//   part 2  kivproul.kvb
//   part 3  the caller: line 1 the words after the command word and the
//           template name (read and ignored), line 2 numbers, then the
//           caller's texts (fuzz_caller.h)
//   part 4  win.ini
//   part 5  kiv.ini
//   part 6  NEST.TXT, for ^KIV.PROCESS(NEST.TXT)^
//
// Parts are separated by a line "%%". A run that reports success has handed
// the host an output file that exists; its words are the template's words,
// so it holds no more than a word's worth of values for each of them.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_caller.h"
#include "fuzz/fuzz_support.h"
#include "host/alchemw/alchemw_host.h"
#include "textproc/kivprotp.h"

namespace {

constexpr uint32_t kHandle = 9;

struct Handed {
    std::string command;
    std::string file;
    int count = 0;
};

Handed handed;

void RunTextCommand(void*, uint32_t, const char* command, const char* fileName) {
    handed.command = command;
    handed.file = fileName;
    ++handed.count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kivfuzz::Scratch& scratch = kivfuzz::MakeScratch();
    static const bool ready = [&] {
        static AlHostCallbacks callbacks{};
        callbacks.runTextCommand = &RunTextCommand;
        AlHostSetCallbacks(&callbacks);
        AlHostSetScreenDirectory(scratch.board.c_str());
        return true;
    }();
    (void)ready;

    const std::vector<std::string_view> parts = kivfuzz::SplitParts(data, size);
    using kivfuzz::Part;
    using kivfuzz::PutFile;
    PutFile(scratch.board / "TPL.TXT", Part(parts, 0));
    PutFile(scratch.board / "kivproio.kvb", Part(parts, 1));
    PutFile(scratch.board / "kivproul.kvb", Part(parts, 2));
    PutFile(scratch.windir / "win.ini", Part(parts, 4));
    PutFile(scratch.windir / "kiv.ini", Part(parts, 5));
    PutFile(scratch.board / "NEST.TXT", Part(parts, 6));
    std::string rest = kivfuzz::SetCaller(Part(parts, 3));
    for (char& c : rest) {
        if (c == '\0') c = ' ';
    }
    std::error_code ec;
    std::filesystem::remove(scratch.board / "ktp00001.TXT", ec);

    handed = {};
    const std::string parameters = "SHOW TPL.TXT " + rest;
    AlHostSetParameters(kHandle, parameters.c_str());
    int16_t result = 0;
    {
        KivProTP instance(kHandle);
        result = instance.Process();
        // A second run of the same instance keeps its case and path switches.
        if (result == 2) result = instance.Process();
    }
    AlHostReleaseHandle(kHandle);
    if (result == 2) {
        if (handed.count != 2 || handed.command != "SHOW") kivfuzz::Fail("output not handed over");
        // The file name, or its full path after KIV.FULLPATH.
        if (!std::filesystem::exists(scratch.board / handed.file)) {
            kivfuzz::Fail("handed output does not exist");
        }
    }
    return 0;
}
