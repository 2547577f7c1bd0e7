/*
 * Defines which tables, columns and keys a DDE item may name, and turns an item's text into a
 * checked Item. ParseItem cuts the text at its blanks and looks each name or number up in kTables,
 * which pairs it with an SQL fragment. The resulting Item points to those entries, so the client's
 * text only selects among fragments written here, and the one value taken from it is a 32-bit
 * number. Text that fits no entry yields nullopt.
 */
#include "host/grail-server/vocabulary.h"

#include <cstdlib>
#include <cstring>

namespace grail_server {
namespace {

// Repeated columns count too. As the widest column takes 256 bytes, a record is at most 32 * 256 =
// 8192 bytes.
constexpr size_t kMaxColumns = 32;

using K = ColumnKind;

// Widths of the columns the suite reads are the ones its callers step by;
// the others (middle names, aliases of the user table, titles) are ours.
const std::vector<Table> kTables = {
    {"CONFERENCE",
     "conferences c",
     "c.id",
     {
         {0, K::Int32, 4, "c.id"},
         {1, K::Text, 61, "c.name"},
     },
     {{"ID", "c.id"}}},
    {"SUBJECT",
     "subjects s",
     "s.id",
     {
         {0, K::Int32, 4, "s.id"},
         {1, K::Int32, 4, "s.conference_id"},
         {2, K::Text, 41, "s.name"},
     },
     {{"ID", "s.id"}, {"CONFID", "s.conference_id"}}},
    {"MESSAGE",
     "messages m LEFT JOIN subjects s ON s.id = m.subject_id "
     "LEFT JOIN users t ON t.id = m.to_id LEFT JOIN users f ON f.id = m.from_id",
     "m.id",
     {
         {0, K::Int32, 4, "m.id"},
         {1, K::Int32, 4, "m.subject_id"},
         {2, K::Int32, 4, "m.written"},
         {3, K::Int32, 4, "m.next_id"},
         {4, K::Int32, 4, "m.to_id"},
         {5, K::Text, 21, "t.first_name"},
         {6, K::Text, 21, "t.middle_name"},
         {7, K::Text, 21, "t.last_name"},
         {8, K::Text, 41, "t.alias"},
         {9, K::Int32, 4, "m.from_id"},
         {10, K::Text, 21, "f.first_name"},
         {11, K::Text, 21, "f.middle_name"},
         {12, K::Text, 21, "f.last_name"},
         {13, K::Text, 41, "f.alias"},
         {14, K::Text, 61, "m.title"},
         {15, K::Body, 0, "m.body"},
     },
     {{"ID", "m.id"},
      {"SUBJECTID", "m.subject_id"},
      {"CONFID", "s.conference_id"},
      {"USERID", "m.to_id"}}},
    {"LIBRARY",
     "libraries l",
     "l.id",
     {
         {0, K::Int32, 4, "l.id"},
         {1, K::Int32, 4, "l.conference_id"},
         {2, K::Int8, 1, "l.writable"},
         {4, K::Text, 61, "l.name"},
         {5, K::Text, 256, "l.path"},
     },
     {{"ID", "l.id"}, {"CONFID", "l.conference_id"}}},
    {"FILE",
     "files x LEFT JOIN users u ON u.id = x.uploader_id",
     "x.id",
     {
         {0, K::Int32, 4, "x.id"},
         {1, K::Int32, 4, "x.library_id"},
         {2, K::Int16, 2, "x.downloads"},
         {6, K::Int32, 4, "x.uploader_id"},
         {7, K::Text, 21, "u.first_name"},
         {8, K::Text, 21, "u.middle_name"},
         {9, K::Text, 21, "u.last_name"},
         {10, K::Text, 41, "u.alias"},
         {12, K::Int32, 4, "x.uploaded"},
         {13, K::Int32, 4, "x.size"},
         {19, K::Text, 256, "x.name"},
         {20, K::Text, 61, "x.description"},
     },
     {{"ID", "x.id"}, {"LIBID", "x.library_id"}, {"USERID", "x.uploader_id"}}},
    {"USER",
     "users u",
     "u.id",
     {
         {0, K::Int32, 4, "u.id"},
         {1, K::Text, 31, "u.city"},
         {17, K::Text, 21, "u.first_name"},
         {18, K::Text, 21, "u.middle_name"},
         {19, K::Text, 21, "u.last_name"},
         {20, K::Text, 41, "u.alias"},
     },
     {{"ID", "u.id"}}},
    {"MAIL",
     "mail x LEFT JOIN users t ON t.id = x.to_id LEFT JOIN users f ON f.id = x.from_id",
     "x.id",
     {
         {0, K::Int32, 4, "x.id"},
         {1, K::Int32, 4, "x.to_id"},
         {2, K::Text, 21, "t.first_name"},
         {3, K::Text, 21, "t.middle_name"},
         {4, K::Text, 21, "t.last_name"},
         {5, K::Text, 41, "t.alias"},
         {6, K::Int32, 4, "x.from_id"},
         {7, K::Text, 21, "f.first_name"},
         {8, K::Text, 21, "f.middle_name"},
         {9, K::Text, 21, "f.last_name"},
         {10, K::Text, 41, "f.alias"},
         {11, K::Int32, 4, "x.sent"},
         {12, K::Int32, 4, "x.received"},
         {14, K::Text, 61, "x.subject"},
         {15, K::Body, 0, "x.body"},
     },
     {{"ID", "x.id"}, {"USERID", "x.to_id"}}},
};

// DDE item names are atoms, and atoms are matched without regard to case: a
// client may send an item in the case it was first added in.
std::string Upper(std::string text) {
    // Only ASCII letters change, whatever the locale. Table and key names in kTables must
    // therefore be written in capitals, or the lookups in ParseItem would never match them.
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool AllDigits(const std::string& text) {
    // Refusing empty text is what makes ParseItem reject a column list such as "1,,2" or "1,", and
    // ParseNumber a lone "-".
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// A signed decimal number as "%ld" writes it, within 32 bits.
std::optional<int32_t> ParseNumber(const std::string& text) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    // Ten digits are enough for 2147483647 and cannot overflow a long long, so strtoll needs no
    // error check. "3000000000" passes here and fails the range test below. Checking the digits
    // first also keeps out the leading blanks and plus sign that strtoll would accept.
    if (!AllDigits(digits) || digits.size() > 10) return std::nullopt;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

}  // namespace

// Looks for the column's number, not its position: the numbers have gaps, as in LIBRARY, where 4
// follows 2. Returns null for a number the table lacks.
const Column* Table::FindColumn(int number) const {
    for (const Column& column : columns) {
        if (column.number == number) return &column;
    }
    return nullptr;
}

const Key* Table::FindKey(const std::string& keyName) const {
    for (const Key& key : keys) {
        if (keyName == key.name) return &key;
    }
    return nullptr;
}

// Items keep pointers into this vector, so its contents must stay unchanged while the program
// runs; it is const for that reason too.
const std::vector<Table>& Tables() { return kTables; }

const Table* FindTable(const std::string& name) {
    for (const Table& table : kTables) {
        if (name == table.name) return &table;
    }
    return nullptr;
}

// True only for a condition on the table's own ID. Keys such as CONFID may match many rows, and an
// item without a condition has a null key.
bool Item::SingleRecord() const { return key != nullptr && std::strcmp(key->name, "ID") == 0; }

// Sums the fixed widths: columns 0 and 14 of MESSAGE give 4 + 61 = 65. A Body column adds 0, as
// its length is not fixed.
uint32_t Item::RecordSize() const {
    uint32_t size = 0;
    for (const Column* column : columns) size += column->width;
    return size;
}

// Parses "TABLE columns" with an optional " KEY==number". For "MESSAGE 0,14 SUBJECTID==12" the
// blanks are at 7 and 12, so the columns are the 4 characters "0,14", the key is m.subject_id and
// the value 12. Columns keep the order in which the client asked for them.
std::optional<Item> ParseItem(const std::string& text) {
    const size_t firstBlank = text.find(' ');
    if (firstBlank == std::string::npos) return std::nullopt;
    Item item;
    item.table = FindTable(Upper(text.substr(0, firstBlank)));
    if (item.table == nullptr) return std::nullopt;

    const size_t secondBlank = text.find(' ', firstBlank + 1);
    const std::string columns = text.substr(firstBlank + 1, secondBlank == std::string::npos
                                                                ? std::string::npos
                                                                : secondBlank - firstBlank - 1);
    size_t start = 0;
    for (;;) {
        const size_t comma = columns.find(',', start);
        const std::string number =
            columns.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // At most three digits keeps atoi within range. Leading zeros are allowed, so "007" means
        // column 7.
        if (!AllDigits(number) || number.size() > 3) return std::nullopt;
        const Column* column = item.table->FindColumn(std::atoi(number.c_str()));
        // The size is tested before the column is added, so the 32nd is accepted and a 33rd
        // refuses the whole item.
        if (column == nullptr || item.columns.size() == kMaxColumns) return std::nullopt;
        item.columns.push_back(column);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }

    if (secondBlank != std::string::npos) {
        // Everything after the second blank belongs to the condition. A trailing blank leaves it
        // empty and fails for want of "==", and blanks around "==" end up in the key name or the
        // number, which then do not match.
        const std::string condition = text.substr(secondBlank + 1);
        const size_t equals = condition.find("==");
        if (equals == std::string::npos) return std::nullopt;
        item.key = item.table->FindKey(Upper(condition.substr(0, equals)));
        const std::optional<int32_t> value = ParseNumber(condition.substr(equals + 2));
        if (item.key == nullptr || !value) return std::nullopt;
        item.value = *value;
    }

    // A body is the whole answer: it comes alone, for one record.
    for (const Column* column : item.columns) {
        // This test waits until the key is known, because SingleRecord depends on it. "MESSAGE 15
        // ID==7" passes, while "MESSAGE 0,15 ID==7" and "MESSAGE 15 SUBJECTID==3" are refused.
        if (column->kind == ColumnKind::Body &&
            (item.columns.size() != 1 || !item.SingleRecord())) {
            return std::nullopt;
        }
    }
    return item;
}

}  // namespace grail_server
