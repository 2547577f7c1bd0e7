// Where the fields of host screen records lie: the one place that the screen
// plug-in (which writes them), kivhost (which finds the display library) and
// the screen renderer (which draws them) take the layouts from. Offsets count
// from the record's count byte, as the writers build records; words are
// 16-bit little-endian. Standard library only, so any side may include it.
#pragma once

#include <cstdint>

// Record types.
inline constexpr uint8_t kLineRecordType = 1;
inline constexpr uint8_t kBoxRecordType = 6;
inline constexpr uint8_t kTextRecordType = 8;
inline constexpr uint8_t kPieSliceRecordType = 11;
inline constexpr uint8_t kButtonRecordType = 53;
inline constexpr uint8_t kDisplayLibraryRecordType = 59;

// Colour indices and fill-pattern numbers keep only their low bits.
inline constexpr uint8_t kColourMask = 0x0F;
inline constexpr uint8_t kPatternMask = 0x3F;

// Line, type 1, 12 bytes: colour, width, start point, end point.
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

// Display library, type 59: a 13-byte name field, then the parameter.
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
    switch (type) {
        case 3:
        case 4:
            return {4, 12};
        case 6:
        case 7:
            return {6, 14};
        case 12:
            return {4, 16};
        case 13:
            return {6, 18};
        case 22:
            return {7, 0};
        default:
            return {0, 0};
    }
}

// Shape types a bar graph can reuse (3, 4, 6, 7, 12, 13, 22).
constexpr bool IsShapeRecordType(uint8_t type) { return ShapeLayoutOf(type).rectOffset != 0; }
