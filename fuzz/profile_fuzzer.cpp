// The profile-file service on a kiv.ini taken from the input: the lists of
// sections and keys, every value with buffers of several sizes, the integer
// reader, and a write and a removal of one key. A read never returns more
// than the buffer holds; a write changes the one key and no other value, and
// keeps kiv.ini mode 0600.
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/profile.h"

namespace {

constexpr const char* kFile = "kiv.ini";
constexpr uint32_t kBigBuffer = 16384;
constexpr const char* kMissing = "<none>";
constexpr uint32_t kSmallSizes[] = {1, 2, 5, 65};

std::vector<std::string> NameList(const char* section) {
    std::vector<char> buffer(kBigBuffer);
    const uint32_t used =
        win::GetPrivateProfileString(section, nullptr, "", buffer.data(), kBigBuffer, kFile);
    if (used >= kBigBuffer) kivfuzz::Fail("name list longer than its buffer");
    std::vector<std::string> names;
    for (const char* p = buffer.data(); *p != '\0'; p += std::strlen(p) + 1) names.emplace_back(p);
    return names;
}

std::string Value(const char* section, const char* key, uint32_t size) {
    std::vector<char> buffer(size, 'x');
    const uint32_t used =
        win::GetPrivateProfileString(section, key, kMissing, buffer.data(), size, kFile);
    if (used >= size || buffer[used] != '\0') kivfuzz::Fail("value not cut to its buffer");
    return std::string(buffer.data(), used);
}

// Every value the file gives, by section and key as the lists name them.
std::map<std::pair<std::string, std::string>, std::string> AllValues() {
    std::map<std::pair<std::string, std::string>, std::string> values;
    for (const std::string& section : NameList(nullptr)) {
        for (const std::string& key : NameList(section.c_str())) {
            // A name with a NUL byte in it is listed in pieces, and the
            // pieces after the first name no key.
            std::string value = Value(section.c_str(), key.c_str(), kBigBuffer);
            if (value != kMissing) values[{section, key}] = std::move(value);
        }
    }
    return values;
}

bool SameName(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

// The values that a write of [KIV] DateOfStats must leave alone.
void CheckOthersKept(const std::map<std::pair<std::string, std::string>, std::string>& before,
                     const std::map<std::pair<std::string, std::string>, std::string>& after) {
    for (const auto& [name, value] : before) {
        if (SameName(name.first, "KIV") && SameName(name.second, "DateOfStats")) continue;
        const auto found = after.find(name);
        if (found == after.end()) kivfuzz::Fail("a write lost another key");
        if (found->second != value) kivfuzz::Fail("a write changed another key's value");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kivfuzz::Scratch& scratch = kivfuzz::MakeScratch();
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    kivfuzz::PutFile(scratch.windir / kFile, &contents);

    const auto before = AllValues();
    for (const auto& [name, value] : before) {
        for (uint32_t small : kSmallSizes) {
            const std::string cut = Value(name.first.c_str(), name.second.c_str(), small);
            if (value.compare(0, cut.size(), cut) != 0) kivfuzz::Fail("a cut value differs");
        }
        (void)win::GetPrivateProfileInt(name.first.c_str(), name.second.c_str(), 7, kFile);
    }
    (void)Value("PATHS", "Camelot", 66);
    (void)win::GetPrivateProfileInt("KIV", "Filestats", 1, kFile);

    if (!win::WritePrivateProfileString("KIV", "DateOfStats", "03-15-26", kFile)) return 0;
    if (Value("KIV", "DateOfStats", 300) != "03-15-26")
        kivfuzz::Fail("written value not read back");
    struct stat info {};
    if (::stat((scratch.windir / kFile).c_str(), &info) != 0 || (info.st_mode & 0777) != 0600) {
        kivfuzz::Fail("kiv.ini not kept mode 0600");
    }
    CheckOthersKept(before, AllValues());

    if (!win::WritePrivateProfileString("KIV", "DateOfStats", nullptr, kFile)) {
        kivfuzz::Fail("removing a key failed");
    }
    CheckOthersKept(before, AllValues());
    return 0;
}
