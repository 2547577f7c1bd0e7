// kivscr: host screen files as readable text.
//
//   kivscr build SRC -o OUT   compile the text form SRC into the screen file OUT
//   kivscr dump FILE          print the text form of a screen file
//   kivscr render FILE -o OUT.png|OUT.svg [--scale N]
//                             draw a screen file as a caller sees it (the
//                             buttons in a bar under the screen), N image
//                             pixels per screen unit (1 to 8, default 1)
//   kivscr check [--format=json] [--screen-dir DIR] [--board DIR] FILE...
//                             say what in template screens (binary or text
//                             form) and text templates would show a caller a
//                             blank or broken screen; exit status 0 when
//                             nothing worse than a warning was found, 1 else.
//                             Chained screens are looked for in DIR (default:
//                             beside each file), the statistics and graph
//                             data files on the board (default: DIR); with
//                             --board and no FILE, every *.SCR and *.TXT of
//                             the board
//
// A dump of any file builds back to the same bytes: unknown record types, odd
// bits, zero length bytes and a last record cut short included.
//
// The text form
// -------------
// One item a line, in file order. '#' starts a comment (outside strings);
// blank lines are ignored. Numbers are decimal (coordinates may be negative)
// or hexadecimal with 0x. Strings are in double quotes and stand for Latin-1
// bytes: printable ASCII as itself, \\ and \" for backslash and quote, \xNN
// for any byte; UTF-8 letters up to U+00FF are taken as their Latin-1 byte.
// HEX is a run of two-digit hex bytes, blanks between them optional (none
// in tail=HEX).
// A field left out of a named record is 0.
//
//   screen LEAD          the file's leading byte; the first line (an empty
//                        file has no lines at all)
//   text font=B2,B3,H,B5 colour=C [centre] [right] [flag6] [flag7]
//        rect=X1,Y1,X2,Y2 "TEXT" [tail=HEX]
//                        type 8: font bytes 2 to 5 (byte 4, H, is the line
//                        height), the colour 0-15 and flag bits 4-7 of byte
//                        6, the rectangle, the text and its NUL, and bytes
//                        kept after the NUL
//   line colour=C width=W from=X,Y to=X,Y
//                        type 1, 12 bytes
//   box outline=C width=W pattern=P fg=C bg=C rect=X1,Y1,X2,Y2
//                        type 6, 14 bytes
//   pie outline=C width=W pattern=P fg=C bg=C rect=X1,Y1,X2,Y2 start=X,Y end=X,Y
//                        type 11, 22 bytes (the pattern byte's bit 6 is set)
//   button tag=B action=A "STRING"... [tail=HEX]
//                        type 53: byte 2, the action (2 a paging or other
//                        host action, 3 a plug-in call), then NUL-terminated
//                        strings (the text; for action 3 the library name and
//                        the parameter) and bytes after the last NUL
//   library "NAME" "STRING"... [tail=HEX]
//                        type 59, the display-library record: a 13-byte name
//                        field (name, NUL, zero padding), then NUL-terminated
//                        strings (the parameter)
//   record TYPE HEX      any record: its type and the bytes after the type
//   empty                a length byte of 0
//   truncated COUNT HEX  a last record cut short: its count byte and the
//                        bytes that remain; nothing may follow it
//
// Example (tests/files/kivscr/example.txt):
//
//   screen 1
//   text font=0,0,14,0 colour=15 rect=10,10,300,24 "Welcome, ^USER.CITY^!"
//   button tag=2 action=2 "^USERLIST.NEXT^"
//   record 22 00 01 02 03
#include <cctype>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/args.h"
#include "base/decimal.h"
#include "platform/atomic_file.h"
#include "templatecheck/check.h"
#include "tools/kivscr/screen_text.h"
#ifdef KIV_HAVE_RENDER
#include "tools/kivscr/render_command.h"
#endif

namespace {

constexpr const char* kProgram = "kivscr";
constexpr long kMaxScale = 8;

constexpr const char* kUsage =
    "usage: kivscr build SRC -o OUT\n"
    "       kivscr dump FILE\n"
    "       kivscr render FILE -o OUT.png|OUT.svg [--scale N]\n"
    "       kivscr check [--format=json] [--screen-dir DIR] [--board DIR] FILE...\n"
    "       kivscr check [--format=json] --board DIR\n";

constexpr const char* kHelp =
    "\nBuilds, dumps, renders and checks screen files.\n\n"
    "  build    build a screen file from its text form SRC\n"
    "  dump     print the text form of a screen file\n"
    "  render   draw a screen file to a PNG or SVG picture\n"
    "  check    check templates (screens and text templates) for what the\n"
    "           plug-ins would refuse or show wrongly; with --board, every\n"
    "           template of the board\n\n"
    "Exit status 0 when done (check: nothing worse than a warning found), 1 when\n"
    "it failed (check: an error found), 2 for a usage error.\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

bool ReadWholeFile(const char* name, std::string& contents) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    contents = buffer.str();
    return true;
}

int Build(const char* source, const char* output) {
    std::string text;
    if (!ReadWholeFile(source, text)) {
        std::fprintf(stderr, "%s: cannot read %s\n", kProgram, source);
        return 1;
    }
    kivscr::BuildResult result = kivscr::BuildScreen(text);
    if (!result.ok) {
        std::fprintf(stderr, "%s: %s:%d: %s\n", kProgram, source, result.line,
                     result.error.c_str());
        return 1;
    }
    if (!win::ReplaceFileAtomically(output, result.screen)) {
        std::fprintf(stderr, "%s: cannot write %s\n", kProgram, output);
        return 1;
    }
    return 0;
}

int Dump(const char* file) {
    std::string screen;
    if (!ReadWholeFile(file, screen)) {
        std::fprintf(stderr, "%s: cannot read %s\n", kProgram, file);
        return 1;
    }
    std::string text = kivscr::DumpScreen(screen);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// --scale N: a whole number of 1 to 8, read as the C library reads a long
// (white space and a sign before it, nothing after it).
base::Result<void> ReadScale(std::string_view text, int& scale) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    const base::DecimalResult<long> value =
        base::ParseDecimal<long>(text, {.blanks = base::LeadingBlanks::Keep});
    if (value.used != text.size() || value.value < 1 || value.value > kMaxScale)
        return base::MakeError("not a scale from 1 to 8");
    scale = static_cast<int>(value.value);
    return {};
}

int Render(int argc, char** argv) {
    std::string output;
    int scale = 1;
    std::vector<std::string> files;
    base::ArgsParser parser(base::OptionSyntax::kExactNames);
    parser.AddOption("-o", output, "OUT.png");
    parser.AddOption(
        "--scale", [&](std::string_view text) { return ReadScale(text, scale); }, "N");
    parser.AddPositionals(files);
    // One screen file, which is no option word.
    if (!parser.Parse(argc, argv, 2) || files.size() != 1 || files[0].empty() ||
        files[0][0] == '-' || output.empty())
        return Usage();
    const std::string& file = files[0];
    std::string screen;
    if (!ReadWholeFile(file.c_str(), screen)) {
        std::fprintf(stderr, "%s: cannot read %s\n", kProgram, file.c_str());
        return 1;
    }
#ifdef KIV_HAVE_RENDER
    return kivscr::RenderCommand(argc, argv, screen, file, output, scale);
#else
    std::fprintf(stderr, "%s: render needs Qt, which this build lacks\n", kProgram);
    return 1;
#endif
}

// check: every file's findings, as text on stdout or as one JSON object.
int Check(int argc, char** argv) {
    std::string format = "text";
    std::string screenDirectory;
    std::string boardDirectory;
    std::vector<std::string> files;
    base::ArgsParser parser(base::OptionSyntax::kGnu);
    parser.AddOption("--format", format, "text|json");
    parser.AddOption("--screen-dir", screenDirectory, "DIR");
    parser.AddOption("--board", boardDirectory, "DIR");
    parser.AddPositionals(files);
    const base::Result<void> parsed = parser.Parse(argc, argv, 2);
    if (!parsed) {
        std::fprintf(stderr, "%s: %s\n", kProgram, parsed.error().message.c_str());
        return Usage();
    }
    // No file: every screen and text template of the board.
    if ((files.empty() && boardDirectory.empty()) || (format != "text" && format != "json"))
        return Usage();
    templatecheck::CheckOptions options;
    options.screenDirectory = screenDirectory;
    options.boardDirectory = boardDirectory;
    std::vector<templatecheck::Finding> findings;
    if (files.empty()) findings = templatecheck::CheckBoard(boardDirectory, options);
    for (const std::string& file : files) {
        std::vector<templatecheck::Finding> found = templatecheck::CheckFile(file, options);
        findings.insert(findings.end(), std::make_move_iterator(found.begin()),
                        std::make_move_iterator(found.end()));
    }
    std::string out;
    if (format == "json") {
        out = templatecheck::FindingsJson(findings);
    } else {
        for (const templatecheck::Finding& finding : findings)
            out += templatecheck::FormatFinding(finding);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) return 1;
    return templatecheck::HasErrors(findings) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::optional<int> answered =
            base::AnswerHelpOrVersion(argc, argv, kProgram, std::string(kUsage) + kHelp))
        return *answered;
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "build") {
        // SRC -o OUT, or -o OUT SRC.
        std::string output;
        std::vector<std::string> sources;
        base::ArgsParser parser(base::OptionSyntax::kExactNames);
        parser.AddOption("-o", output, "OUT");
        parser.AddPositionals(sources);
        if (argc != 5 || !parser.Parse(argc, argv, 2) || sources.size() != 1) return Usage();
        return Build(sources[0].c_str(), output.c_str());
    }
    if (command == "dump") {
        std::vector<std::string> files;
        base::ArgsParser parser(base::OptionSyntax::kExactNames);
        parser.AddPositionals(files);
        if (!parser.Parse(argc, argv, 2) || files.size() != 1) return Usage();
        return Dump(files[0].c_str());
    }
    if (command == "render") return Render(argc, argv);
    if (command == "check") return Check(argc, argv);
    return Usage();
}
