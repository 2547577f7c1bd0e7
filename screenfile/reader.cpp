/*
 * Steps through a file held in memory from count byte to count byte and hands out views into it,
 * so the file's bytes must outlive every RecordView. Only FindDisplayLibrary copies, into strings
 * of its own. Word, PointAt and RectAt do not check their range, so a caller has to ask Has first.
 */
#include "screenfile/reader.h"

#include "base/endian.h"

namespace screenfile {

int16_t RecordView::Word(int offset) const { return base::ReadLE16Signed(bytes_ + offset); }

Point RecordView::PointAt(int offset) const { return {Word(offset), Word(offset + 2)}; }

Rect RecordView::RectAt(int offset) const {
    return {Word(offset), Word(offset + 2), Word(offset + 4), Word(offset + 6)};
}

std::string_view RecordView::StringAt(int offset) const {
    size_t end = static_cast<size_t>(offset);
    while (end < length_ && bytes_[end] != 0) ++end;
    return {reinterpret_cast<const char*>(bytes_ + offset), end - static_cast<size_t>(offset)};
}

int RecordView::StringEnd(int offset) const {
    while (static_cast<size_t>(offset) < length_ && bytes_[offset] != 0) ++offset;
    // For a string without a NUL this is one more than the record's size, so the result must be
    // checked before it is used to read.
    return offset + 1;
}

Reader::Item Reader::Next(RecordView& record) {
    if (at_ >= file_.size()) return Item::kEnd;
    const size_t count = file_[at_];
    if (count == 0) {
        record = RecordView(file_.data() + at_, 1);
        ++at_;
        return Item::kEmpty;
    }
    // The count leaves out its own byte: at position 1 a count of 11 needs a file of at least 13
    // bytes.
    if (at_ + 1 + count > file_.size()) {
        record = RecordView(file_.data() + at_, file_.size() - at_);
        at_ = file_.size();
        return Item::kTruncated;
    }
    record = RecordView(file_.data() + at_, count + 1);
    at_ += count + 1;
    return Item::kRecord;
}

std::optional<DisplayLibrary> FindDisplayLibrary(std::string_view file) {
    Reader reader(file);
    RecordView record;
    for (Reader::Item item; (item = reader.Next(record)) != Reader::Item::kEnd;) {
        if (item != Reader::Item::kRecord) continue;
        // A record that ends before its parameter is no display-library record.
        if (record.Type() != RecordType::kDisplayLibrary ||
            !record.Has(kDisplayLibraryParameterOffset, 1))
            continue;
        const std::string_view field =
            record.Bytes().substr(kDisplayLibraryNameOffset, kDisplayLibraryNameField);
        // A name that fills all 13 bytes has no NUL; find then gives npos and substr keeps the
        // whole field.
        return DisplayLibrary{std::string(field.substr(0, field.find('\0'))),
                              std::string(record.StringAt(kDisplayLibraryParameterOffset))};
    }
    return std::nullopt;
}

Rect TextRecordRect(const uint8_t* record) {
    const uint8_t* at = record + kTextRectOffset;
    return {base::ReadLE16Signed(at), base::ReadLE16Signed(at + 2), base::ReadLE16Signed(at + 4),
            base::ReadLE16Signed(at + 6)};
}

}  // namespace screenfile
