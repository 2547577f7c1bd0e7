// Composing the records of generated screens.
#include "screengen/records.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "screengen/kivpro.h"

namespace {

// The handles whose writes have failed. The host calls a plug-in on one
// thread, one call at a time, so this holds one handle at most.
thread_local std::vector<win::HFILE> failedOutputs;

// Stores the low byte first whatever the machine's own byte order; -2 (0xFFFE) becomes FE FF.
void PutWord(uint8_t* at, int16_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((static_cast<uint16_t>(value) >> 8) & 0xFF);
}

// The bytes combine as an int from 0 to 65535, and the cast brings the sign back: FE FF is 65534,
// then -2.
int16_t GetWord(const uint8_t* at) { return static_cast<int16_t>(at[0] | at[1] << 8); }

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

// Looks at no character at or past `limit`, so a longer text is cut there and needs no NUL before
// it.
size_t BoundedLength(const char* text, size_t limit) {
    size_t length = 0;
    while (length < limit && text[length] != '\0') ++length;
    return length;
}

}  // namespace

Rect TextRecordRect(const uint8_t* record) {
    const uint8_t* at = record + kTextRectOffset;
    return {GetWord(at), GetWord(at + 2), GetWord(at + 4), GetWord(at + 6)};
}

uint8_t TextLineHeight(const uint8_t* record) { return record[kTextLineHeightOffset]; }

namespace {

constexpr size_t kOutputBlockSize = 64 * 1024;

// Writes straight to the output; a short write is noted for the handle.
void WriteNoted(win::HFILE output, const void* bytes, uint32_t count) {
    // A handle is listed once however many of its writes fail, and later successful writes do not
    // take it off.
    if (win::_lwrite(output, bytes, count) != count) {
        if (!OutputWriteFailed(output)) failedOutputs.push_back(output);
    }
}

// The gathered bytes of the one BufferedRecordOutput, if any.
struct GatheredOutput {
    win::HFILE output = win::HFILE_ERROR;
    std::unique_ptr<uint8_t[]> bytes;
    size_t length = 0;

    // The length returns to 0 even after a failed write: the held bytes are dropped, not retried,
    // and only the note in failedOutputs remains.
    void WriteOut() {
        if (length > 0) WriteNoted(output, bytes.get(), static_cast<uint32_t>(length));
        length = 0;
    }
};

// WriteBytes compares its handle with this object's, so the record writers need not know whether
// their output is being gathered.
GatheredOutput gathered;

}  // namespace

BufferedRecordOutput::BufferedRecordOutput(win::HFILE output) {
    // Bytes still held belong to the previous handle and must leave before `output` changes, or
    // they would land in the new file.
    gathered.WriteOut();
    gathered.output = output;
    if (!gathered.bytes)
        gathered.bytes = std::make_unique_for_overwrite<uint8_t[]>(kOutputBlockSize);
}

BufferedRecordOutput::~BufferedRecordOutput() {
    // Flushing has to come first, because WriteOut still needs the handle and the block that the
    // next two lines give up.
    Flush();
    gathered.output = win::HFILE_ERROR;
    gathered.bytes.reset();
}

void BufferedRecordOutput::Flush() { gathered.WriteOut(); }

void WriteBytes(win::HFILE output, const void* bytes, uint32_t count) {
    // HFILE_ERROR also marks that nothing is being gathered. Without the first test an invalid
    // handle would match that mark and the copy below would go to a null block.
    if (output == win::HFILE_ERROR || output != gathered.output) {
        WriteNoted(output, bytes, count);
        return;
    }
    // A record is not split across blocks: with 65530 bytes held, a 12-byte record would reach
    // 65542, above 65536, so the held bytes go out first. An exact fit stays in the block.
    if (gathered.length + count > kOutputBlockSize) gathered.WriteOut();
    // Data larger than the block bypasses it. The line above has then already emptied the block,
    // so the byte order holds.
    if (count > kOutputBlockSize) {
        WriteNoted(output, bytes, count);
        return;
    }
    std::memcpy(gathered.bytes.get() + gathered.length, bytes, count);
    gathered.length += count;
}

// Byte 0 counts the bytes after itself, hence the + 1; a record is at most 256 bytes long.
void WriteRecord(win::HFILE output, const uint8_t* record) {
    WriteBytes(output, record, static_cast<uint32_t>(record[0]) + 1);
}

// Call this before the first write of a new screen: handle values can be reused, and an old
// failure would otherwise count against the new file.
void ClearOutputWriteFailure(win::HFILE output) {
    failedOutputs.erase(std::remove(failedOutputs.begin(), failedOutputs.end(), output),
                        failedOutputs.end());
}

// Gathered bytes have not reached the file yet, so the answer covers them only after a Flush.
bool OutputWriteFailed(win::HFILE output) {
    return std::find(failedOutputs.begin(), failedOutputs.end(), output) != failedOutputs.end();
}

void WriteLineRecord(win::HFILE output, uint8_t colour, uint8_t width, Point from, Point to) {
    uint8_t record[12] = {11, kLineRecordType};
    record[2] = colour & 0x0F;
    record[3] = width;
    PutPoint(record + 4, from);
    PutPoint(record + 8, to);
    WriteRecord(output, record);
}

void WriteBoxRecord(win::HFILE output, uint8_t outlineColour, uint8_t outlineWidth,
                    uint8_t fillPattern, uint8_t fgColour, uint8_t bgColour, const Rect& rect) {
    uint8_t record[14] = {13, kBoxRecordType};
    record[2] = outlineColour & 0x0F;
    record[3] = outlineWidth;
    record[4] = fillPattern & 0x3F;
    // Both colours share one byte, foreground in the low half: foreground 7 on background 1 gives
    // 0x17.
    record[5] = static_cast<uint8_t>((fgColour & 0x0F) | (bgColour & 0x0F) << 4);
    PutRect(record + 6, rect);
    WriteRecord(output, record);
}

void WritePieSliceRecord(win::HFILE output, uint8_t outlineColour, uint8_t outlineWidth,
                         uint8_t fillPattern, uint8_t fgColour, uint8_t bgColour,
                         const Rect& bounds, Point start, Point end) {
    uint8_t record[22] = {21, kPieSliceRecordType};
    record[2] = outlineColour & 0x0F;
    record[3] = outlineWidth & 0x7F;
    // The flag is added after masking, so pattern 3 is stored as 0x43.
    record[4] = static_cast<uint8_t>((fillPattern & 0x3F) | 0x40);
    record[5] = static_cast<uint8_t>((fgColour & 0x0F) | (bgColour & 0x0F) << 4);
    PutRect(record + 6, bounds);
    PutPoint(record + 14, start);
    PutPoint(record + 18, end);
    WriteRecord(output, record);
}

void WriteTextRecord(win::HFILE output, const uint8_t* header, const char* text) {
    uint8_t record[kRecordBufferSize] = {};
    // Copies type, font, attributes and rectangle but not the header's count, which is worked out
    // below from the new text.
    std::memcpy(record + 1, header + 1, kTextOffset - 1);
    size_t length = BoundedLength(text, kMaxRecordText);
    std::memcpy(record + kTextOffset, text, length);
    record[kTextOffset + length] = '\0';
    // The NUL is the last byte counted: "HELLO" gives count 20 and 21 bytes written. At 240
    // characters the count is 255, the most a byte can hold.
    record[0] = static_cast<uint8_t>(kTextOffset + length);
    WriteRecord(output, record);
}

void WriteListRowRecord(win::HFILE output, const uint8_t* templateRecord, const Rect& rect,
                        const char* text) {
    uint8_t record[kRecordBufferSize] = {};
    std::memcpy(record + 1, templateRecord + 1, kTextOffset - 1);
    PutRect(record + kTextRectOffset, rect);
    size_t length = BoundedLength(text, kMaxListRowText);
    std::memcpy(record + kTextOffset, text, length);
    record[kTextOffset + length] = '\0';
    record[kTextOffset + length + 1] = 0;  // the filler byte
    // The filler adds one to the count, which is why the row text stops at 239 characters: 15 + 1
    // + 239 is 255.
    record[0] = static_cast<uint8_t>(kTextOffset + 1 + length);
    WriteRecord(output, record);
}

void WriteAxisLabelRecord(win::HFILE output, const uint8_t* templateRecord, LabelAlign align,
                          Point anchor, const char* text) {
    uint8_t record[kRecordBufferSize] = {};
    record[1] = kTextRecordType;
    std::memcpy(record + 2, templateRecord + 2, 4);  // the font bytes
    // Only the colour bits survive from the template, so its own alignment cannot mix with
    // `align`: 0x2E with kCentred becomes 0x1E.
    record[kTextAttributeOffset] =
        static_cast<uint8_t>((templateRecord[kTextAttributeOffset] & kTextColourMask) |
                             (align == LabelAlign::kCentred ? kTextCentred : kTextRightAligned));
    PutRect(record + kTextRectOffset, {anchor.x, anchor.y, static_cast<int16_t>(anchor.x + 1),
                                       static_cast<int16_t>(anchor.y + 1)});
    size_t length = BoundedLength(text, kMaxRecordText);
    std::memcpy(record + kTextOffset, text, length);
    record[kTextOffset + length] = '\0';
    record[0] = static_cast<uint8_t>(kTextOffset + length);
    WriteRecord(output, record);
}

void WriteShapeRecord(win::HFILE output, const uint8_t* shape, const Rect& rect) {
    ShapeLayout layout = ShapeLayoutOf(shape[1]);
    if (layout.rectOffset == 0) return;
    uint8_t record[kRecordBufferSize];
    // Copies a full buffer whatever the shape's count, so `shape` must point to at least
    // kRecordBufferSize readable bytes.
    std::memcpy(record, shape, kRecordBufferSize);
    // Type 22 keeps its captured length; the other shape types get their fixed one. A type 6 shape
    // captured with count 20 is written as 14 bytes with count 13.
    int length = layout.length != 0 ? layout.length : record[0] + 1;
    // A shape too short to hold its rectangle is written as it was captured.
    if (layout.rectOffset + 8 <= length) PutRect(record + layout.rectOffset, rect);
    record[0] = static_cast<uint8_t>(length - 1);
    WriteRecord(output, record);
}
