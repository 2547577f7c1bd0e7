// Grail's query vocabulary: the items the suite sends, the layout of their
// answers, and the two conversions of answer fields (time stamps, names).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace grail {

// Items. Those with %ld take a signed 32-bit id (FormatItem).
inline constexpr char kConferenceList[] = "CONFERENCE 0,1";
inline constexpr char kSubjectsOfConference[] = "SUBJECT 0,1,2 CONFID==%ld";
inline constexpr char kMessagesOfSubject[] = "MESSAGE 0,3 SUBJECTID==%ld";
inline constexpr char kMessageRecord[] = "MESSAGE 0,2,3,4,5,7,8,9,10,12,13,14 ID==%ld";
inline constexpr char kMessageBody[] = "MESSAGE 15 ID==%ld";
inline constexpr char kLibrariesOfConference[] = "LIBRARY 0,2,4,5 CONFID==%ld";
inline constexpr char kLibraryRecord[] = "LIBRARY 1,4,5 ID==%ld";
inline constexpr char kConferenceName[] = "CONFERENCE 1 ID==%ld";
inline constexpr char kFilesOfLibrary[] = "FILE 0,2,6,7,9,10,12,13,19,20 LIBID==%ld";
inline constexpr char kUserList[] = "USER 0,17,19";
inline constexpr char kUserRecord[] = "USER 0,17,19 ID==%ld";
inline constexpr char kMailUsers[] = "MAIL 1,6";
inline constexpr char kMailList[] = "MAIL 0,6";
inline constexpr char kMailToUser[] = " USERID==%ld";  // appended to kMailList
inline constexpr char kMailRecord[] = "MAIL 1,2,4,5,6,7,9,10,11,12,14 ID==%ld";
inline constexpr char kMailBody[] = "MAIL 15 ID==%ld";
// The execute that presents the password.
inline constexpr char kPasswordCommand[] = "[password(%s)]";

// An item buffer holds any item above with any 32-bit id.
inline constexpr uint32_t kItemSize = 80;
// The item `format` with `id` in place of its %ld, cut to the buffer.
void FormatItem(char* buffer, uint32_t size, const char* format, int32_t id);

// Widths of text columns (zero-terminated, at most width - 1 characters).
inline constexpr uint32_t kNamePartWidth = 21;   // first and second name parts
inline constexpr uint32_t kThirdNameWidth = 41;  // third name part, written in brackets
inline constexpr uint32_t kConferenceNameWidth = 61;
inline constexpr uint32_t kSubjectNameWidth = 41;
inline constexpr uint32_t kLibraryNameWidth = 61;
inline constexpr uint32_t kPathWidth = 256;
inline constexpr uint32_t kFileNameWidth = 256;
inline constexpr uint32_t kDescriptionWidth = 61;

// Offsets in the records of each item, and the record size the rows of a
// list are stepped by. A row list part is a signed 32-bit count at offset 0
// and the records from offset 4 (kRowsOffset).
inline constexpr uint32_t kRowsOffset = 4;

struct ConferenceRow {  // "CONFERENCE 0,1"
    static constexpr uint32_t kId = 0, kName = 4, kSize = 65;
};
struct ConferenceNameRecord {  // "CONFERENCE 1 ID=="
    static constexpr uint32_t kName = 0;
};
struct SubjectRow {  // "SUBJECT 0,1,2"
    static constexpr uint32_t kId = 0, kConferenceId = 4, kName = 8, kSize = 49;
};
struct MessageLinkRow {  // "MESSAGE 0,3"
    static constexpr uint32_t kId = 0, kNext = 4, kSize = 8;
};
struct MessageRecord {  // "MESSAGE 0,2,3,4,5,7,8,9,10,12,13,14 ID=="
    static constexpr uint32_t kId = 0, kColumn2 = 4, kNext = 8, kRecipientId = 12,
                              kRecipientFirst = 16, kRecipientSecond = 37, kRecipientThird = 58,
                              kSenderId = 99, kSenderFirst = 103, kSenderSecond = 124,
                              kSenderThird = 145;
};
struct LibraryRow {  // "LIBRARY 0,2,4,5"
    static constexpr uint32_t kId = 0, kWritable = 4, kName = 5, kPath = 66, kSize = 322;
};
struct LibraryRecord {  // "LIBRARY 1,4,5 ID=="
    static constexpr uint32_t kConferenceId = 0, kName = 4, kPath = 65;
};
struct FileRow {  // "FILE 0,2,6,7,9,10,12,13,19,20"
    static constexpr uint32_t kId = 0, kDownloads = 4, kUploaderId = 6, kUploaderFirst = 10,
                              kUploaderSecond = 31, kUploaderThird = 52, kUploaded = 93,
                              kFileSize = 97, kName = 101, kDescription = 357, kSize = 418;
};
struct UserRow {  // "USER 0,17,19", also the record of "USER 0,17,19 ID=="
    static constexpr uint32_t kId = 0, kFirst = 4, kSecond = 25, kSize = 46;
};
struct MailLinkRow {  // "MAIL 1,6" (recipient, sender) and "MAIL 0,6" (mail, sender)
    static constexpr uint32_t kFirst = 0, kSender = 4, kSize = 8;
};
struct MailRecord {  // "MAIL 1,2,4,5,6,7,9,10,11,12,14 ID=="
    static constexpr uint32_t kRecipientId = 0, kRecipientFirst = 4, kRecipientSecond = 25,
                              kRecipientThird = 46, kSenderId = 87, kSenderFirst = 91,
                              kSenderSecond = 112, kSenderThird = 133, kSent = 174, kReceived = 178,
                              kSubject = 182;
};

// A record, or the whole data of a part, as bytes that end where the block
// ends. Reads that would pass the end give 0 or stop at the end.
class Record {
  public:
    Record() = default;
    Record(const char* data, uint32_t size) : data_(data), size_(size) {}

    const char* Data() const { return data_; }
    uint32_t Size() const { return size_; }
    int32_t Int32(uint32_t offset) const;
    uint32_t UInt32(uint32_t offset) const;
    int16_t Int16(uint32_t offset) const;
    uint8_t Byte(uint32_t offset) const;
    // The text at `offset`: up to its zero, at most width - 1 characters, and
    // never past the record. A width of 0 reads to the record's end.
    std::string Text(uint32_t offset, uint32_t width = 0) const;
    // The same text where it lies in the record (valid while the part is).
    std::string_view TextView(uint32_t offset, uint32_t width = 0) const;
    // The same into a buffer, cut to size - 1 characters.
    void CopyText(uint32_t offset, uint32_t width, char* buffer, uint32_t size) const;

  private:
    const char* data_ = nullptr;
    uint32_t size_ = 0;
};

// One part of a row list.
class RowPart {
  public:
    RowPart(const char* data, uint32_t size) : data_(data), size_(size) {}
    // The whole data of an answer part.
    explicit RowPart(const Record& part) : data_(part.Data()), size_(part.Size()) {}

    // The count the part gives (not positive: no rows).
    int32_t Count() const;
    // The rows there are: the count, but no more than the block holds.
    uint32_t Rows(uint32_t recordSize) const;
    // Row `index` (below Rows()).
    Record Row(uint32_t index, uint32_t recordSize) const;

  private:
    const char* data_;
    uint32_t size_;
};

// A time stamp: minutes, decoded with a mean year of 525949 minutes.
struct StampDate {
    uint32_t year;  // the full year
    int month;      // 1 = January
    int day;        // day of the month; 0 on the first minutes of a year
};
StampDate DecodeTimeStamp(uint32_t stamp);

// Cases a name part as the collector shows it, in place: all lower case,
// then the first character and the one after a separator (blank, '-', '_',
// '&') upper case. Returns the text.
char* CaseName(char* text);
std::string CaseName(std::string text);

// A description that begins with three question marks means there is none.
bool DescriptionMissing(const char* description);

}  // namespace grail
