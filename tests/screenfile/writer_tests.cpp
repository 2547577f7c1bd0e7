// The record writers of generated screens, byte by byte.
#include "screenfile/writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace screenfile;

// Each test runs a writer against a sink in memory and compares the bytes. A record starts with a
// count that leaves out the count byte itself, so a record of n bytes starts with n - 1.
class RecordWriters : public ::testing::Test {
  protected:
    // What the writer hands to its sink.
    template <typename Write>
    std::string Written(Write write) {
        // A new sink for each call, so the result holds the bytes of this one write and offset 0
        // is the record's count.
        ByteSink sink;
        write(sink);
        return sink.bytes;
    }

    static std::string Bytes(std::initializer_list<int> bytes) {
        std::string out;
        for (int b : bytes) out += static_cast<char>(b);
        return out;
    }

    // A template text record: font 1 2 14 3, colour 7 with flags 0xC0, rect 10,20,110,160.
    static constexpr uint8_t kTemplate[16] = {15, 8,  1, 2,   14, 3,   0xC7, 10,
                                              0,  20, 0, 110, 0,  160, 0,    0};
};

TEST_F(RecordWriters, LineRecord) {
    // The count 11 is the type, the colour, the width and four words of two bytes each, low byte
    // first.
    EXPECT_EQ(Written([](RecordSink& f) {
                  WriteLineRecord(f, 12, 2, {10, 20}, {30, 40});
              }),
              Bytes({0x0B, 0x01, 0x0C, 0x02, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00, 0x28, 0x00}));
    // Only the colour's low 4 bits are written; coordinates are signed words.
    EXPECT_EQ(Written([](RecordSink& f) {
                  // 0x1F loses its high bits and becomes 0x0F. The word -2 is written as FE FF,
                  // 300 as 2C 01 and -1 as FF FF.
                  WriteLineRecord(f, 0x1F, 1, {-2, 0}, {300, -1});
              }),
              Bytes({11, 1, 0x0F, 1, 0xFE, 0xFF, 0, 0, 0x2C, 0x01, 0xFF, 0xFF}));
}

TEST_F(RecordWriters, BoxAndPieSliceRecords) {
    EXPECT_EQ(Written([](RecordSink& f) {
                  // 0x13 is cut to 3 and 0x7F to its low six bits, 0x3F. The last two colours
                  // share a byte: 0x15 gives the low half 5 and 0x2A the high half A, together
                  // 0xA5.
                  WriteBoxRecord(f, 0x13, 2, 0x7F, 0x15, 0x2A, {1, 2, 3, 4});
              }),
              Bytes({13, 6, 0x03, 2, 0x3F, 0xA5, 1, 0, 2, 0, 3, 0, 4, 0}));
    EXPECT_EQ(Written([](RecordSink& f) {
                  // 0xFF comes out as 0x7F, and 5 as 0x45 with the bit 0x40 added. The values 2
                  // and 3 share the byte 0x32, the later one in the high half. The rectangle and
                  // the two points then follow as eight words.
                  WritePieSliceRecord(f, 7, 0xFF, 5, 2, 3, {0, 0, 100, 100}, {50, 100}, {20, 30});
              }),
              Bytes({21, 11,  7, 0x7F, 0x45, 0x32, 0, 0,  0, 0,  100,
                     0,  100, 0, 50,   0,    100,  0, 20, 0, 30, 0}));
}

TEST_F(RecordWriters, ListRowCarriesTheFillerByte) {
    // Font, colour and flags come from the template, while the rectangle and the text come from
    // the arguments. The count is 14 bytes up to the end of the rectangle, 3 letters, the NUL and
    // one filler byte: 19.
    std::string row = Written([](RecordSink& f) {
        WriteListRowRecord(f, kTemplate, {10, 34, 110, 48}, "Bob");
    });
    EXPECT_EQ(row,
              Bytes({19, 8, 1, 2, 14, 3, 0xC7, 10, 0, 34, 0, 110, 0, 48, 0, 'B', 'o', 'b', 0, 0}));
    EXPECT_EQ(row.size(), 20u);
}

TEST_F(RecordWriters, TextsAreCutSoTheCountFitsItsByte) {
    const std::string longText(300, 'x');
    std::string text =
        Written([&](RecordSink& f) { WriteTextRecord(f, kTemplate, longText.c_str()); });
    // A count byte can say 255 at most, so a record ends at 256 bytes: 15 before the text, 240
    // characters and the NUL.
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 255);
    EXPECT_EQ(text.substr(15, 240), longText.substr(0, 240));
    EXPECT_EQ(text.back(), '\0');

    std::string row = Written([&](RecordSink& f) {
        WriteListRowRecord(f, kTemplate, {0, 0, 1, 1}, longText.c_str());
    });
    ASSERT_EQ(row.size(), 256u);
    EXPECT_EQ(static_cast<unsigned char>(row[0]), 255);
    // One character less than in a text record, because the filler byte after the NUL also has to
    // fit: 15 + 239 + 2 = 256.
    EXPECT_EQ(row.substr(15, 239), longText.substr(0, 239));
}

TEST_F(RecordWriters, AxisLabelsKeepFontAndColourAndSetOneFlag) {
    // The template's colour byte 0xC7 keeps its low half 7, loses the flags 0xC0 and gains 0x10
    // for centred, giving 0x17. The rectangle is one unit wide and high from the given point:
    // 40,165 to 41,166.
    EXPECT_EQ(Written([](RecordSink& f) {
                  WriteAxisLabelRecord(f, kTemplate, LabelAlign::kCentred, {40, 165}, "Jan");
              }),
              Bytes({18, 8, 1, 2, 14, 3, 0x17, 40, 0, 165, 0, 41, 0, 166, 0, 'J', 'a', 'n', 0}));
    EXPECT_EQ(
        Written([](RecordSink& f) {
            // Right alignment sets 0x20 instead, giving 0x27. The unit is also added to a negative
            // coordinate: -3 (FD FF) becomes -2 (FE FF).
            WriteAxisLabelRecord(f, kTemplate, LabelAlign::kRightAligned, {0, -3}, "10%");
        }),
        Bytes({18, 8, 1, 2, 14, 3, 0x27, 0, 0, 0xFD, 0xFF, 1, 0, 0xFE, 0xFF, '1', '0', '%', 0}));
}

TEST_F(RecordWriters, CapturedShapesGetTheBarsRectangle) {
    struct Case {
        // The type decides where the rectangle starts and how long the whole record is, its count
        // byte included. Types 12, 13 and 22 have more bytes after the eight of the rectangle, for
        // example 4 + 8 + 4 = 16 for type 12.
        uint8_t type;
        int rectOffset;
        int length;
    };
    const Case cases[] = {{3, 4, 12},  {4, 4, 12},  {6, 6, 14}, {7, 6, 14},
                          {12, 4, 16}, {13, 6, 18}, {22, 7, 21}};
    for (const Case& c : cases) {
        uint8_t shape[260] = {};
        // The filling values run from 0xA0 to 0xAF, so a copied byte cannot be mistaken for one of
        // the new rectangle's, which are 0 to 4.
        for (int i = 0; i < 260; ++i) shape[i] = static_cast<uint8_t>(0xA0 + i % 16);
        shape[1] = c.type;
        // Type 22 writes its own length; the others their fixed one, whatever the count said.
        shape[0] = c.type == 22 ? 20 : 30;
        std::string written = Written([&](RecordSink& f) {
            WriteShapeRecord(f, shape, {1, 2, 3, 4});
        });
        ASSERT_EQ(written.size(), static_cast<size_t>(c.length)) << int(c.type);
        EXPECT_EQ(static_cast<unsigned char>(written[0]), c.length - 1) << int(c.type);
        EXPECT_EQ(written.substr(c.rectOffset, 8), Bytes({1, 0, 2, 0, 3, 0, 4, 0})) << int(c.type);
        for (int i = 2; i < c.length; ++i) {
            // These eight bytes were compared with the new rectangle above. The bytes around them
            // must still be those of the captured shape.
            if (i >= c.rectOffset && i < c.rectOffset + 8) continue;
            EXPECT_EQ(static_cast<uint8_t>(written[i]), shape[i]) << int(c.type) << " byte " << i;
        }
    }
}

TEST_F(RecordWriters, PluginCallsAndTheDisplayLibraryCutTheirParameterToTheRecord) {
    // The count 21 is the type, the tag 9, the action 3, the name with its NUL (11) and the
    // parameter with its NUL (7).
    EXPECT_EQ(Written([](RecordSink& f) { WritePluginCallRecord(f, 9, "KIVPRO.DLL", "T UL=2"); }),
              Bytes({21, 53, 9, 3, 'K', 'I', 'V', 'P', 'R', 'O', '.', 'D', 'L', 'L', 0, 'T', ' ',
                     'U', 'L', '=', '2', 0}));
    std::string library = Written([](RecordSink& f) {
        WriteDisplayLibraryRecord(f, "KIVPROST.DLL", "Title");
    });
    EXPECT_EQ(library, Bytes({20, 59, 'K', 'I', 'V', 'P', 'R', 'O', 'S', 'T', '.', 'D', 'L', 'L',
                              0, 'T', 'i', 't', 'l', 'e', 0}));

    // 240 characters of a parameter after the 15 bytes before it: 256 bytes in all.
    const std::string longParameter(300, 'p');
    // Both records reach their parameter at offset 15, by different ways: the plug-in call has a
    // tag and an action before a name of 10 letters, the library record a name of 12 letters
    // directly after its type. One set of checks therefore serves both.
    for (const std::string& record :
         {Written([&](RecordSink& f) {
              WritePluginCallRecord(f, 1, "KIVPRO.DLL", longParameter.c_str());
          }),
          Written([&](RecordSink& f) {
              WriteDisplayLibraryRecord(f, "KIVPROST.DLL", longParameter.c_str());
          })}) {
        ASSERT_EQ(record.size(), 256u);
        EXPECT_EQ(static_cast<unsigned char>(record[0]), 255);
        EXPECT_EQ(record.substr(15, 240), longParameter.substr(0, 240));
        EXPECT_EQ(record.back(), '\0');
    }
}

}  // namespace
