/*
 * Builds each record in a zeroed local buffer and hands it to the sink in one call. The writers
 * share the same pattern: count byte, type, masked look bytes, then coordinates through PutRect.
 * ReadTextBox goes the other way, and its result supplies the bounds of the pie slice and the look
 * of the axis labels. WriteShapeBar instead patches a copy of an existing record, with LayoutOf
 * telling it where the rectangle belongs.
 */
#include "screengen/graph_records.h"

#include <algorithm>
#include <cstring>

namespace {

// These sizes include the count byte itself, so the count stored in a record is the size minus 1.
constexpr std::size_t kLineRecordSize = 12;
constexpr std::size_t kBoxRecordSize = 14;
constexpr std::size_t kPieSliceRecordSize = 22;
constexpr std::size_t kTextHeaderSize = 15;  // count, type, 4 font bytes, flags, rectangle

constexpr uint8_t kColourBits = 0x0F;
constexpr uint8_t kPatternBits = 0x3F;
constexpr uint8_t kPieWidthBits = 0x7F;
constexpr uint8_t kPiePatternFlag = 0x40;
constexpr uint8_t kCentreFlag = 0x10;
constexpr uint8_t kRightAlignFlag = 0x20;

// Going through an unsigned word makes negative and oversized values well defined: -2 is stored as
// FE FF, and 70000 as 4464.
void PutWord(uint8_t* at, int32_t value) {
    const auto word = static_cast<uint16_t>(value);
    at[0] = static_cast<uint8_t>(word & 0xFF);
    at[1] = static_cast<uint8_t>(word >> 8);
}

int16_t GetWord(const uint8_t* at) {
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
}

// Fills 8 bytes with four words; it also serves for pairs of points, such as a line's ends.
void PutRect(uint8_t* at, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    PutWord(at, x1);
    PutWord(at + 2, y1);
    PutWord(at + 4, x2);
    PutWord(at + 6, y2);
}

// Foreground in the low half, background in the high half: 3 and 10 give 0xA3.
uint8_t Colours(uint8_t fg, uint8_t bg) {
    return static_cast<uint8_t>((fg & kColourBits) | ((bg & kColourBits) << 4));
}

struct ShapeLayout {
    std::size_t rectOffset;
    std::size_t length;  // 0: the record's own length
};

// Gives the rectangle's offset and the full record length, count byte included, and returns false
// for a type it does not know, leaving the layout as it was.
bool LayoutOf(uint8_t type, ShapeLayout& layout) {
    switch (type) {
        case 3:
        case 4: layout = {4, 12}; return true;
        case 6:
        case 7: layout = {6, 14}; return true;
        case 12: layout = {4, 16}; return true;
        case 13: layout = {6, 18}; return true;
        case 22: layout = {7, 0}; return true;
        default: return false;
    }
}

}  // namespace

TextBox ReadTextBox(const uint8_t* record) {
    TextBox box{};
    std::memcpy(box.font, record + 2, sizeof box.font);
    // Drops the upper bits of the byte, so a label later carries just the alignment flag chosen
    // for it.
    box.colour = record[6] & kColourBits;
    box.left = GetWord(record + 7);
    box.top = GetWord(record + 9);
    box.right = GetWord(record + 11);
    box.bottom = GetWord(record + 13);
    return box;
}

void WriteLine(RecordSink& out, uint8_t colour, uint8_t width, int32_t x1, int32_t y1,
               int32_t x2, int32_t y2) {
    uint8_t record[kLineRecordSize] = {};
    record[0] = kLineRecordSize - 1;
    record[1] = kLineRecordType;
    record[2] = colour & kColourBits;
    record[3] = width;
    PutRect(record + 4, x1, y1, x2, y2);
    out.Write(record);
}

void WriteBox(RecordSink& out, const BoxLook& look, int32_t x1, int32_t y1, int32_t x2,
              int32_t y2) {
    uint8_t record[kBoxRecordSize] = {};
    record[0] = kBoxRecordSize - 1;
    record[1] = kBoxRecordType;
    record[2] = look.lineColour & kColourBits;
    record[3] = look.lineWidth;
    record[4] = look.fillPattern & kPatternBits;
    record[5] = Colours(look.fgColour, look.bgColour);
    PutRect(record + 6, x1, y1, x2, y2);
    out.Write(record);
}

void WritePieSlice(RecordSink& out, const BoxLook& look, const TextBox& bounds, int32_t startX,
                   int32_t startY, int32_t endX, int32_t endY) {
    uint8_t record[kPieSliceRecordSize] = {};
    record[0] = kPieSliceRecordSize - 1;
    record[1] = kPieSliceRecordType;
    record[2] = look.lineColour & kColourBits;
    record[3] = look.lineWidth & kPieWidthBits;
    // The pattern is masked to 6 bits first, so it cannot disturb the flag above it: pattern 5
    // becomes 0x45.
    record[4] = static_cast<uint8_t>((look.fillPattern & kPatternBits) | kPiePatternFlag);
    record[5] = Colours(look.fgColour, look.bgColour);
    PutRect(record + 6, bounds.left, bounds.top, bounds.right, bounds.bottom);
    PutRect(record + 14, startX, startY, endX, endY);
    out.Write(record);
}

void WriteAxisLabel(RecordSink& out, const TextBox& box, LabelAlign align, int32_t x, int32_t y,
                    const char* text) {
    uint8_t record[kTextHeaderSize + kMaxLabelText + 1] = {};
    const std::size_t length = strnlen(text, kMaxLabelText);
    // Of the 15 header bytes one is the count itself, but the terminator adds one back, so the
    // count is 15 + length. The longest text, 240, gives exactly 255.
    record[0] = static_cast<uint8_t>(kTextHeaderSize + length);
    record[1] = kTextRecordType;
    std::memcpy(record + 2, box.font, sizeof box.font);
    record[6] = static_cast<uint8_t>((box.colour & kColourBits) |
                                     (align == LabelAlign::Centre ? kCentreFlag : kRightAlignFlag));
    PutRect(record + 7, x, y, x + 1, y + 1);
    std::memcpy(record + kTextHeaderSize, text, length);
    record[kTextHeaderSize + length] = '\0';
    out.Write(record);
}

void WriteShapeBar(RecordSink& out, const uint8_t* shape, int32_t x1, int32_t y1, int32_t x2,
                   int32_t y2) {
    ShapeLayout layout{};
    // The type is checked before anything is written, so an unknown shape leaves the output
    // untouched.
    if (!LayoutOf(shape[1], layout)) return;
    std::size_t length = layout.length != 0 ? layout.length : std::size_t{shape[0]} + 1;
    // The rectangle must lie inside what is written, and the count byte must
    // say what is written, or the host would lose its place in the screen.
    length = std::max(length, layout.rectOffset + 8);
    // The longest record is 255 + 1 bytes, which fits this buffer.
    uint8_t record[kShapeBufferSize] = {};
    // Bytes beyond the template's record are left over from earlier records in
    // the driver's buffer: a shorter record is padded with zeros instead.
    std::memcpy(record, shape, std::min<std::size_t>(std::size_t{shape[0]} + 1, length));
    // Replaces the count copied from the template: a type 3 record with count 20 is cut to 12
    // bytes and must say 11.
    record[0] = static_cast<uint8_t>(length - 1);
    PutRect(record + layout.rectOffset, x1, y1, x2, y2);
    out.Write(record);
}
