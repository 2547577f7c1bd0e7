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

// Appends the row's record, laid out as the item's columns ask, to `record`.
void AppendRecord(std::string& record, const boarddb::Row& row, const Item& item) {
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
}

void PutCount(std::string& part, size_t at, size_t count) {
    for (int i = 0; i < 4; ++i)
        part[at + i] = static_cast<char>(static_cast<uint32_t>(count) >> (8 * i));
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

    // The rows go straight into the part being built: each part starts with
    // its count, filled in when the part is full or the rows end.
    const bool single = item->SingleRecord();
    const size_t fitting = (kMaxPartBytes - 4) / std::max<uint32_t>(item->RecordSize(), 1);
    const size_t perPart = std::max<size_t>(std::min<size_t>(partRows, fitting), 1);
    std::string part;
    size_t inPart = 0;
    size_t rows = 0;
    const auto startPart = [&] {
        part.clear();
        if (!single) part.reserve(4 + perPart * item->RecordSize());
        if (!single) part.append(4, '\0');
        inPart = 0;
    };
    startPart();
    base::Result<void> asked = db_->Query(sql, parameters, [&](const boarddb::Row& row) {
        AppendRecord(part, row, *item);
        ++rows;
        if (single) return false;
        if (++inPart == perPart) {
            PutCount(part, 0, inPart);
            answer.parts.push_back(std::move(part));
            startPart();
        }
        return true;
    });
    if (!asked) {
        answer.parts.clear();
        answer.refusal = kUnknownItem;
        return answer;
    }
    if (single) {
        if (rows == 0) {
            answer.refusal = kNoSuchRecord;
            return answer;
        }
        answer.parts.push_back(std::move(part));
        return answer;
    }
    // The last part holds the rest; an empty list is one part with a count of 0.
    if (inPart > 0 || answer.parts.empty()) {
        PutCount(part, 0, inPart);
        answer.parts.push_back(std::move(part));
    }
    return answer;
}

}  // namespace grail_server
