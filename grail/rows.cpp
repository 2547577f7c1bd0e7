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
        const RowPart part(*answer);
        const uint32_t rows = part.Rows(recordSize);
        onPart(rows);
        for (uint32_t i = 0; i < rows; ++i) onRow(part.Row(i, recordSize));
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
