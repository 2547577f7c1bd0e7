#include "host/grail-server/database.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "boarddb/schema.h"
#include "boarddb/sqlite_connection.h"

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

std::string SelectOf(const Item& item) {
    // Every name in the statement comes from the tables of the vocabulary;
    // the only value from the item is the condition's number, and it is bound.
    std::string sql = "SELECT ";
    for (size_t i = 0; i < item.columns.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += item.columns[i]->expression;
    }
    sql += std::string(" FROM ") + item.table->from;
    if (item.key) sql += std::string(" WHERE ") + item.key->expression + " = ?1";
    sql += std::string(" ORDER BY ") + item.table->order;
    return sql;
}

std::string Database::Open(const std::string& target) {
    base::Result<std::unique_ptr<boarddb::Connection>> opened =
        boarddb::OpenBoard(target, boarddb::Missing::Create);
    if (!opened) return opened.error().message;
    db_ = std::move(*opened);
    // An SQLite board is read with write-ahead logging: a reader's moment
    // then costs no lock on the database file (the lock file and a stat of
    // the journal before every request), and the board's writers (kivweb's
    // sessions, kivstats) never wait for a reader nor it for them. The mode
    // stays with the file, so every program that opens the board uses it;
    // they need the -wal and -shm files beside it, in a directory they can
    // write, as the board's directory is. A board that cannot change its
    // mode (another program holds it) is read as it is.
    if (boarddb::SqliteHandle(*db_) != nullptr) {
        if (base::Result<void> wal = db_->ExecuteScript("PRAGMA journal_mode=WAL"); !wal) {
            std::fprintf(stderr, "grail-server: %s stays in its journal mode: %s\n", target.c_str(),
                         wal.error().message.c_str());
        }
    }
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
    const std::string sql = SelectOf(*item);
    boarddb::Values parameters;
    if (item->key) parameters.emplace_back(int64_t{item->value});

    const bool single = item->SingleRecord();
    base::Result<std::unique_ptr<boarddb::Cursor>> cursor = db_->OpenCursor(sql, parameters);
    if (!cursor) {
        answer.refusal = kUnknownItem;
        return answer;
    }
    if (single) {
        size_t rows = 0;
        base::Result<bool> read = (*cursor)->Next(1, [&](const boarddb::Row& row) {
            AppendRecord(answer.part, row, *item);
            ++rows;
            return true;
        });
        if (!read) {
            answer.part.clear();
            answer.refusal = kUnknownItem;
        } else if (rows == 0) {
            answer.refusal = kNoSuchRecord;
        }
        return answer;
    }

    const size_t fitting = (kMaxPartBytes - 4) / std::max<uint32_t>(item->RecordSize(), 1);
    const size_t perPart = std::max<size_t>(std::min<size_t>(partRows, fitting), 1);
    auto parts = std::make_unique<RowListParts>(std::move(*cursor), *item, perPart);
    bool more = false;
    if (!parts->Next(answer.part, more)) {
        answer.part.clear();
        answer.refusal = kUnknownItem;
        return answer;
    }
    if (more) answer.rest = std::move(parts);
    return answer;
}

bool RowListParts::Next(std::string& part, bool& more) {
    // The rows go straight into the part: its count first, filled in at the end.
    part.clear();
    part.reserve(4 + perPart_ * item_.RecordSize());
    part.append(4, '\0');
    size_t count = 0;
    base::Result<bool> read = cursor_->Next(perPart_, [&](const boarddb::Row& row) {
        AppendRecord(part, row, item_);
        ++count;
        return true;
    });
    if (!read) return false;
    PutCount(part, 0, count);
    more = *read;
    // The database's moment is let go as soon as the last row is out.
    if (!more) cursor_.reset();
    return true;
}

}  // namespace grail_server
