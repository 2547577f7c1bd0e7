// The template checker against the text plug-in. The input drives the
// generator of template_generator.h, with the text plug-in's macro table,
// into a text template; the checker reads it, the plug-in processes it, and:
//
// - every unknown name the checker reports is written as it stands in the
//   output file;
// - a template the checker calls clean comes out with every literal word of
//   the template in order, no caret dropped between two words and no
//   misspelt name.
//
// The statistics files are those the sample board's format has, with entries.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_caller.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/template_generator.h"
#include "host/alchemw/alchemw_host.h"
#include "templatecheck/check.h"
#include "textproc/kivprotp.h"

namespace {

constexpr uint32_t kHandle = 11;

void RunTextCommand(void*, uint32_t, const char*, const char*) {}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kivfuzz::Scratch& scratch = kivfuzz::MakeScratch();
    static const bool ready = [&] {
        static AlHostCallbacks callbacks{};
        callbacks.runTextCommand = &RunTextCommand;
        AlHostSetCallbacks(&callbacks);
        AlHostSetScreenDirectory(scratch.board.c_str());
        const std::string stats =
            "Kiv Pro statistics\r\n<top callers> 2\r\n  1.   Ann\th\tOslo\t9\tNorway\r\n"
            "  2.   Bo\th\tLund\t8\tSweden\r\n<bbs grow>\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n"
            "8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n<total calls> 100\r\n";
        const std::string users =
            "2\r\n1,Berg,Ann,annie,Oslo,Norway\r\n2,Ek,Bo,boek,Lund,Sweden\r\n";
        const std::string_view s(stats), u(users);
        kivfuzz::PutFile(scratch.board / "kivproio.kvb", &s);
        kivfuzz::PutFile(scratch.board / "kivproul.kvb", &u);
        kivfuzz::SetCaller(nullptr);
        return true;
    }();
    (void)ready;

    kivfuzz::Input in(data, size);
    const kivfuzz::Template t = kivfuzz::Generate(in, TextMacros());
    const std::string_view text(t.text);
    kivfuzz::PutFile(scratch.board / "TPL.TXT", &text);

    templatecheck::CheckOptions options;
    options.screenDirectory = scratch.board;
    const std::vector<templatecheck::Finding> findings = templatecheck::CheckContents(
        t.text, templatecheck::FileKind::kTextTemplate, "TPL.TXT", options);

    const std::filesystem::path output = scratch.board / "ktp00001.TXT";
    std::error_code ec;
    std::filesystem::remove(output, ec);
    AlHostSetParameters(kHandle, "SHOW TPL.TXT");
    {
        KivProTP instance(kHandle);
        if (instance.Process() != 2) kivfuzz::Fail("the plug-in did not process the template");
    }
    AlHostReleaseHandle(kHandle);
    const std::string written = ReadFile(output);

    for (const templatecheck::Finding& f : findings) {
        if (f.code == templatecheck::FindingCode::kUnknownMacro &&
            written.find(f.name) == std::string::npos)
            kivfuzz::Fail("an unknown name the checker reports is not in the output");
    }
    if (!findings.empty()) return 0;
    kivfuzz::ExpectCleanOutput(written, t);
    return 0;
}
