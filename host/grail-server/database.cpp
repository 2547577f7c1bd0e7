#include "host/grail-server/database.h"

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "host/grail-server/vocabulary.h"

namespace grail_server {
namespace {

constexpr uint32_t kMinutesPerYear = 525949;
constexpr uint32_t kMinutesPerDay = 1440;
// A body is cut well inside the largest frame the transport carries.
constexpr size_t kMaxBody = 1024 * 1024;
// A part travels in one frame: whatever --part-rows allows, a part's rows stay
// well inside the largest frame too, or the part could not be sent at all.
constexpr size_t kMaxPartBytes = 8 * 1024 * 1024;

void PutInt(std::string& out, int64_t value, uint32_t width) {
    for (uint32_t i = 0; i < width; ++i) {
        out.push_back(static_cast<char>(static_cast<uint64_t>(value) >> (8 * i)));
    }
}

void PutText(std::string& out, const unsigned char* text, int length, uint32_t width) {
    // At most width - 1 characters and a zero, the rest of the field zero too.
    const uint32_t used = std::min<uint32_t>(text ? static_cast<uint32_t>(length) : 0, width - 1);
    if (used > 0) out.append(reinterpret_cast<const char*>(text), used);
    out.append(width - used, '\0');
}

void StampFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    int values[5] = {0, 1, 1, 0, 0};
    for (int i = 0; i < argc && i < 5; ++i) values[i] = sqlite3_value_int(argv[i]);
    sqlite3_result_int64(context,
                         GrailStamp(values[0], values[1], values[2], values[3], values[4]));
}

class Statement {
  public:
    Statement(sqlite3* db, const std::string& sql) {
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    sqlite3_stmt* get() const { return statement_; }

  private:
    sqlite3_stmt* statement_ = nullptr;
};

std::string RecordOf(sqlite3_stmt* row, const Item& item) {
    std::string record;
    for (size_t i = 0; i < item.columns.size(); ++i) {
        const Column& column = *item.columns[i];
        const int index = static_cast<int>(i);
        switch (column.kind) {
            case ColumnKind::Int8:
            case ColumnKind::Int16:
            case ColumnKind::Int32:
                PutInt(record, sqlite3_column_int64(row, index), column.width);
                break;
            case ColumnKind::Text:
                PutText(record, sqlite3_column_text(row, index), sqlite3_column_bytes(row, index),
                        column.width);
                break;
            case ColumnKind::Body: {
                const auto* text = sqlite3_column_text(row, index);
                const size_t length = std::min<size_t>(
                    static_cast<size_t>(sqlite3_column_bytes(row, index)), kMaxBody);
                if (text) record.append(reinterpret_cast<const char*>(text), length);
                record.push_back('\0');
                break;
            }
        }
    }
    return record;
}

}  // namespace

uint32_t GrailStamp(int year, int month, int day, int hour, int minute) {
    static const int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int days = day;
    for (int m = 1; m < month && m <= 12; ++m) {
        days += (m == 2 && year % 4 == 0) ? 29 : kLength[m - 1];
    }
    return static_cast<uint32_t>(year) * kMinutesPerYear +
           static_cast<uint32_t>(days) * kMinutesPerDay + static_cast<uint32_t>(hour * 60 + minute);
}

Database::~Database() { sqlite3_close(db_); }

std::string Database::Open(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        return "cannot open " + path + ": " + sqlite3_errmsg(db_);
    }
    char* error = nullptr;
    if (sqlite3_exec(db_, SchemaSql(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = "cannot create the tables in " + path + ": " + (error ? error : "");
        sqlite3_free(error);
        return text;
    }
    sqlite3_create_function(db_, "grail_stamp", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            StampFunction, nullptr, nullptr);
    return {};
}

bool Database::Empty() {
    for (const Table& table : Tables()) {
        // Table names come from our own list, never from a peer.
        const std::string from = table.from;
        const std::string sql = "SELECT 1 FROM " + from.substr(0, from.find(' ')) + " LIMIT 1";
        Statement statement(db_, sql);
        if (statement.get() && sqlite3_step(statement.get()) == SQLITE_ROW) return false;
    }
    return true;
}

std::string Database::Seed(const std::string& sqlFile, bool& applied) {
    applied = false;
    std::ifstream in(sqlFile, std::ios::binary);
    if (!in) return "cannot read " + sqlFile;
    std::ostringstream text;
    text << in.rdbuf();
    if (!Empty()) return {};
    const std::string sql = "BEGIN;\n" + text.str() + "\n;COMMIT;";
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = sqlFile + ": " + (error ? error : "error");
        sqlite3_free(error);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return message;
    }
    applied = true;
    return {};
}

ItemAnswer Database::Answer(const std::string& itemText, uint32_t partRows) {
    ItemAnswer answer;
    const std::optional<Item> item = ParseItem(itemText);
    if (!item) {
        answer.refusal = kUnknownItem;
        return answer;
    }
    // Every name in the statement comes from the tables above; the only value
    // from the item is the condition's number, and it is bound.
    std::string sql = "SELECT ";
    for (size_t i = 0; i < item->columns.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += item->columns[i]->expression;
    }
    sql += std::string(" FROM ") + item->table->from;
    if (item->key) sql += std::string(" WHERE ") + item->key->expression + " = ?1";
    sql += std::string(" ORDER BY ") + item->table->order;
    Statement statement(db_, sql);
    if (!statement.get()) {
        answer.refusal = kUnknownItem;
        return answer;
    }
    if (item->key) sqlite3_bind_int64(statement.get(), 1, item->value);

    if (item->SingleRecord()) {
        if (sqlite3_step(statement.get()) != SQLITE_ROW) {
            answer.refusal = kNoSuchRecord;
            return answer;
        }
        answer.parts.push_back(RecordOf(statement.get(), *item));
        return answer;
    }

    std::vector<std::string> records;
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        records.push_back(RecordOf(statement.get(), *item));
    }
    const size_t fitting = (kMaxPartBytes - 4) / std::max<uint32_t>(item->RecordSize(), 1);
    const size_t perPart = std::max<size_t>(std::min<size_t>(partRows, fitting), 1);
    size_t next = 0;
    do {
        const size_t count = std::min(perPart, records.size() - next);
        std::string part;
        PutInt(part, static_cast<int64_t>(count), 4);
        for (size_t i = 0; i < count; ++i) part += records[next + i];
        answer.parts.push_back(std::move(part));
        next += count;
    } while (next < records.size());
    return answer;
}

}  // namespace grail_server
