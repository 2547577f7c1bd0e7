// Writing host screen files: the records that generated screens carry
// (lines, boxes, pie slices and texts of lists and graphs, captured shapes
// with a new rectangle, plug-in calls and the display-library record), each
// composed with the layouts of layout.h and handed whole to a sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "screenfile/layout.h"

namespace screenfile {

// Where records go: the generated screen's file, or bytes in memory.
class RecordSink {
  public:
    virtual ~RecordSink() = default;
    virtual void Write(const uint8_t* bytes, size_t count) = 0;
};

// A sink that keeps what it is given.
class ByteSink : public RecordSink {
  public:
    void Write(const uint8_t* bytes, size_t count) override {
        this->bytes.append(reinterpret_cast<const char*>(bytes), count);
    }
    std::string bytes;
};

// Writes count + 1 bytes of `record`.
void WriteRecord(RecordSink& output, const uint8_t* record);

// Line, type 1, 12 bytes.
void WriteLineRecord(RecordSink& output, uint8_t colour, uint8_t width, Point from, Point to);

// Box, type 6, 14 bytes: a filled rectangle with an outline.
void WriteBoxRecord(RecordSink& output, uint8_t outlineColour, uint8_t outlineWidth,
                    uint8_t fillPattern, uint8_t fgColour, uint8_t bgColour, const Rect& rect);

// Pie slice, type 11, 22 bytes: the slice of the ellipse in `bounds` between
// the radii toward `start` and `end`.
void WritePieSliceRecord(RecordSink& output, uint8_t outlineColour, uint8_t outlineWidth,
                         uint8_t fillPattern, uint8_t fgColour, uint8_t bgColour,
                         const Rect& bounds, Point start, Point end);

// A text record with bytes 1 to 14 of `header` (a record, count byte first)
// and `text`, cut to kMaxRecordText characters; count 15 + text length.
void WriteTextRecord(RecordSink& output, const uint8_t* header, const char* text);

// A list row: bytes 1 to 14 of the template text record with `rect` in place
// of its rectangle, the text (cut to kMaxListRowText), its NUL and one filler
// byte 0; count 16 + text length.
void WriteListRowRecord(RecordSink& output, const uint8_t* templateRecord, const Rect& rect,
                        const char* text);

enum class LabelAlign { kCentred, kRightAligned };

// An axis label: the template's font bytes and colour, the flag bit of
// `align` (the other flag bits clear), a rectangle one unit wide and high at
// `anchor`, and the text.
void WriteAxisLabelRecord(RecordSink& output, const uint8_t* templateRecord, LabelAlign align,
                          Point anchor, const char* text);

// Writes a captured shape record (all kRecordBufferSize bytes of its buffer)
// with `rect` in place of its rectangle and the fixed length of its type. The
// count byte written is that length less one, so the screen stays well framed
// even if the template's count differed.
void WriteShapeRecord(RecordSink& output, const uint8_t* shape, const Rect& rect);

// A button, type 53, that calls the plug-in `library` with `parameter`
// (action 3), keeping byte 2 of the button it replaces. A parameter too long
// for the record is cut so that the count stays a byte.
void WritePluginCallRecord(RecordSink& output, uint8_t tag, const char* library,
                           const char* parameter);

// The display-library record, type 59: `library` (at most 12 characters) in
// the name field and `parameter`, cut like a plug-in call's.
void WriteDisplayLibraryRecord(RecordSink& output, const char* library, const char* parameter);

}  // namespace screenfile
