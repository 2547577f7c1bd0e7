// Reading a row list through the client: every part of the answer, each
// row in answer order.
#pragma once

#include <cstdint>
#include <functional>

#include "base/result.h"
#include "grail/client.h"
#include "grail/items.h"

namespace grail {

// Reads a row list as every caller does: requests the item, hands over each
// row of each part in answer order, takes the next part while more are to
// come, and releases the answer. Fails when the first or a later part did
// not come; the answer is then not released (the client frees the part it
// held when the next answer arrives).
base::Result<void> ReadRowList(GrailClient& client, const char* item, uint32_t recordSize,
                               const std::function<void(const Record& row)>& onRow);
// The same for a caller whose onRow asks Grail nothing and dispatches no
// messages: each part is acknowledged before its rows are handed over, so
// Grail makes the next part meanwhile.
base::Result<void> ReadRowListAhead(GrailClient& client, const char* item, uint32_t recordSize,
                                    const std::function<void(const Record& row)>& onRow);
// The same, telling each part's row count before its rows (for progress).
base::Result<void> ReadRowList(GrailClient& client, const char* item, uint32_t recordSize,
                               const std::function<void(uint32_t rows)>& onPart,
                               const std::function<void(const Record& row)>& onRow);

}  // namespace grail
