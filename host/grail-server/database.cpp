#include "host/grail-server/database.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "boarddb/schema.h"
#include "host/grail-server/vocabulary.h"

namespace grail_server {
namespace {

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

void PutText(std::string& out, std::string_view text, uint32_t width) {
    // At most width - 1 characters and a zero, the rest of the field zero too.
    const uint32_t used = std::min<uint32_t>(static_cast<uint32_t>(text.size()), width - 1);
    if (used > 0) out.append(text.data(), used);
    out.append(width - used, '\0');
}

std::string RecordOf(const boarddb::Row& row, const Item& item) {
    std::string record;
    for (size_t i = 0; i < item.columns.size(); ++i) {
        const Column& column = *item.columns[i];
        const int index = static_cast<int>(i);
        switch (column.kind) {
            case ColumnKind::Int8:
            case ColumnKind::Int16:
            case ColumnKind::Int32:
                PutInt(record, row.Int(index), column.width);
                break;
            case ColumnKind::Text:
                PutText(record, row.Text(index), column.width);
                break;
            case ColumnKind::Body: {
                const std::string_view text = row.Text(index);
                record.append(text.data(), std::min(text.size(), kMaxBody));
                record.push_back('\0');
                break;
            }
        }
    }
    return record;
}

}  // namespace

std::string Database::Open(const std::string& target) {
    base::Result<std::unique_ptr<boarddb::Connection>> opened =
        boarddb::OpenBoard(target, boarddb::Missing::Create);
    if (!opened) return opened.error().message;
    db_ = std::move(*opened);
    return {};
}

bool Database::Empty() {
    for (const Table& table : Tables()) {
        // Table names come from our own list, never from a peer.
        const std::string from = table.from;
        const std::string sql = "SELECT 1 FROM " + from.substr(0, from.find(' ')) + " LIMIT 1";
        base::Result<int64_t> found = boarddb::QueryInt(*db_, sql, {}, 0);
        if (found && *found != 0) return false;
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
    base::Result<void> seeded = boarddb::InTransaction(
        *db_, boarddb::Connection::Intent::Write, [&] { return db_->ExecuteScript(text.str()); });
    if (!seeded) return sqlFile + ": " + seeded.error().message;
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
    boarddb::Values parameters;
    if (item->key) parameters.emplace_back(int64_t{item->value});

    std::vector<std::string> records;
    const bool single = item->SingleRecord();
    base::Result<void> asked = db_->Query(sql, parameters, [&](const boarddb::Row& row) {
        records.push_back(RecordOf(row, *item));
        return !single;
    });
    if (!asked) {
        answer.refusal = kUnknownItem;
        return answer;
    }
    if (single) {
        if (records.empty()) {
            answer.refusal = kNoSuchRecord;
            return answer;
        }
        answer.parts.push_back(std::move(records.front()));
        return answer;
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
