// Grail's data on SQLite: answers request items as Grail lays them out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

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
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating as needed) the database and its tables. Returns an
    // error text, empty on success.
    std::string Open(const std::string& path);
    // Runs the statements of a seed file in one transaction, when the
    // database holds no rows yet; `applied` tells whether it did.
    std::string Seed(const std::string& sqlFile, bool& applied);

    // The answer to a request item, with row lists cut into parts of at most
    // `partRows` rows.
    ItemAnswer Answer(const std::string& itemText, uint32_t partRows);

  private:
    bool Empty();

    sqlite3* db_ = nullptr;
};

// Grail's time stamp of a date: minutes, with a year of 525949 minutes, day
// 1 of January at 1440 minutes into the year, months of their length (29 days
// for February in a year divisible by 4). Registered in the database as the
// SQL function grail_stamp(year, month, day[, hour, minute]) for seed files.
uint32_t GrailStamp(int year, int month, int day, int hour = 0, int minute = 0);

}  // namespace grail_server
