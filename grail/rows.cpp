#include "grail/rows.h"

namespace grail {

RowPart HeldPart(const DDE& client) {
    return client.answer ? RowPart(client.answer, client.AnswerSize()) : RowPart(nullptr, 0);
}

Record HeldRecord(const DDE& client) {
    return client.answer ? Record(client.answer, client.AnswerSize()) : Record();
}

bool ReadRowList(DDE& client, const char* item, uint32_t recordSize,
                 const std::function<void(const Record& row)>& onRow) {
    return ReadRowList(client, item, recordSize, [](uint32_t) {}, onRow);
}

bool ReadRowList(DDE& client, const char* item, uint32_t recordSize,
                 const std::function<void(uint32_t rows)>& onPart,
                 const std::function<void(const Record& row)>& onRow) {
    client.Request(item);
    if (client.answer == nullptr) return false;
    for (;;) {
        const RowPart part = HeldPart(client);
        const uint32_t rows = part.Rows(recordSize);
        onPart(rows);
        for (uint32_t i = 0; i < rows; ++i) onRow(part.Row(i, recordSize));
        if (!client.moreToCome) break;
        client.NextPart();
        if (client.answer == nullptr) return false;
    }
    client.ReleaseAnswer();
    return true;
}

}  // namespace grail
