// The host screen file format: what the reader (reader.h) and the writers
// (writer.h) share. A screen file is one leading byte followed by records;
// each record is a count byte and that many bytes, the first of them the
// record's type. A count byte of 0 stands for no record.
//
// Offsets count from the record's count byte, as the writers build records;
// words are 16-bit little-endian. Standard library only, so any side (the
// screen plug-in, kivhost, kivscr, the renderer) may include it.
#pragma once

#include <array>
#include <cstdint>

namespace screenfile {

// A record is at most 256 bytes with its count byte; the buffers that hold
// one are 260 bytes, so that a text read to its end stays inside them.
inline constexpr int kMaxRecordSize = 256;
inline constexpr int kRecordBufferSize = 260;
using RecordBuffer = std::array<uint8_t, kRecordBufferSize>;

// The record types the suite reads or writes. A file may hold any other
// value too; a record of a type not named here is carried through as it is.
enum class RecordType : uint8_t {
    kLine = 1,
    kOutlinedRect = 3,
    kOutlinedEllipse = 4,
    kBox = 6,
    kFilledEllipse = 7,
    kText = 8,
    kPieSlice = 11,
    kOutlinedRoundRect = 12,
    kFilledRoundRect = 13,
    kPanel = 22,
    kButton = 53,
    kDisplayLibrary = 59,
};

struct Point {
    int16_t x;
    int16_t y;
};

struct Rect {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

inline constexpr int kPointSize = 4;
inline constexpr int kRectSize = 8;

// Colour indices and fill-pattern numbers keep only their low bits.
inline constexpr uint8_t kColourMask = 0x0F;
inline constexpr uint8_t kPatternMask = 0x3F;

// Line, type 1, 12 bytes: colour, width, start point, end point. The
// outlined shapes (3, 4, 12) begin the same way: colour, width, rectangle.
inline constexpr int kLineRecordLength = 12;
inline constexpr int kLineColourOffset = 2;
inline constexpr int kLineWidthOffset = 3;
inline constexpr int kLineFromOffset = 4;
inline constexpr int kLineToOffset = 8;

// Box, type 6, 14 bytes, and pie slice, type 11, 22 bytes, share their first
// fields: outline colour, outline width, fill pattern, fg (low) and bg (high)
// colours, rectangle. The pie slice adds its start and end points.
inline constexpr int kBoxRecordLength = 14;
inline constexpr int kPieSliceRecordLength = 22;
inline constexpr int kFillOutlineColourOffset = 2;
inline constexpr int kFillOutlineWidthOffset = 3;
inline constexpr int kFillPatternOffset = 4;
inline constexpr int kFillColoursOffset = 5;
inline constexpr int kFillRectOffset = 6;
inline constexpr int kPieStartOffset = 14;
inline constexpr int kPieEndOffset = 18;
inline constexpr uint8_t kPieWidthMask = 0x7F;
inline constexpr uint8_t kPiePatternFlag = 0x40;  // always set in a pie slice's pattern byte

// The rounded rectangles' corner width and height: type 12 at 12, type 13 at 14.
inline constexpr int kRoundRectCornerOffset = 12;
inline constexpr int kFilledRoundRectCornerOffset = 14;

// Text records: bytes 2-5 the font (byte 4 the line height), byte 6 colour
// and flags, bytes 7-14 the rectangle, the text from byte 15.
inline constexpr int kTextFontOffset = 2;
inline constexpr int kTextFontSize = 4;
inline constexpr int kTextLineHeightOffset = 4;
inline constexpr int kTextAttributeOffset = 6;
inline constexpr int kTextRectOffset = 7;
inline constexpr int kTextOffset = 15;
inline constexpr uint8_t kTextColourMask = 0x0F;
inline constexpr uint8_t kTextCentred = 0x10;       // centre the text on x1
inline constexpr uint8_t kTextRightAligned = 0x20;  // the text's right end on x1
inline constexpr uint8_t kTextFlag6 = 0x40;         // carried through, no meaning here
inline constexpr uint8_t kTextFlag7 = 0x80;
// The longest text a record can carry, so that the count fits its byte.
inline constexpr int kMaxRecordText = 240;
inline constexpr int kMaxListRowText = 239;

// Buttons, type 53: byte 2 carried through, byte 3 the action, then
// NUL-terminated strings: the button's text, or for a plug-in call the
// library name and the parameter.
inline constexpr int kButtonTagOffset = 2;
inline constexpr int kButtonActionOffset = 3;
inline constexpr int kButtonTextOffset = 4;
inline constexpr uint8_t kButtonActionHostDefined = 2;
inline constexpr uint8_t kButtonActionCallPlugin = 3;

// Display library, type 59: a 13-byte name field (the name, its NUL, zero
// padding), then the parameter.
inline constexpr int kDisplayLibraryNameOffset = 2;
inline constexpr int kDisplayLibraryNameField = 13;
inline constexpr int kDisplayLibraryParameterOffset = 15;

// Shape records (types 3, 4, 6, 7, 12, 13, 22): where their rectangle lies
// and how many bytes a rewritten shape takes (0: its own count + 1).
struct ShapeLayout {
    int rectOffset;  // 0: not a shape type
    int length;
};

constexpr ShapeLayout ShapeLayoutOf(uint8_t type) {
    switch (static_cast<RecordType>(type)) {
        case RecordType::kOutlinedRect:
        case RecordType::kOutlinedEllipse:
            return {4, 12};
        case RecordType::kBox:
        case RecordType::kFilledEllipse:
            return {6, 14};
        case RecordType::kOutlinedRoundRect:
            return {4, 16};
        case RecordType::kFilledRoundRect:
            return {6, 18};
        case RecordType::kPanel:
            return {7, 0};
        default:
            return {0, 0};
    }
}

// Shape types a bar graph can reuse (3, 4, 6, 7, 12, 13, 22).
constexpr bool IsShapeRecordType(uint8_t type) { return ShapeLayoutOf(type).rectOffset != 0; }

}  // namespace screenfile
