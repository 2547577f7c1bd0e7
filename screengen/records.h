// The records the screen plug-in composes and writes into generated screens:
// lines, boxes, pie slices and texts for lists and graphs, and captured
// shapes with a new rectangle. Words are 16-bit little-endian; a record is
// its count byte and that many bytes. A write that fails (the disk full) is
// noted for its handle, so that the driver can tell a whole screen from a
// half one once every record is written (OutputWriteFailed).
#pragma once

#include <cstdint>

#include "platform/file.h"
#include "screengen/record_layout.h"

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

// The rectangle and line height of a template text record (count byte first).
Rect TextRecordRect(const uint8_t* record);
uint8_t TextLineHeight(const uint8_t* record);

// Writes count + 1 bytes of `record`.
void WriteRecord(win::HFILE output, const uint8_t* record);
// Whether a write to `output` has failed since ClearOutputWriteFailure.
void ClearOutputWriteFailure(win::HFILE output);
bool OutputWriteFailed(win::HFILE output);

// While one of these lives, the records written to its output are gathered and
// written in large blocks: a generated screen is hundreds of small records, and a
// write call for each of them costs more than the whole screen's composing. The
// order of the bytes is kept; Flush (or the end of the object) writes what is
// held, and must come before the output is closed. One at a time: the host calls
// the plug-in on one thread, one call after the other.
class BufferedRecordOutput {
  public:
    explicit BufferedRecordOutput(win::HFILE output);
    ~BufferedRecordOutput();
    BufferedRecordOutput(const BufferedRecordOutput&) = delete;
    BufferedRecordOutput& operator=(const BufferedRecordOutput&) = delete;
    // Writes out what is held; later records are gathered again.
    void Flush();
};

// Bytes for the output in the order of the records around them (the screen's
// leading byte); gathered like records while a BufferedRecordOutput lives. A
// short write is noted like one of a record.
void WriteBytes(win::HFILE output, const void* bytes, uint32_t count);

// Line, type 1, 12 bytes.
void WriteLineRecord(win::HFILE output, uint8_t colour, uint8_t width, Point from, Point to);

// Box, type 6, 14 bytes: a filled rectangle with an outline.
void WriteBoxRecord(win::HFILE output, uint8_t outlineColour, uint8_t outlineWidth,
                    uint8_t fillPattern, uint8_t fgColour, uint8_t bgColour, const Rect& rect);

// Pie slice, type 11, 22 bytes: the slice of the ellipse in `bounds` between
// the radii toward `start` and `end`.
void WritePieSliceRecord(win::HFILE output, uint8_t outlineColour, uint8_t outlineWidth,
                         uint8_t fillPattern, uint8_t fgColour, uint8_t bgColour,
                         const Rect& bounds, Point start, Point end);

// A text record with bytes 1 to 14 of `header` (a record, count byte first)
// and `text`, cut to kMaxRecordText characters; count 15 + text length.
void WriteTextRecord(win::HFILE output, const uint8_t* header, const char* text);

// A list row: bytes 1 to 14 of the template text record with `rect` in place
// of its rectangle, the text (cut to kMaxListRowText), its NUL and one filler
// byte 0; count 16 + text length.
void WriteListRowRecord(win::HFILE output, const uint8_t* templateRecord, const Rect& rect,
                        const char* text);

enum class LabelAlign { kCentred, kRightAligned };

// An axis label: the template's font bytes and colour, the flag bit of
// `align` (the other flag bits clear), a rectangle one unit wide and high at
// `anchor`, and the text.
void WriteAxisLabelRecord(win::HFILE output, const uint8_t* templateRecord, LabelAlign align,
                          Point anchor, const char* text);

// Writes a captured shape record with `rect` in place of its rectangle and
// the fixed length of its type. The count byte written is that length less
// one, so the screen stays well framed even if the template's count differed.
void WriteShapeRecord(win::HFILE output, const uint8_t* shape, const Rect& rect);
