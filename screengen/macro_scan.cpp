// Finding the tokens of a text.
#include "screengen/macro_scan.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The names of one table arranged for the look-up: a name matched together
// with its closing caret is found by the token's whole text, and the few
// names with a value or an argument (ending in '=' or '(') are grouped by
// their first character. A token is so compared with a handful of names
// instead of the whole table. Among several matches the first in table order
// would win, as a scan of the table from its start gives.
struct TableIndex {
    const MacroName* table = nullptr;
    int count = 0;
    std::vector<size_t> lengths;
    std::unordered_map<std::string_view, int> closed;
    std::array<std::vector<int>, 256> prefixes;
};

const TableIndex& IndexOf(const MacroName* table, int count) {
    // The host calls a plug-in on one thread, but the index is built once and
    // kept, so it is guarded all the same; the last one used is at hand
    // without the lock.
    thread_local const TableIndex* last = nullptr;
    if (last != nullptr && last->table == table && last->count == count) return *last;
    static std::mutex mutex;
    static std::vector<std::unique_ptr<TableIndex>> indices;
    std::lock_guard lock(mutex);
    for (const auto& index : indices) {
        if (index->table == table && index->count == count) return *(last = index.get());
    }
    auto index = std::make_unique<TableIndex>();
    index->table = table;
    index->count = count;
    for (int i = 0; i < count; ++i) {
        const std::string_view name = table[i].name;
        index->lengths.push_back(name.size());
        if (name.empty()) continue;
        if (name.back() == '=' || name.back() == '(') {
            index->prefixes[static_cast<unsigned char>(name.front())].push_back(i);
        } else {
            index->closed.emplace(name, i);  // the first of equal names is kept
        }
    }
    indices.push_back(std::move(index));
    return *(last = indices.back().get());
}

}  // namespace

const MacroName* MatchMacro(const MacroName* table, int count, const char* text) {
    const TableIndex& index = IndexOf(table, count);
    int found = -1;
    // A plain name is the token's whole text up to its closing caret.
    if (const char* closing = std::strchr(text, '^')) {
        const auto it =
            index.closed.find(std::string_view(text, static_cast<size_t>(closing - text)));
        if (it != index.closed.end()) found = it->second;
    }
    for (const int i : index.prefixes[static_cast<unsigned char>(text[0])]) {
        if (found >= 0 && i > found) break;
        if (std::strncmp(text, table[i].name, index.lengths[static_cast<size_t>(i)]) == 0) {
            found = i;
            break;
        }
    }
    return found >= 0 ? &table[found] : nullptr;
}

ScanEnd ScanMacros(char* text, const MacroName* table, int count, MacroActions& actions) {
    char* p = text;
    while (true) {
        char* caret = std::strchr(p, '^');
        if (caret == nullptr) {
            actions.Literal(p, std::strlen(p));
            return ScanEnd::kFinished;
        }
        actions.Literal(p, static_cast<size_t>(caret - p));
        // The text ends at the caret while the token is looked at; an
        // unknown name gets its caret back, a recognised token keeps the cut.
        *caret = '\0';
        const MacroName* macro = MatchMacro(table, count, caret + 1);
        if (macro == nullptr) {
            *caret = '^';
            p = caret + 1;
            continue;
        }
        if (actions.Token(*macro, caret + 1 + std::strlen(macro->name)) == ScanStep::kStop)
            return ScanEnd::kStopped;
        // Behind the caret that closes the token (or ends its value), else at
        // the end of the text.
        char* closing = std::strchr(caret + 1, '^');
        p = closing != nullptr ? closing + 1 : caret + 1 + std::strlen(caret + 1);
    }
}
