// The name-table tokens: new month, weekday or hour names from the items of
// a TEXT.*= token.
#include "macros/name_tables.h"

#include <cstring>
#include <string_view>

namespace {

// Replaces table entries from the comma-separated items of `items`, which
// run to the end of the text being expanded; a trailing caret of an item is
// removed, and an item holds at most 49 characters. Entries without an item
// keep their names.
void ReplaceNames(char (*table)[kNameSize], int entries, const char* items, bool skipEmpty) {
    std::string_view rest = items;
    for (int k = 0; k < entries; ++k) {
        size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        if (!item.empty() && item.back() == '^') item.remove_suffix(1);
        if (item.size() > kNameSize - 1) item = item.substr(0, kNameSize - 1);
        if (!(skipEmpty && item.empty())) {
            std::memcpy(table[k], item.data(), item.size());
            table[k][item.size()] = '\0';
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
}

}  // namespace

void FillNameTables(NameTables& tables) {
    FillMonthShort(tables.monthShort);
    FillMonthLong(tables.monthLong);
    FillHourLabels(tables.hourLabel);
    FillWeekdays(tables.weekdayName);
}

void FillNameTables(NameTables& tables, const DateTimeSettings& settings) {
    FillMonthShort(tables.monthShort);
    FillMonthLong(tables.monthLong);
    FillHourLabels(tables.hourLabel, settings);
    FillWeekdays(tables.weekdayName);
}

void ReplaceNameTable(NameTables& tables, NameTableKind kind, const char* items) {
    switch (kind) {
        case NameTableKind::kMonthsShort:
            ReplaceNames(tables.monthShort, 12, items, false);
            break;
        case NameTableKind::kMonthsLong:
            ReplaceNames(tables.monthLong, 12, items, false);
            break;
        case NameTableKind::kWeekdays:
            ReplaceNames(tables.weekdayName, 7, items, false);
            break;
        case NameTableKind::kHours:  // keeps the old label for an empty item
            ReplaceNames(tables.hourLabel, 24, items, true);
            break;
    }
}
