// kivver FILE...: prints the version resource of each file, found as the
// suite finds its modules (a path, or a Windows name such as KIVPRO.DLL).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/args.h"
#include "platform/module.h"
#include "platform/version.h"

namespace {

constexpr char kProgram[] = "kivver";
constexpr const char* kStringNames[] = {"CompanyName", "FileDescription", "FileVersion",
                                        "InternalName", "LegalCopyright"};
// Values start this many columns after the label's first character. PrintField subtracts the
// label's length from it as an unsigned number, so no label may be longer than 16 characters:
// "FileDescription" has 15 and leaves one space, while a longer one would wrap the subtraction and
// break the column.
constexpr size_t kLabelWidth = 16;

// Resource texts are Windows (Latin-1) bytes; the terminal takes UTF-8.
std::string Utf8FromLatin1(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Codes 0x80 to 0xFF take two bytes, the top two bits in the first and the low six in
            // the second: 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void PrintField(const char* label, const std::string& value) {
    std::printf("  %s:%*s%s\n", label, static_cast<int>(kLabelWidth - std::strlen(label)), "",
                value.c_str());
}

// The first language and code page of the translation table as "%04x%04x".
std::optional<std::string> StringTable(const void* block) {
    const void* value = nullptr;
    uint32_t length = 0;
    // One table entry is two 16-bit words, so fewer than 4 bytes hold no language and code page.
    if (!win::VerQueryValue(block, "\\VarFileInfo\\Translation", &value, &length) || length < 4) {
        return std::nullopt;
    }
    uint16_t words[2];
    std::memcpy(words, value, sizeof words);
    // Eight hex digits and the terminating zero: words 0x0409 and 0x04E4 give "040904e4".
    char table[9];
    std::snprintf(table, sizeof table, "%04x%04x", words[0], words[1]);
    return table;
}

// The found path serves the existence test and the printed heading; the version calls get the name
// as it was given. Both failures are reported on stderr before anything goes to stdout.
bool PrintVersion(const char* name) {
    const std::optional<std::filesystem::path> path = win::FindModule(name);
    if (!path) {
        std::fprintf(stderr, "%s: %s: file not found\n", kProgram, name);
        return false;
    }
    uint32_t handle = 0;
    const uint32_t size = win::GetFileVersionInfoSize(name, &handle);
    std::vector<uint8_t> block(size);
    const void* value = nullptr;
    uint32_t length = 0;
    // The order of the tests matters: a size of 0 leaves the block empty, and the later calls run
    // only when the one before them succeeded.
    if (size == 0 || !win::GetFileVersionInfo(name, handle, size, block.data()) ||
        !win::VerQueryValue(block.data(), "\\", &value, &length) ||
        length < sizeof(win::VS_FIXEDFILEINFO)) {
        std::fprintf(stderr, "%s: %s: no version information\n", kProgram, path->c_str());
        return false;
    }
    win::VS_FIXEDFILEINFO fixed{};
    std::memcpy(&fixed, value, sizeof fixed);

    std::printf("%s\n", path->c_str());
    char version[48];
    // Each 32-bit half carries two numbers, the high word first: 0x00020005 in the MS half prints
    // as "2.5".
    std::snprintf(version, sizeof version, "%u.%u.%u.%u", fixed.dwFileVersionMS >> 16,
                  fixed.dwFileVersionMS & 0xFFFF, fixed.dwFileVersionLS >> 16,
                  fixed.dwFileVersionLS & 0xFFFF);
    PrintField("File version", version);
    const std::optional<std::string> table = StringTable(block.data());
    for (const char* stringName : kStringNames) {
        std::string text = "(none)";
        if (table) {
            const std::string query = "\\StringFileInfo\\" + *table + "\\" + stringName;
            // A string that the block lacks keeps "(none)", as all of them do when there is no
            // translation table.
            if (win::VerQueryValue(block.data(), query.c_str(), &value, &length)) {
                text = Utf8FromLatin1(static_cast<const char*>(value));
            }
        }
        PrintField(stringName, text);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::optional<int> answered = base::AnswerHelpOrVersion(
            argc, argv, kProgram,
            "usage: kivver FILE...\n\n"
            "Prints the version resource of each file: a path, or a Windows name\n"
            "such as KIVPRO.DLL, found where the board's programs find their modules.\n"
            "Exit status 0 when every file has one, 1 when one has none, 2 for a\n"
            "usage error.\n"))
        return *answered;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", kProgram);
        return 2;
    }
    bool allFound = true;
    for (int i = 1; i < argc; ++i) {
        if (!PrintVersion(argv[i])) allFound = false;
        // Flushing after each file keeps its output ahead of the next file's stderr message when
        // stdout is buffered.
        std::fflush(stdout);
    }
    return allFound ? 0 : 1;
}
