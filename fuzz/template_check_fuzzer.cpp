// The template checker against the screen plug-in. The input drives a small
// generator that writes a template screen of one text record of literal
// words, value and setting tokens and deliberate faults (misspelt and
// lower-case names, carets without partners, a name without its closing
// caret, long runs of text, DEFINEBAR), maybe a line record and a shape record
// behind it, and maybe a text record with one list or graph in a rectangle
// from the input. The checker reads the template, the
// plug-in generates it, and:
//
// - every unknown name the checker reports is written as it stands in a text
//   record of the generated screen;
// - a first record the checker calls clean shows every literal word of the
//   template, in order (nothing cut), no caret dropped between two words
//   and no misspelt name;
// - a DEFINEBAR in a first record the checker calls clean captures the shape;
// - a list or graph record the checker calls clean writes records.
//
// The statistics files and the graph data file are fixed, with entries in
// every section.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_caller.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/template_generator.h"
#include "host/alchemw/alchemw_host.h"
#include "macros/table.h"
#include "screengen/kivpro.h"
#include "templatecheck/check.h"

namespace {

constexpr uint32_t kHandle = 9;
constexpr uint8_t kTextType = 8;
constexpr size_t kTextOffset = 15;
// A line record, which leaves a DEFINEBAR armed, and a filled rounded
// rectangle (type 13) with a rectangle no bar has, to tell whether it was captured.
constexpr char kLineRecord[] = "\x0b\x01\x0f\x01\x01\x00\x02\x00\x03\x00\x04\x00";
constexpr char kShapeRecord[] =
    "\x11\x0d\x02\x01\x00\x0a\x4b\x4b\x4c\x4c\x4d\x4d\x4e\x4e\x0a\x00\x0a\x00";

std::string Statistics() {
    std::string s = "Kiv Pro statistics\r\n";
    s += "<todays callers> 3\r\n";
    for (int i = 1; i <= 3; ++i)
        s += "0" + std::to_string(i) + ":00 (" + std::to_string(i) + ")      Name" +
             std::to_string(i) + "\thandle\tTown\t0" + std::to_string(i) + ":30\t5\r\n";
    for (const char* tag : {"<top callers>", "<top dl>", "<top ul>"}) {
        s += std::string(tag) + " 3\r\n";
        for (int i = 1; i <= 3; ++i)
            s += "  " + std::to_string(i) + ".   Name" + std::to_string(i) +
                 "\thandle\tTown\t10\tState\t4\r\n";
    }
    for (const char* tag : {"<topfiles total>", "<topufiles total>"}) {
        s += std::string(tag) + " 3\r\n";
        for (int i = 1; i <= 3; ++i) s += "FILE" + std::to_string(i) + ".ZIP\tA file\tlib\t7\r\n";
    }
    s += "<bbs grow>\r\n";
    for (int i = 0; i < 13; ++i) s += std::to_string(i + 1) + "\r\n";
    for (const char* tag : {"<calls total>", "<calls today>"}) {
        s += std::string(tag) + "\r\n";
        for (int i = 0; i < 24; ++i) s += std::to_string(i % 5 + 1) + "\r\n";
    }
    s += "<total calls> 100\r\n<total files> 20\r\n<total dls> 30\r\n";
    return s;
}

std::string UserList() {
    return "3\r\n1,Berg,Ann,annie,Oslo,Norway\r\n2,Ek,Bo,boek,Uppsala,Sweden\r\n"
           "3,Dahl,Siri,siri,Bergen,Norway\r\n";
}

// Lists and the graphs that draw axes whatever their data.
std::vector<const MacroRow*> DrawingTokens() {
    std::vector<const MacroRow*> rows;
    for (const MacroRow& row : ScreenMacros()) {
        if (row.family == MacroFamily::kList || row.family == MacroFamily::kGrowthGraph ||
            row.family == MacroFamily::kUsageGraph || row.family == MacroFamily::kFileGraph)
            rows.push_back(&row);
    }
    return rows;
}

void AppendTextRecord(std::string& screen, const std::string& text, uint8_t lineHeight,
                      int16_t left, int16_t top, int16_t right, int16_t bottom) {
    std::string record;
    record += static_cast<char>(kTextType);
    record += std::string{0, 0, static_cast<char>(lineHeight), 0};
    record += static_cast<char>(7);
    for (const int16_t v : {left, top, right, bottom}) {
        record += static_cast<char>(v & 0xFF);
        record += static_cast<char>((v >> 8) & 0xFF);
    }
    record += text;
    record += '\0';
    screen += static_cast<char>(record.size());
    screen += record;
}

struct Output {
    std::vector<std::string> texts;  // every text record's text, in order
    size_t recordsAfterFirstText = 0;
};

Output ReadOutput(const std::string& screen) {
    Output out;
    size_t at = 1;
    bool seenFirstText = false;
    while (at < screen.size()) {
        const size_t count = static_cast<uint8_t>(screen[at]);
        if (count == 0 || at + 1 + count > screen.size()) break;
        const char* record = screen.data() + at;
        const uint8_t type = static_cast<uint8_t>(record[1]);
        if (type == kTextType && count >= kTextOffset)
            out.texts.emplace_back(record + kTextOffset,
                                   strnlen(record + kTextOffset, count + 1 - kTextOffset));
        if (seenFirstText) ++out.recordsAfterFirstText;
        if (type == kTextType) seenFirstText = true;
        at += 1 + count;
    }
    return out;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kivfuzz::Scratch& scratch = kivfuzz::MakeScratch();
    static const bool ready = [&] {
        AlHostSetCallbacks(nullptr);
        AlHostSetScreenDirectory(scratch.board.c_str());
        const std::string stats = Statistics();
        const std::string users = UserList();
        const std::string graph = "One=3\nTwo=5\nThree=1\n";
        const std::string_view s(stats), u(users), g(graph);
        kivfuzz::PutFile(scratch.board / "KIVPROIO.KVB", &s);
        kivfuzz::PutFile(scratch.board / "KIVPROUL.KVB", &u);
        kivfuzz::PutFile(scratch.board / "GRAPH.DAT", &g);
        kivfuzz::SetCaller(nullptr);
        return true;
    }();
    (void)ready;

    kivfuzz::Input in(data, size);
    const kivfuzz::Template t = kivfuzz::Generate(in, ScreenMacros());
    std::string screen(1, '\1');
    AppendTextRecord(screen, t.text, 14, 10, 10, 400, 200);
    // Behind it maybe a line record, which keeps a DEFINEBAR armed, and a
    // shape record that it captures.
    int drawingRecord = 2;
    bool line = false;
    bool shape = false;
    if (t.defineBar || in.Next() % 4 == 0) {
        const uint8_t gap = in.Next() % 3;
        line = gap == 1;
        shape = gap != 2;
    }
    if (line) {
        screen += std::string(kLineRecord, sizeof kLineRecord - 1);
        ++drawingRecord;
    }
    if (shape) {
        screen += std::string(kShapeRecord, sizeof kShapeRecord - 1);
        ++drawingRecord;
    }
    const bool drawing = in.Next() % 2 == 1;
    if (drawing) {
        static const std::vector<const MacroRow*> drawings = DrawingTokens();
        const std::string token = kivfuzz::Token(*drawings[in.Next() % drawings.size()], in);
        const uint8_t lineHeight = in.Next() % 20;
        const auto left = static_cast<int16_t>(in.Next());
        const auto top = static_cast<int16_t>(in.Next());
        const auto width = static_cast<int16_t>(in.Next() % 64);
        const auto height = static_cast<int16_t>(in.Next() % 48);
        AppendTextRecord(screen, token, lineHeight, left, top, static_cast<int16_t>(left + width),
                         static_cast<int16_t>(top + height));
    }
    const std::string_view templateBytes(screen);
    kivfuzz::PutFile(scratch.board / "TPL.SCR", &templateBytes);

    templatecheck::CheckOptions options;
    options.screenDirectory = scratch.board;
    const std::vector<templatecheck::Finding> findings =
        templatecheck::CheckContents(screen, templatecheck::FileKind::kScreen, "TPL.SCR", options);

    const std::filesystem::path generated = scratch.board / "kiv00001.scr";
    std::error_code ec;
    std::filesystem::remove(generated, ec);
    AlHostSetParameters(kHandle, "TPL.SCR");
    {
        KivPro instance(kHandle);
        if (instance.Process() != 2) kivfuzz::Fail("the plug-in did not generate the template");
    }
    AlHostReleaseHandle(kHandle);
    const Output out = ReadOutput(ReadFile(generated));

    bool firstClean = true;
    bool drawingClean = true;
    bool mayBeCut = false;
    for (const templatecheck::Finding& f : findings) {
        if (f.place.record == 1) firstClean = false;
        if (f.place.record == drawingRecord) drawingClean = false;
        if (f.code == templatecheck::FindingCode::kTextTooLong) mayBeCut = true;
    }
    for (const templatecheck::Finding& f : findings) {
        // A name behind the cut of a text that may pass 240 characters is not written.
        if (f.code != templatecheck::FindingCode::kUnknownMacro || mayBeCut) continue;
        bool written = false;
        for (const std::string& text : out.texts)
            written = written || text.find(f.name) != std::string::npos;
        if (!written)
            kivfuzz::Fail("an unknown name the checker reports is not in the generated screen");
    }
    if (out.texts.empty()) kivfuzz::Fail("the first text record was not written");
    const std::string& first = out.texts.front();
    if (firstClean) kivfuzz::ExpectCleanOutput(first, t);
    const std::string generatedScreen = ReadFile(generated);
    const bool shapeCopied =
        shape && generatedScreen.find(std::string(kShapeRecord, sizeof kShapeRecord - 1)) !=
                     std::string::npos;
    // Without a shape behind it, or with one the plug-in copied, the capture failed.
    if (t.defineBar && firstClean && (!shape || shapeCopied))
        kivfuzz::Fail("a DEFINEBAR the checker calls clean captured no shape");
    const size_t copied = (line ? 1 : 0) + (shapeCopied ? 1 : 0);
    if (drawing && drawingClean && out.recordsAfterFirstText <= copied)
        kivfuzz::Fail("a list or graph the checker calls clean wrote nothing");
    return 0;
}
