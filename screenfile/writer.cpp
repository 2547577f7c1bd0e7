/*
 * Builds each record in a local buffer and passes it to the sink in a single Write call.
 * WriteRecord takes the size from the count byte, so that byte has to be right before the call:
 * fixed-size records set it when the buffer is initialised, those with text once the text's length
 * is known. Texts are cut so that a record never exceeds 256 bytes, the most a count byte can
 * describe.
 */
#include "screenfile/writer.h"

#include <cstring>

#include "base/endian.h"

namespace screenfile {
namespace {

// The cast keeps the bit pattern, so negative coordinates survive: -2 becomes 0xFFFE and is stored
// as FE FF.
void PutWord(uint8_t* at, int16_t value) { base::WriteLE16(at, static_cast<uint16_t>(value)); }

void PutRect(uint8_t* at, const Rect& rect) {
    PutWord(at, rect.left);
    PutWord(at + 2, rect.top);
    PutWord(at + 4, rect.right);
    PutWord(at + 6, rect.bottom);
}

void PutPoint(uint8_t* at, Point point) {
    PutWord(at, point.x);
    PutWord(at + 2, point.y);
}

// Looks at no more than `limit` characters, so a long text is not scanned to its end just to be
// cut.
size_t BoundedLength(const char* text, size_t limit) { return strnlen(text, limit); }

// Appends a text and its NUL to a record being built; false when it would
// not fit the count byte.
bool AppendString(uint8_t* record, int& length, const char* text) {
    const size_t size = std::strlen(text) + 1;
    // On failure neither the record nor `length` has changed.
    if (length + size > kMaxRecordSize) return false;
    std::memcpy(record + length, text, size);
    length += static_cast<int>(size);
    return true;
}

// Appends `text`, cut so that the record's count stays a byte.
void AppendLastString(uint8_t* record, int& length, const char* text) {
    char cut[kMaxRecordSize];
    // One byte is kept back for the NUL. With `length` at 15 there is room for 240 characters;
    // these and the NUL bring the record to exactly 256 bytes, a count of 255. `length` must not
    // exceed 255 here, or the subtraction goes negative and becomes a huge size.
    const size_t room = static_cast<size_t>(kMaxRecordSize - 1 - length);
    const size_t size = BoundedLength(text, room);
    std::memcpy(cut, text, size);
    cut[size] = '\0';
    AppendString(record, length, cut);
}

uint8_t Type(RecordType type) { return static_cast<uint8_t>(type); }

}  // namespace

void WriteRecord(RecordSink& output, const uint8_t* record) {
    // Widened before adding, so a count of 255 gives 256 bytes.
    output.Write(record, static_cast<size_t>(record[0]) + 1);
}

void WriteLineRecord(RecordSink& output, uint8_t colour, uint8_t width, Point from, Point to) {
    // The count leaves out its own byte, hence 11 for a 12-byte record.
    uint8_t record[kLineRecordLength] = {kLineRecordLength - 1, Type(RecordType::kLine)};
    record[kLineColourOffset] = colour & kColourMask;
    record[kLineWidthOffset] = width;
    PutPoint(record + kLineFromOffset, from);
    PutPoint(record + kLineToOffset, to);
    WriteRecord(output, record);
}

void WriteBoxRecord(RecordSink& output, uint8_t outlineColour, uint8_t outlineWidth,
                    uint8_t fillPattern, uint8_t fgColour, uint8_t bgColour, const Rect& rect) {
    uint8_t record[kBoxRecordLength] = {kBoxRecordLength - 1, Type(RecordType::kBox)};
    record[kFillOutlineColourOffset] = outlineColour & kColourMask;
    record[kFillOutlineWidthOffset] = outlineWidth;
    record[kFillPatternOffset] = fillPattern & kPatternMask;
    // Two colours share one byte: fg 1 and bg 14 give 0xE1. Masking first keeps an index above 15
    // from spilling into the other half.
    record[kFillColoursOffset] =
        static_cast<uint8_t>((fgColour & kColourMask) | (bgColour & kColourMask) << 4);
    PutRect(record + kFillRectOffset, rect);
    WriteRecord(output, record);
}

void WritePieSliceRecord(RecordSink& output, uint8_t outlineColour, uint8_t outlineWidth,
                         uint8_t fillPattern, uint8_t fgColour, uint8_t bgColour,
                         const Rect& bounds, Point start, Point end) {
    uint8_t record[kPieSliceRecordLength] = {kPieSliceRecordLength - 1,
                                             Type(RecordType::kPieSlice)};
    record[kFillOutlineColourOffset] = outlineColour & kColourMask;
    // Unlike a box, a pie slice keeps only seven bits of the width, so 130 would be stored as 2.
    record[kFillOutlineWidthOffset] = outlineWidth & kPieWidthMask;
    // The flag lies just above the six pattern bits and cannot clash with them: pattern 5 is
    // stored as 0x45.
    record[kFillPatternOffset] =
        static_cast<uint8_t>((fillPattern & kPatternMask) | kPiePatternFlag);
    record[kFillColoursOffset] =
        static_cast<uint8_t>((fgColour & kColourMask) | (bgColour & kColourMask) << 4);
    PutRect(record + kFillRectOffset, bounds);
    PutPoint(record + kPieStartOffset, start);
    PutPoint(record + kPieEndOffset, end);
    WriteRecord(output, record);
}

// The text records below fill every byte they write (the count, the header,
// the text and its NUL), so their buffers are not cleared first: a screen
// writes hundreds of them.

void WriteTextRecord(RecordSink& output, const uint8_t* header, const char* text) {
    uint8_t record[kRecordBufferSize];
    // Copies the type, font, attributes and rectangle in one go. The header's count is skipped
    // because it belongs to the header's own text.
    std::memcpy(record + 1, header + 1, kTextOffset - 1);
    const size_t length = BoundedLength(text, kMaxRecordText);
    std::memcpy(record + kTextOffset, text, length);
    record[kTextOffset + length] = '\0';
    // The NUL is the last byte of the record, so its offset equals the count: "abc" puts it at 18,
    // and 19 bytes are written. The longest text, 240 characters, gives 255.
    record[0] = static_cast<uint8_t>(kTextOffset + length);
    WriteRecord(output, record);
}

void WriteListRowRecord(RecordSink& output, const uint8_t* templateRecord, const Rect& rect,
                        const char* text) {
    uint8_t record[kRecordBufferSize];
    std::memcpy(record + 1, templateRecord + 1, kTextOffset - 1);
    // Must follow the copy above, which also brings in the template's rectangle.
    PutRect(record + kTextRectOffset, rect);
    // One character less than in a plain text record, because the filler byte takes its place: 16
    // + 239 is again 255.
    const size_t length = BoundedLength(text, kMaxListRowText);
    std::memcpy(record + kTextOffset, text, length);
    record[kTextOffset + length] = '\0';
    record[kTextOffset + length + 1] = 0;  // the filler byte
    record[0] = static_cast<uint8_t>(kTextOffset + 1 + length);
    WriteRecord(output, record);
}

void WriteAxisLabelRecord(RecordSink& output, const uint8_t* templateRecord, LabelAlign align,
                          Point anchor, const char* text) {
    uint8_t record[kRecordBufferSize];
    record[1] = Type(RecordType::kText);
    std::memcpy(record + kTextFontOffset, templateRecord + kTextFontOffset, kTextFontSize);
    // Keeps the template's colour but not its alignment bits; otherwise a centred template would
    // leave both alignment flags set on a right-aligned label.
    record[kTextAttributeOffset] =
        static_cast<uint8_t>((templateRecord[kTextAttributeOffset] & kTextColourMask) |
                             (align == LabelAlign::kCentred ? kTextCentred : kTextRightAligned));
    PutRect(record + kTextRectOffset, {anchor.x, anchor.y, static_cast<int16_t>(anchor.x + 1),
                                       static_cast<int16_t>(anchor.y + 1)});
    const size_t length = BoundedLength(text, kMaxRecordText);
    std::memcpy(record + kTextOffset, text, length);
    record[kTextOffset + length] = '\0';
    record[0] = static_cast<uint8_t>(kTextOffset + length);
    WriteRecord(output, record);
}

void WriteShapeRecord(RecordSink& output, const uint8_t* shape, const Rect& rect) {
    const ShapeLayout layout = ShapeLayoutOf(shape[1]);
    // A type without a known rectangle position writes nothing at all.
    if (layout.rectOffset == 0) return;
    uint8_t record[kRecordBufferSize];
    // Copies the whole buffer whatever the count says, so `shape` must point to kRecordBufferSize
    // readable bytes, not just to a record inside a file.
    std::memcpy(record, shape, kRecordBufferSize);
    // An outlined rectangle captured with a count of 9 still goes out as 12 bytes, the extra ones
    // taken from the captured buffer. A panel has no fixed length and keeps its own, so only there
    // can the rectangle fail to fit.
    const int length = layout.length != 0 ? layout.length : record[0] + 1;
    // A shape too short to hold its rectangle is written as it was captured.
    if (layout.rectOffset + kRectSize <= length) PutRect(record + layout.rectOffset, rect);
    // Replaces the captured count, from which WriteRecord would otherwise take the wrong size.
    record[0] = static_cast<uint8_t>(length - 1);
    WriteRecord(output, record);
}

void WritePluginCallRecord(RecordSink& output, uint8_t tag, const char* library,
                           const char* parameter) {
    uint8_t record[kRecordBufferSize] = {};
    record[1] = Type(RecordType::kButton);
    record[kButtonTagOffset] = tag;
    record[kButtonActionOffset] = kButtonActionCallPlugin;
    int length = kButtonTextOffset;
    AppendString(record, length, library);
    // The parameter starts right behind the library's NUL: with "KIVPRO.DLL" in bytes 4 to 13 it
    // begins at 15 and may have 240 characters.
    AppendLastString(record, length, parameter);
    record[0] = static_cast<uint8_t>(length - 1);
    WriteRecord(output, record);
}

void WriteDisplayLibraryRecord(RecordSink& output, const char* library, const char* parameter) {
    // The zeroes matter here: they supply the name's NUL and the padding up to byte 14, which
    // nothing below writes.
    uint8_t record[kRecordBufferSize] = {};
    record[1] = Type(RecordType::kDisplayLibrary);
    // At most 12 of the field's 13 bytes are copied, so the name keeps a NUL even when it is cut.
    // "KIVPROST.DLL" fits exactly.
    std::memcpy(record + kDisplayLibraryNameOffset, library,
                BoundedLength(library, kDisplayLibraryNameField - 1));
    int length = kDisplayLibraryParameterOffset;
    AppendLastString(record, length, parameter);
    record[0] = static_cast<uint8_t>(length - 1);
    WriteRecord(output, record);
}

}  // namespace screenfile
