// The drawing records that graphs write into a generated screen: lines, boxes,
// the pie slice, axis labels and bars in a captured shape.
//
// A record is a count byte and that many bytes, the first of them the type;
// words are 16-bit little-endian, so coordinates keep their low 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>

// Where the records go: the generated screen, or a test's collection.
class RecordSink {
  public:
    virtual ~RecordSink() = default;
    // Writes one record: its count byte and the count bytes that follow.
    virtual void Write(const uint8_t* record) = 0;
};

inline constexpr std::size_t kShapeBufferSize = 260;  // the driver's record buffer
inline constexpr int kMaxLabelText = 240;             // so that 15 + n fits the count byte

inline constexpr uint8_t kLineRecordType = 1;
inline constexpr uint8_t kBoxRecordType = 6;
inline constexpr uint8_t kTextRecordType = 8;
inline constexpr uint8_t kPieSliceRecordType = 11;

// The rectangle, font bytes and colour of the text record that holds a graph
// macro: the plot area, and the look of its labels.
struct TextBox {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
    uint8_t font[4];  // bytes 2 to 5; byte 4 of the record is the line height
    uint8_t colour;   // bits 0-3 of byte 6

    uint16_t Width() const { return static_cast<uint16_t>(right - left); }
    uint16_t Height() const { return static_cast<uint16_t>(bottom - top); }
    uint8_t LineHeight() const { return font[2]; }
};

// Reads the text box of a text record (type 8) in the driver's buffer.
TextBox ReadTextBox(const uint8_t* record);

// Line (type 1, 12 bytes) from (x1, y1) to (x2, y2).
void WriteLine(RecordSink& out, uint8_t colour, uint8_t width, int32_t x1, int32_t y1,
               int32_t x2, int32_t y2);

struct BoxLook {
    uint8_t lineColour;
    uint8_t lineWidth;
    uint8_t fillPattern;
    uint8_t fgColour;
    uint8_t bgColour;
};

// Box (type 6, 14 bytes): a filled rectangle with an outline.
void WriteBox(RecordSink& out, const BoxLook& look, int32_t x1, int32_t y1, int32_t x2,
              int32_t y2);

// Pie slice (type 11, 22 bytes) of the ellipse in the rectangle, between the
// radii toward the start and the end point. The outline width keeps 7 bits.
void WritePieSlice(RecordSink& out, const BoxLook& look, const TextBox& bounds, int32_t startX,
                   int32_t startY, int32_t endX, int32_t endY);

enum class LabelAlign { Centre, Right };

// An axis label (type 8): the text box's font bytes and colour, the centre or
// right-align flag and a rectangle one unit wide and high at (x, y). A text
// longer than kMaxLabelText is cut.
void WriteAxisLabel(RecordSink& out, const TextBox& box, LabelAlign align, int32_t x, int32_t y,
                    const char* text);

// A bar in the captured DEFINEBAR shape: the copy in `shape` with the bar's
// rectangle stored where its type keeps it, written with its type's length.
// Types other than 3, 4, 6, 7, 12, 13 and 22 write nothing.
void WriteShapeBar(RecordSink& out, const uint8_t* shape, int32_t x1, int32_t y1, int32_t x2,
                   int32_t y2);
