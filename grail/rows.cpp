#include "grail/rows.h"

namespace grail {

base::Result<void> ReadRowList(GrailClient& client, const char* item, uint32_t recordSize,
                               const std::function<void(const Record& row)>& onRow) {
    return ReadRowList(client, item, recordSize, [](uint32_t) {}, onRow);
}

namespace {

base::Result<void> ReadParts(GrailClient& client, const char* item, uint32_t recordSize,
                             const std::function<void(uint32_t rows)>& onPart,
                             const std::function<void(const Record& row)>& onRow, bool ahead) {
    base::Result<Record> answer = client.Request(item);
    if (!answer) return answer.error();
    for (;;) {
        if (ahead) client.AcknowledgePart();
        const uint32_t rows = RowPart(*answer).Rows(recordSize);
        onPart(rows);
        // The rows lie one after the other from kRowsOffset, and all `rows`
        // of them within the part's block: each is bounded once, here.
        const char* row = answer->Data() + kRowsOffset;
        for (uint32_t i = 0; i < rows; ++i, row += recordSize) onRow(Record(row, recordSize));
        if (!client.MoreToCome()) break;
        answer = client.NextPart();
        if (!answer) return answer.error();
    }
    client.ReleaseAnswer();
    return {};
}

}  // namespace

base::Result<void> ReadRowList(GrailClient& client, const char* item, uint32_t recordSize,
                               const std::function<void(uint32_t rows)>& onPart,
                               const std::function<void(const Record& row)>& onRow) {
    return ReadParts(client, item, recordSize, onPart, onRow, false);
}

base::Result<void> ReadRowListAhead(GrailClient& client, const char* item, uint32_t recordSize,
                                    const std::function<void(const Record& row)>& onRow) {
    return ReadParts(client, item, recordSize, [](uint32_t) {}, onRow, true);
}

}  // namespace grail
