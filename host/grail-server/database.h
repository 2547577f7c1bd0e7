// Grail's data in the board database (boarddb/, SQLite or PostgreSQL):
// answers request items as Grail lays them out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boarddb/connection.h"
#include "host/grail-server/vocabulary.h"

namespace grail_server {

// The parts of a row list, laid out one at a time as they are asked for: the
// rows wait in the database between two parts, so an answer of any length
// costs the memory of one part.
class RowListParts {
  public:
    RowListParts(std::unique_ptr<boarddb::Cursor> cursor, Item item, size_t perPart)
        : cursor_(std::move(cursor)), item_(std::move(item)), perPart_(perPart) {}

    // The next part: a signed 32-bit count and that many records. `more`
    // tells whether another part follows. False when the rows could not be read.
    bool Next(std::string& part, bool& more);

  private:
    std::unique_ptr<boarddb::Cursor> cursor_;
    Item item_;
    size_t perPart_;
};

struct ItemAnswer {
    // 0: answered; otherwise the return code of a negative acknowledgement.
    uint8_t refusal = 0;
    // The first part's data: a row list's first part, a single record or a body.
    std::string part;
    // The parts after the first, when there are any.
    std::unique_ptr<RowListParts> rest;
};

// The statement that answers `item`: its columns, table, condition (the
// number bound as ?1) and order.
std::string SelectOf(const Item& item);

class Database {
  public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the board database `target` names (an SQLite file, made when
    // missing, or a PostgreSQL database), its schema brought up to date.
    // Returns an error text, empty on success.
    std::string Open(const std::string& target);
    // Runs the statements of a seed file in one transaction, when the
    // database holds no rows yet; `applied` tells whether it did.
    std::string Seed(const std::string& sqlFile, bool& applied);

    // The answer to a request item, with row lists cut into parts of at most
    // `partRows` rows. The rest of a longer list reads the database as its
    // parts are asked for.
    ItemAnswer Answer(const std::string& itemText, uint32_t partRows);

  private:
    bool Empty();

    // The engine keeps each statement prepared: a collection asks tens of
    // thousands of items of a few shapes, and preparing costs more than
    // answering.
    std::unique_ptr<boarddb::Connection> db_;
};

}  // namespace grail_server
