// The readers of Grail's answers on an answer block taken from the input:
// every row-list layout over it as one part (a 32-bit count and fixed-width
// rows), and every single-record layout from offset 0. Rows never reach past
// the block, texts never past their width or the record, and the time stamps
// and name casing hold for any bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "grail/items.h"

namespace {

using namespace grail;

struct Field {
    uint32_t offset;
    uint32_t width;  // 0: a number; else a text column of that width
};

struct Layout {
    uint32_t size;  // the row size; 0 for a single record
    std::vector<Field> fields;
};

const Layout kLayouts[] = {
    {ConferenceRow::kSize, {{ConferenceRow::kId, 0}, {ConferenceRow::kName, kConferenceNameWidth}}},
    {SubjectRow::kSize,
     {{SubjectRow::kId, 0},
      {SubjectRow::kConferenceId, 0},
      {SubjectRow::kName, kSubjectNameWidth}}},
    {MessageLinkRow::kSize, {{MessageLinkRow::kId, 0}, {MessageLinkRow::kNext, 0}}},
    {LibraryRow::kSize,
     {{LibraryRow::kId, 0},
      {LibraryRow::kName, kLibraryNameWidth},
      {LibraryRow::kPath, kPathWidth}}},
    {FileRow::kSize,
     {{FileRow::kId, 0},
      {FileRow::kUploaderId, 0},
      {FileRow::kUploaderFirst, kNamePartWidth},
      {FileRow::kUploaderSecond, kNamePartWidth},
      {FileRow::kUploaderThird, kThirdNameWidth},
      {FileRow::kUploaded, 0},
      {FileRow::kFileSize, 0},
      {FileRow::kName, kFileNameWidth},
      {FileRow::kDescription, kDescriptionWidth}}},
    {UserRow::kSize,
     {{UserRow::kId, 0}, {UserRow::kFirst, kNamePartWidth}, {UserRow::kSecond, kNamePartWidth}}},
    {MailLinkRow::kSize, {{MailLinkRow::kFirst, 0}, {MailLinkRow::kSender, 0}}},
    {0,
     {{MessageRecord::kId, 0},
      {MessageRecord::kRecipientFirst, kNamePartWidth},
      {MessageRecord::kRecipientThird, kThirdNameWidth},
      {MessageRecord::kSenderId, 0},
      {MessageRecord::kSenderThird, kThirdNameWidth}}},
    {0,
     {{LibraryRecord::kConferenceId, 0},
      {LibraryRecord::kName, kLibraryNameWidth},
      {LibraryRecord::kPath, kPathWidth}}},
    {0,
     {{MailRecord::kRecipientId, 0},
      {MailRecord::kSenderSecond, kNamePartWidth},
      {MailRecord::kSent, 0},
      {MailRecord::kReceived, 0},
      {MailRecord::kSubject, 0}}},
    {0, {{ConferenceNameRecord::kName, kConferenceNameWidth}}},
};

void ReadFields(const Record& record, const Layout& layout) {
    for (const Field& field : layout.fields) {
        if (field.width == 0) {
            (void)record.Int32(field.offset);
            (void)record.Int16(field.offset);
            (void)record.Byte(field.offset);
            const StampDate date = DecodeTimeStamp(record.UInt32(field.offset));
            if (date.month < 1 || date.month > 12 || date.day < 0 || date.day > 31) {
                kivfuzz::Fail("a time stamp outside the calendar");
            }
            continue;
        }
        const std::string text = record.Text(field.offset, field.width);
        if (text.size() > field.width - 1) kivfuzz::Fail("a text longer than its column");
        if (field.offset + text.size() > record.Size() && !text.empty()) {
            kivfuzz::Fail("a text past its record");
        }
        char buffer[kNamePartWidth];
        record.CopyText(field.offset, field.width, buffer, sizeof buffer);
        if (std::strlen(buffer) >= sizeof buffer) kivfuzz::Fail("a copied text past its buffer");
        const std::string cased = CaseName(text.c_str());
        if (std::strlen(cased.c_str()) > text.size()) kivfuzz::Fail("casing made a name longer");
        (void)DescriptionMissing(buffer);
    }
    // A text to the record's end.
    (void)record.Text(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the block's bytes, so that any read past it is caught.
    std::vector<char> block(data, data + size);
    const char* bytes = block.empty() ? nullptr : block.data();
    const uint32_t blockSize = static_cast<uint32_t>(block.size());
    for (const Layout& layout : kLayouts) {
        if (layout.size == 0) {
            ReadFields(Record(bytes, blockSize), layout);
            continue;
        }
        const RowPart part(bytes, blockSize);
        const uint32_t rows = part.Rows(layout.size);
        if (blockSize >= kRowsOffset && rows > (blockSize - kRowsOffset) / layout.size) {
            kivfuzz::Fail("more rows than the block holds");
        }
        if (rows > 0 && static_cast<int64_t>(rows) > part.Count()) {
            kivfuzz::Fail("more rows than the count gives");
        }
        for (uint32_t i = 0; i < rows; ++i) ReadFields(part.Row(i, layout.size), layout);
        if (part.Row(rows, layout.size).Size() != 0) kivfuzz::Fail("a row after the last one");
    }
    return 0;
}
