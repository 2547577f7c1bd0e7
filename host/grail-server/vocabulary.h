// Grail's tables as its DDE items name them: the column numbers, their widths
// in an answer record, and where each comes from in the board database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace grail_server {

// Application return codes of a negative acknowledgement.
inline constexpr uint8_t kUnknownItem = 3;   // item or command not understood
inline constexpr uint8_t kNoSuchRecord = 4;  // an "ID==" item whose row is not there
inline constexpr uint8_t kBadPassword = 17;  // wrong password, or none given yet

enum class ColumnKind {
    Int8,
    Int16,
    Int32,
    Text,  // fixed width, zero-terminated, at most width - 1 characters
    Body,  // the whole answer: the text, zero-terminated
};

struct Column {
    int number;
    ColumnKind kind;
    uint32_t width;          // bytes in a record; 0 for Body
    const char* expression;  // SQL over the table's FROM clause
};

struct Key {
    const char* name;        // as in the item: "ID", "CONFID", ...
    const char* expression;  // SQL compared with the bound number
};

struct Table {
    const char* name;   // as in the item: "CONFERENCE", ...
    const char* from;   // SQL FROM clause, with its joins
    const char* order;  // SQL ORDER BY expression: answer order
    std::vector<Column> columns;
    std::vector<Key> keys;

    const Column* FindColumn(int number) const;
    const Key* FindKey(const std::string& keyName) const;
};

const std::vector<Table>& Tables();
const Table* FindTable(const std::string& name);

// One request item, checked against the tables: "TABLE c,c,c" optionally
// followed by " KEY==N", names in any case (items are atoms). Only names and
// numbers from the tables reach SQL; N is bound as a parameter.
struct Item {
    const Table* table = nullptr;
    std::vector<const Column*> columns;
    const Key* key = nullptr;  // null: no condition
    int32_t value = 0;

    bool SingleRecord() const;  // the condition is on ID
    uint32_t RecordSize() const;
};

// Nothing when the item is not one Grail knows.
std::optional<Item> ParseItem(const std::string& text);

}  // namespace grail_server
