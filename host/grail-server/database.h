// Grail's data in the board database (boarddb/, SQLite or PostgreSQL):
// answers request items as Grail lays them out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boarddb/connection.h"

namespace grail_server {

struct ItemAnswer {
    // 0: answered; otherwise the return code of a negative acknowledgement.
    uint8_t refusal = 0;
    // The data of each part. A row list: a signed 32-bit count and that many
    // records per part; a single record or a body: one part.
    std::vector<std::string> parts;
};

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
    // `partRows` rows.
    ItemAnswer Answer(const std::string& itemText, uint32_t partRows);

  private:
    bool Empty();

    // The engine keeps each statement prepared: a collection asks tens of
    // thousands of items of a few shapes, and preparing costs more than
    // answering.
    std::unique_ptr<boarddb::Connection> db_;
};

}  // namespace grail_server
