// Reading host screen files: the one walk over the records of a file, for
// every side that reads screens (the screen driver, kivhost, kivscr and the
// renderer), and views of single records with the layouts of layout.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "screenfile/layout.h"

namespace screenfile {

// One record as it stands in a file: its count byte first. A record cut short
// by the end of the file is viewed with the bytes that remain.
class RecordView {
  public:
    RecordView() = default;
    RecordView(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}

    const uint8_t* data() const { return bytes_; }
    // The bytes viewed: count + 1 for a whole record.
    size_t size() const { return length_; }
    std::string_view Bytes() const { return {reinterpret_cast<const char*>(bytes_), length_}; }

    uint8_t Count() const { return bytes_[0]; }
    // The type byte (byte 1); a whole record always has one.
    uint8_t TypeByte() const { return bytes_[1]; }
    RecordType Type() const { return static_cast<RecordType>(bytes_[1]); }

    // Whether `size` bytes at `offset` lie inside the record.
    bool Has(int offset, int size) const {
        return offset >= 0 && static_cast<size_t>(offset) + static_cast<size_t>(size) <= length_;
    }
    uint8_t Byte(int offset) const { return bytes_[offset]; }
    int16_t Word(int offset) const;
    Point PointAt(int offset) const;
    Rect RectAt(int offset) const;
    // The NUL-terminated string at `offset`, up to the record's end when it
    // has no NUL.
    std::string_view StringAt(int offset) const;
    // The offset behind the string at `offset` and its NUL.
    int StringEnd(int offset) const;

  private:
    const uint8_t* bytes_ = nullptr;
    size_t length_ = 0;
};

// Walks the records of a screen file held in memory, in file order.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> file) : file_(file) {}
    explicit Reader(std::string_view file)
        : file_(reinterpret_cast<const uint8_t*>(file.data()), file.size()) {}

    // A file without even its leading byte.
    bool Empty() const { return file_.empty(); }
    uint8_t Lead() const { return file_.empty() ? 0 : file_[0]; }

    enum class Item {
        kRecord,     // a whole record
        kEmpty,      // a count byte of 0, which stands for no record
        kTruncated,  // the last record, cut short by the end of the file
        kEnd,
    };
    // The next item after the leading byte. `record` views a whole record, or
    // for kTruncated the count byte and the bytes that remain; nothing follows
    // a truncated record.
    Item Next(RecordView& record);

  private:
    std::span<const uint8_t> file_;
    size_t at_ = 1;  // behind the leading byte
};

// The display library named in the first display-library record of a screen
// file, and that record's parameter: the library the host calls when it shows
// the screen.
struct DisplayLibrary {
    std::string name;
    std::string parameter;
};
std::optional<DisplayLibrary> FindDisplayLibrary(std::string_view file);

// The rectangle and line height of a text record (count byte first).
Rect TextRecordRect(const uint8_t* record);
inline uint8_t TextLineHeight(const uint8_t* record) { return record[kTextLineHeightOffset]; }

}  // namespace screenfile
