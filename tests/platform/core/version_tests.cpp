/*
 * Checks version information from end to end: parsing a version text, building the binary block,
 * and reading it back out of ELF files. ReadInfo keeps the order that the calls need, first the
 * size and then the data into a buffer of that size; VerQueryValue and QueryString then look
 * inside the block. Built blocks start from Sample, which tests copy and spoil. Damaged files and
 * blocks must be refused or answered from inside the buffer, with fixed random seeds so that a
 * failure can be repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/version.h"
#include "testing/temp_dir.h"

namespace {

using kivtest::ReadText;
using kivtest::WriteText;

// This test program carries the resource "Kiv Platform Version Tests" 1.20,
// and kivvertestlib.so beside it "Kiv Version Test Library" 2.3.
std::filesystem::path Self() { return win::ProgramDirectory() / "platform_version_tests"; }

// An empty result means that no version information was found, so callers check for it before they
// query the data.
std::vector<uint8_t> ReadInfo(const char* name) {
    // Starts at a value other than 0, so the check below proves that the call cleared it.
    uint32_t handle = 99;
    const uint32_t size = win::GetFileVersionInfoSize(name, &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<uint8_t> data(size);
    if (size > 0) {
        EXPECT_TRUE(win::GetFileVersionInfo(name, handle, size, data.data()));
    }
    return data;
}

std::string QueryString(const void* block, const std::string& path) {
    const void* value = nullptr;
    uint32_t length = 0;
    // The marker keeps a missing string apart from one that is present but empty.
    if (!win::VerQueryValue(block, path.c_str(), &value, &length)) return "<none>";
    const auto* text = static_cast<const char*>(value);
    // The reported length counts the NUL, so 1.20 gives 5.
    EXPECT_EQ(length, std::strlen(text) + 1) << path;
    return text;
}

TEST(VersionInfo, ReadsTheResourceOfABuiltProgram) {
    const std::vector<uint8_t> data = ReadInfo(Self().c_str());
    ASSERT_FALSE(data.empty());

    const void* value = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(win::VerQueryValue(data.data(), "\\", &value, &length));
    ASSERT_EQ(length, sizeof(win::VS_FIXEDFILEINFO));
    win::VS_FIXEDFILEINFO fixed{};
    // Copied out and not cast, as the block is plain bytes with no promise of alignment.
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    // The major number is in the high word and the minor in the low one: 1.20 gives 1 and 0x14,
    // which is 20.
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00010014u);
    EXPECT_EQ(fixed.dwFileVersionLS, 0u);
    EXPECT_EQ(fixed.dwFileType, win::VFT_APP);

    // The two words, language and then code page, name the string table. Printed as hex digits
    // they make 040904e4, which with its NUL fills the 9 bytes of table.
    ASSERT_TRUE(win::VerQueryValue(data.data(), "\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    uint16_t words[2];
    std::memcpy(words, value, sizeof words);
    EXPECT_EQ(words[0], 0x0409);
    EXPECT_EQ(words[1], 0x04E4);
    char table[9];
    std::snprintf(table, sizeof table, "%04x%04x", words[0], words[1]);
    const std::string prefix = std::string("\\StringFileInfo\\") + table + "\\";

    EXPECT_EQ(QueryString(data.data(), prefix + "CompanyName"), "Kiv Software");
    EXPECT_EQ(QueryString(data.data(), prefix + "FileDescription"), "Kiv Platform Version Tests");
    EXPECT_EQ(QueryString(data.data(), prefix + "FileVersion"), "1.20");
    EXPECT_EQ(QueryString(data.data(), prefix + "InternalName"), "platform_version_tests");
    EXPECT_EQ(QueryString(data.data(), prefix + "LegalCopyright"),
              "Copyright (C) 2026 Kiv Software");
    EXPECT_EQ(QueryString(data.data(), prefix + "OriginalFilename"), "platform_version_tests");
    EXPECT_EQ(QueryString(data.data(), prefix + "ProductName"), "Kiv Pro");
    EXPECT_EQ(QueryString(data.data(), prefix + "ProductVersion"), "1.20");
    // Keys without regard to case; a missing string is no answer.
    EXPECT_EQ(QueryString(data.data(), "\\stringfileinfo\\040904E4\\fileversion"), "1.20");
    EXPECT_EQ(QueryString(data.data(), prefix + "Comments"), "<none>");
    // FileVersion exists, but under another table, and the query does not fall back to that one.
    EXPECT_EQ(QueryString(data.data(), "\\StringFileInfo\\04070000\\FileVersion"), "<none>");
}

TEST(VersionInfo, FindsALibraryByItsWindowsName) {
    // The Windows form of the name, in capitals and with .DLL, must lead to kivvertestlib.so in
    // the program's directory.
    const std::vector<uint8_t> data = ReadInfo("KIVVERTESTLIB.DLL");
    ASSERT_FALSE(data.empty());
    const void* value = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(win::VerQueryValue(data.data(), "\\", &value, &length));
    win::VS_FIXEDFILEINFO fixed{};
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00020003u);
    EXPECT_EQ(fixed.dwFileType, win::VFT_DLL);
    EXPECT_EQ(QueryString(data.data(), "\\StringFileInfo\\040904e4\\OriginalFilename"),
              "kivvertestlib.so");
    EXPECT_EQ(QueryString(data.data(), "\\StringFileInfo\\040904e4\\InternalName"), "KIVVERTEST");
}

// Gives these tests the temporary directories under a suite name of their own.
class VersionFiles : public kivtest::TempWindirTest {};

TEST_F(VersionFiles, FilesWithoutAResourceHaveNoVersionInformation) {
    const std::string program = ReadText(Self());
    ASSERT_GT(program.size(), 4096u);
    WriteText(work / "text.txt", "just text\n");
    // Four magic bytes with no header behind them. The literal is split because the hex escape
    // would otherwise take the E as one more digit.
    WriteText(work / "short.elf",
              "\x7F"
              "ELF");
    // The ELF header stays whole here, but what it points to in the second half is gone.
    WriteText(work / "truncated", program.substr(0, program.size() / 2));
    WriteText(work / "gtestless", ReadText("/bin/sh"));
    std::string badOffsets = program;
    // Section header offset (64-bit ELF, offset 0x28) far past the end.
    std::memset(badOffsets.data() + 0x28, 0x7F, 8);
    WriteText(work / "badoffsets", badOffsets);
    std::string manySections = program;
    // The count is stored low byte first, so the two bytes make 0xFEFF, a claim of 65279 sections.
    manySections[0x3C] = '\xFF';  // e_shnum
    manySections[0x3D] = '\xFE';
    WriteText(work / "manysections", manySections);

    // A missing file and an empty name get the same answer as a damaged file: size 0 and no data.
    for (const char* name : {"text.txt", "short.elf", "truncated", "gtestless", "badoffsets",
                             "manysections", "missing.dll", "/etc/hostname", ""}) {
        uint32_t handle = 0;
        EXPECT_EQ(win::GetFileVersionInfoSize(name, &handle), 0u) << name;
        char buffer[64];
        EXPECT_FALSE(win::GetFileVersionInfo(name, 0, sizeof buffer, buffer)) << name;
    }
}

TEST_F(VersionFiles, DamagedElfHeadersNeverCrash) {
    const std::string library = ReadText(win::ProgramDirectory() / "kivvertestlib.so");
    ASSERT_GT(library.size(), 1024u);
    uint64_t sectionTable = 0;
    // This header field holds the offset of the section header table. It must lie inside the file,
    // or the remainder taken below would have no valid range.
    std::memcpy(&sectionTable, library.data() + 0x28, sizeof sectionTable);
    ASSERT_LT(sectionTable, library.size());
    std::mt19937 random(99);
    const std::filesystem::path file = work / "damaged.so";
    for (int round = 0; round < 300; ++round) {
        std::string damaged = library;
        // Four bytes change in a round. About half fall in the first 64, the ELF header, and the
        // others between the section header table and the end of the file.
        for (int i = 0; i < 4; ++i) {
            // Into the ELF header or the section header table.
            const size_t at = (random() % 2 == 0)
                                  ? random() % 64
                                  : sectionTable + random() % (library.size() - sectionTable);
            damaged[at] = static_cast<char>(random());
        }
        WriteText(file, damaged);
        // The handle pointer may be null.
        const uint32_t size = win::GetFileVersionInfoSize(file.c_str(), nullptr);
        // Finding nothing is an accepted outcome of the damage.
        if (size == 0) continue;
        // What is still found is a well-formed block.
        std::vector<uint8_t> data(size);
        ASSERT_TRUE(win::GetFileVersionInfo(file.c_str(), 0, size, data.data()));
        const void* value = nullptr;
        uint32_t length = 0;
        EXPECT_TRUE(win::VerQueryValue(data.data(), "\\", &value, &length));
    }
}

TEST_F(VersionFiles, ACutCopyStaysInsideTheCallersBuffer) {
    const std::vector<uint8_t> whole = ReadInfo(Self().c_str());
    ASSERT_GT(whole.size(), 200u);
    // Enough for the root header and the fixed info, which end at byte 72 in the layout checked
    // below, but not for the strings after them.
    std::vector<uint8_t> cut(120);
    ASSERT_TRUE(win::GetFileVersionInfo(Self().c_str(), 0, cut.size(), cut.data()));
    // The length word at the start is lowered to the buffer's size. VerQueryValue is given no
    // size, so this word is what stops it at the end of the buffer.
    EXPECT_EQ(cut[0] | (cut[1] << 8), 120);
    const void* value = nullptr;
    uint32_t length = 0;
    EXPECT_TRUE(win::VerQueryValue(cut.data(), "\\", &value, &length));
    // The translation lies beyond the cut, so it must count as missing and not be read from past
    // the buffer.
    EXPECT_FALSE(win::VerQueryValue(cut.data(), "\\VarFileInfo\\Translation", &value, &length));
}

// A valid resource; the tests for refusal change one field of it at a time.
win::VersionResource Sample() {
    win::VersionResource resource;
    resource.description = "Kiv Pro Support DLL";
    resource.version = "1.10";
    resource.internalName = "KIVPROST";
    resource.originalFilename = "KIVPROST.DLL";
    resource.fileType = win::VFT_DLL;
    return resource;
}

// Reads a 16-bit number stored low byte first, so the bytes 15 00 give 21. The caller must make
// sure that at + 1 is inside the block.
uint16_t Word(const std::vector<uint8_t>& block, size_t at) {
    return static_cast<uint16_t>(block[at] | (block[at + 1] << 8));
}

TEST(BuildVersionInfo, LaysOutSixteenBitNodes) {
    const std::vector<uint8_t> block = win::BuildVersionInfo(Sample()).value();
    ASSERT_GT(block.size(), 100u);
    // A node begins with its whole length, then the length of its value, and its key follows at
    // byte 4. 52 is the size of the fixed info.
    EXPECT_EQ(Word(block, 0), block.size());
    EXPECT_EQ(Word(block, 2), 52);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[4]), 16),
              std::string("VS_VERSION_INFO\0", 16));
    // Fixed info at 20 (4 + 16, already aligned), first child at 72.
    EXPECT_EQ(Word(block, 20), 0x04BD);
    EXPECT_EQ(Word(block, 22), 0xFEEF);
    // The child starts at 20 + 52 = 72, and its key comes after 4 bytes of lengths, at 76.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[76]), 15),
              std::string("StringFileInfo\0", 15));

    // "FileVersion" node: key of 12 bytes ends at 16, value "1.10" and NUL.
    const std::string key("FileVersion\0", 12);
    const auto start = std::search(block.begin(), block.end(), key.begin(), key.end());
    ASSERT_NE(start, block.end());
    // The search finds the key, and the node begins 4 bytes before it with the two length words.
    const size_t node = static_cast<size_t>(start - block.begin()) - 4;
    EXPECT_EQ(node % 4, 0u);
    // 4 bytes of lengths, 12 of key and 5 of value make 21. Padding up to the next multiple of 4
    // is not counted.
    EXPECT_EQ(Word(block, node), 21);
    EXPECT_EQ(Word(block, node + 2), 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[node + 16]), 5),
              std::string("1.10\0", 5));
}

TEST(BuildVersionInfo, RefusesBadVersionsAndOversizedTexts) {
    win::VersionResource resource = Sample();
    resource.version = "one";
    EXPECT_FALSE(win::BuildVersionInfo(resource).ok());
    resource = Sample();
    // Lengths are 16-bit words, so a text of 70000 bytes cannot be described and must be refused,
    // not cut or wrapped.
    resource.description.assign(70000, 'x');
    EXPECT_FALSE(win::BuildVersionInfo(resource).ok());
}

TEST(ParseVersionNumber, MajorMinorAndFourParts) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t high;
        uint32_t low;
    };
    // Parts are whole numbers, so 1.10 has the minor number 10, or 0x0A. Each must fit in 16 bits,
    // which rules out 70000. One part is too few, five are too many, and a trailing dot leaves an
    // empty part.
    const Case cases[] = {{"1.10", true, 0x0001000A, 0},
                          {"1.20", true, 0x00010014, 0},
                          {"2.0", true, 0x00020000, 0},
                          {"1.2.3.4", true, 0x00010002, 0x00030004},
                          {"1", false, 0, 0},
                          {"1.x", false, 0, 0},
                          {"1.10.", false, 0, 0},
                          {"70000.1", false, 0, 0},
                          {"1.2.3.4.5", false, 0, 0},
                          {"", false, 0, 0}};
    for (const Case& c : cases) {
        const base::Result<win::VersionNumber> number = win::ParseVersionNumber(c.text);
        EXPECT_EQ(number.ok(), c.ok) << c.text;
        // The numbers may be looked at only when parsing succeeded; a failed result holds none.
        if (c.ok && number) {
            EXPECT_EQ(number->high, c.high) << c.text;
            EXPECT_EQ(number->low, c.low) << c.text;
        }
    }
}

TEST(VerQueryValue, DamagedBlocksGiveNoAnswerAndNoReadOutside) {
    const std::vector<uint8_t> good = win::BuildVersionInfo(Sample()).value();
    const void* value = nullptr;
    uint32_t length = 0;

    std::vector<uint8_t> block = good;
    block[0] = block[1] = 0;  // root length 0
    EXPECT_FALSE(win::VerQueryValue(block.data(), "\\", &value, &length));

    block = good;
    block[72] = 0xFF;  // StringFileInfo longer than the root
    block[73] = 0xFF;
    EXPECT_FALSE(win::VerQueryValue(block.data(), "\\StringFileInfo\\040904E4\\FileVersion", &value,
                                    &length));
    // The damage is in a child, so the root's own value can still be read.
    EXPECT_TRUE(win::VerQueryValue(block.data(), "\\", &value, &length));

    // A string whose value length leaves out its NUL.
    block = good;
    const std::string key("FileVersion\0", 12);
    const size_t node = static_cast<size_t>(
        std::search(block.begin(), block.end(), key.begin(), key.end()) - block.begin() - 4);
    // The value is 1.10 with its NUL, 5 bytes. A length of 4 would hand out text without an end,
    // so the string is refused.
    block[node + 2] = 4;
    EXPECT_FALSE(win::VerQueryValue(block.data(), "\\StringFileInfo\\040904E4\\FileVersion", &value,
                                    &length));
    // A key without its NUL.
    block = good;
    // From byte 4 on there is no NUL left, so a search for the end of the key must stop at the
    // block's length.
    std::memset(&block[4], 'X', good.size() - 4);
    EXPECT_FALSE(win::VerQueryValue(block.data(), "\\", &value, &length));
    EXPECT_FALSE(win::VerQueryValue(nullptr, "\\", &value, &length));
    // The successful query above had set both outputs, so these checks show that a failed one
    // clears them.
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(length, 0u);

    // Random damage: every answer lies inside the block.
    std::mt19937 random(1234);
    const char* queries[] = {"\\", "\\VarFileInfo\\Translation",
                             "\\StringFileInfo\\040904e4\\CompanyName",
                             "\\StringFileInfo\\040904e4\\ProductVersion"};
    for (int round = 0; round < 2000; ++round) {
        block = good;
        for (int i = 0; i < 3; ++i) {
            // Bytes 0 and 1 are spared. They hold the root length, the one bound that
            // VerQueryValue has, and a larger value there would send it past the vector.
            block[random() % (block.size() - 2) + 2] = static_cast<uint8_t>(random());
        }
        for (const char* query : queries) {
            // A refusal is a valid answer to damage; what is accepted must lie within the block
            // from its first byte to its last.
            if (!win::VerQueryValue(block.data(), query, &value, &length)) continue;
            const auto* p = static_cast<const uint8_t*>(value);
            ASSERT_GE(p, block.data());
            ASSERT_LE(p + length, block.data() + block.size());
        }
    }
}

}  // namespace
