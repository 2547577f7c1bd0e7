// Walking the records of screen files, and finding the display library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screenfile/reader.h"

namespace {

using screenfile::Reader;
using screenfile::RecordView;

// Appending one value at a time keeps zero bytes in the string, which building it from a C string
// would end at. Values above 127, such as 0xFE, keep their bit pattern through the cast.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out += static_cast<char>(b);
    return out;
}

// The walk as text: one entry per item, "R<type>:<size>", "E", "T<size>".
std::string Walk(const std::string& file) {
    Reader reader(file);
    std::string walk = reader.Empty() ? "none" : "lead " + std::to_string(reader.Lead());
    RecordView record;
    // A truncated item does not end this loop. The reader must answer kEnd on the call after it,
    // or the walk would go on for ever.
    for (Reader::Item item; (item = reader.Next(record)) != Reader::Item::kEnd;) {
        switch (item) {
            case Reader::Item::kRecord:
                walk +=
                    " R" + std::to_string(record.TypeByte()) + ":" + std::to_string(record.size());
                break;
            case Reader::Item::kEmpty:
                walk += " E";
                break;
            case Reader::Item::kTruncated:
                walk += " T" + std::to_string(record.size());
                break;
            // Not reached, since the loop condition has already stopped on kEnd.
            case Reader::Item::kEnd:
                break;
        }
    }
    return walk;
}

TEST(ScreenReader, WalksRecordsZeroLengthBytesAndACutLastRecord) {
    const struct {
        std::string file;
        const char* walk;
    } cases[] = {
        {"", "none"},
        {Bytes({7}), "lead 7"},
        {Bytes({1, 2, 8, 0, 0, 0, 3, 1, 2, 3}), "lead 1 R8:3 E E R1:4"},
        // The count byte says 5, four bytes remain: the walk ends there.
        {Bytes({1, 1, 6, 5, 53, 1, 2, 3}), "lead 1 R6:2 T5"},
        {Bytes({0, 255}), "lead 0 T1"},
    };
    // The sizes in the walk include the count byte. In the third file the count 2 gives R8:3, the
    // two zero bytes give an E each, and the count 3 gives R1:4. In the last file the count 255
    // has nothing behind it, so the count byte alone remains as T1.
    for (const auto& c : cases) EXPECT_EQ(Walk(c.file), c.walk);
}

TEST(ScreenReader, RecordViewsReadLittleEndianWordsAndBoundedStrings) {
    // After the leading byte 1 the record is 11 bytes long, and offsets start at its count byte:
    // 10 at 0, the type 8 at 1, the words at 2 and 4, "ab" at 6 with its NUL at 8, and "cd" at 9
    // and 10.
    const std::string file = Bytes({1, 10, 8, 0xFE, 0xFF, 0x2C, 0x01, 'a', 'b', 0, 'c', 'd'});
    Reader reader(file);
    RecordView record;
    ASSERT_EQ(reader.Next(record), Reader::Item::kRecord);
    EXPECT_EQ(record.Type(), screenfile::RecordType::kText);
    EXPECT_EQ(record.Word(2), -2);
    EXPECT_EQ(record.Word(4), 300);
    EXPECT_EQ(record.StringAt(6), "ab");
    // The end lies one past the NUL at offset 8, which is where the next string would begin.
    EXPECT_EQ(record.StringEnd(6), 9);
    EXPECT_EQ(record.StringAt(9), "cd");  // no NUL: the record's end
    EXPECT_TRUE(record.Has(9, 2));
    // Two bytes from offset 10 would need offset 11, one past the record, while two from offset 9
    // just fit.
    EXPECT_FALSE(record.Has(10, 2));
}

TEST(ScreenReader, TheFirstWholeDisplayLibraryRecordNamesTheLibrary) {
    // Builds a whole record around a name field of exactly 13 bytes, padded with NULs. The count
    // leaves itself out: "Title" gives 1 + 13 + 5 + 1 = 20.
    auto library = [](const std::string& name, const std::string& parameter) {
        std::string field = name;
        field.resize(13, '\0');
        const std::string body = "\x3b" + field + parameter + '\0';
        return static_cast<char>(body.size()) + body;
    };
    // A record that ends before its parameter does not count; a name field
    // without its NUL gives its 13 bytes.
    const std::string shortRecord = Bytes({13, 59, 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // The zero byte and the short record stand in front, so the search has to step over both. The
    // short one has 12 bytes after its type, one less than the name field alone needs.
    const std::string file = Bytes({1, 0}) + shortRecord + library("KIVPROST.DLL", "Title") +
                             library("OTHER.DLL", "Second");
    const auto found = screenfile::FindDisplayLibrary(file);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "KIVPROST.DLL");
    EXPECT_EQ(found->parameter, "Title");

    // Thirteen letters fill the field, so the parameter's "p" follows the name directly. Reading
    // on to the next NUL would give a name with that "p" at its end.
    const auto full = screenfile::FindDisplayLibrary("\x01" + library("ABCDEFGHIJKLM", "p"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->name, "ABCDEFGHIJKLM");
    EXPECT_FALSE(screenfile::FindDisplayLibrary("\x01" + shortRecord));
    EXPECT_FALSE(screenfile::FindDisplayLibrary(""));
}

}  // namespace
