// Reading Grail's answers through the client: the part held now, and a
// whole row list over all its parts.
#pragma once

#include <cstdint>
#include <functional>

#include "grail/dde.h"
#include "grail/items.h"

namespace grail {

// The answer part the client holds, bounded by its data block; empty when
// it holds none.
RowPart HeldPart(const DDE& client);
// The same as one record from offset 0 (the answer to an "ID==" item).
Record HeldRecord(const DDE& client);

// Reads a row list as every caller does: requests the item, hands over each
// row of each part in answer order, takes the next part while more are to
// come, and releases the answer. False when the first or a later part did not
// come; the answer is then not released (the client frees the part it held
// when the next answer arrives).
bool ReadRowList(DDE& client, const char* item, uint32_t recordSize,
                 const std::function<void(const Record& row)>& onRow);
// The same, telling each part's row count before its rows (for progress).
bool ReadRowList(DDE& client, const char* item, uint32_t recordSize,
                 const std::function<void(uint32_t rows)>& onPart,
                 const std::function<void(const Record& row)>& onRow);

}  // namespace grail
