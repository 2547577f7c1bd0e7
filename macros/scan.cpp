// Finding the tokens of a text.
#include "macros/scan.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

// Names are short and few, and tokens are looked up by the ten thousand: a
// token's length and its first and last eight bytes (fewer for a shorter one)
// hash it in a few instructions where a hash over every byte costs many, and
// are the whole text of a name of up to sixteen characters, which is then
// compared without a call. Names that share both ends differ in length or
// only collide.
struct NameKey {
    size_t length = 0;
    uint64_t head = 0;
    uint64_t tail = 0;

    explicit NameKey(std::string_view name) : length(name.size()) {
        if (length >= sizeof head) {
            std::memcpy(&head, name.data(), sizeof head);
            std::memcpy(&tail, name.data() + length - sizeof tail, sizeof tail);
        } else {
            for (const char c : name) head = (head << 8) | static_cast<unsigned char>(c);
        }
    }
    // Whether the key holds every byte of the name.
    bool Whole() const { return length <= 2 * sizeof head; }

    size_t Hash() const {
        const uint64_t hash = (head * 0x9E3779B97F4A7C15u) ^ (tail * 0xC2B2AE3D27D4EB4Fu) ^ length;
        return static_cast<size_t>(hash ^ (hash >> 29));
    }
};

// The names matched together with their closing caret, by their whole text:
// open addressing in a power of two of slots, at most a quarter of them
// taken, so that a look-up mostly compares with one name or none.
class ClosedNames {
  public:
    // The first of equal names is kept.
    void Add(std::string_view name, int position) {
        if (Find(name) >= 0) return;
        if ((used_ + 1) * 4 > slots_.size()) Grow();
        Place({name.data(), NameKey(name), position});
        ++used_;
    }

    // The table position of the name that is `text`, or -1.
    int Find(std::string_view text) const {
        if (slots_.empty()) return -1;
        const NameKey key(text);
        for (size_t i = key.Hash() & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.position < 0) return -1;
            if (slot.key.length == key.length && slot.key.head == key.head &&
                slot.key.tail == key.tail &&
                (key.Whole() || std::memcmp(slot.name, text.data(), text.size()) == 0))
                return slot.position;
        }
    }

  private:
    struct Slot {
        const char* name = nullptr;
        NameKey key{std::string_view()};
        int position = -1;
    };

    void Place(const Slot& entry) {
        const size_t mask = slots_.size() - 1;
        size_t i = entry.key.Hash() & mask;
        while (slots_[i].position >= 0) i = (i + 1) & mask;
        slots_[i] = entry;
    }

    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.position >= 0) Place(slot);
        }
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;  // the number of slots less one
    size_t used_ = 0;
};

}  // namespace

// The names of one table arranged for the look-up: a name matched together
// with its closing caret is found by the token's whole text, and the few
// names with a value or an argument (ending in '=' or '(') are grouped by
// their first character. A token is so compared with a handful of names
// instead of the whole table. Among several matches the first in table order
// would win, as a scan of the table from its start gives.
class MacroNames {
  public:
    const MacroRow* table = nullptr;
    int count = 0;
    std::vector<size_t> lengths;
    ClosedNames closed;
    std::array<std::vector<int>, 256> prefixes;
};

namespace {

using TableIndex = MacroNames;

// The host calls a plug-in on one thread, but the index is built once and
// kept, so it is guarded all the same; the last one used is at hand without
// the lock. Indices live as long as the library, so the pointer to the last
// one stays valid whichever thread set it.
std::atomic<const TableIndex*> lastUsed{nullptr};

// The index of a table, found or built under the lock.
[[gnu::noinline]] const TableIndex& IndexUnderLock(const MacroRow* table, int count) {
    static std::mutex mutex;
    static std::vector<std::unique_ptr<TableIndex>> indices;
    std::lock_guard lock(mutex);
    for (const auto& index : indices) {
        if (index->table == table && index->count == count) {
            lastUsed.store(index.get(), std::memory_order_release);
            return *index;
        }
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
            index->closed.Add(name, i);  // the first of equal names is kept
        }
    }
    indices.push_back(std::move(index));
    lastUsed.store(indices.back().get(), std::memory_order_release);
    return *indices.back();
}

const TableIndex& IndexOf(const MacroRow* table, int count) {
    const TableIndex* last = lastUsed.load(std::memory_order_acquire);
    if (last != nullptr && last->table == table && last->count == count) return *last;
    return IndexUnderLock(table, count);
}

// What a look-up finds besides the name: the length of its match text and
// the caret closing the token, which the scan needs next and would otherwise
// search for again.
using Match = MacroMatch;

[[gnu::always_inline]] inline Match Find(const TableIndex& index, const char* text,
                                         const char* closing) {
    Match match;
    int found = -1;
    // A plain name is the token's whole text up to its closing caret.
    match.closing = closing;
    if (match.closing != nullptr)
        found =
            index.closed.Find(std::string_view(text, static_cast<size_t>(match.closing - text)));
    for (const int i : index.prefixes[static_cast<unsigned char>(text[0])]) {
        if (found >= 0 && i > found) break;
        if (std::strncmp(text, index.table[i].name, index.lengths[static_cast<size_t>(i)]) == 0) {
            found = i;
            break;
        }
    }
    if (found >= 0) {
        match.macro = &index.table[found];
        match.nameLength = index.lengths[static_cast<size_t>(found)];
    }
    return match;
}

}  // namespace

const MacroNames& NamesOf(std::span<const MacroRow> table) {
    return IndexOf(table.data(), static_cast<int>(table.size()));
}

MacroMatch FindMacro(const MacroNames& names, const char* text) {
    return Find(names, text, std::strchr(text, '^'));
}

MacroMatch FindMacro(const MacroNames& names, const char* text, const char* closing) {
    return Find(names, text, closing);
}

ScanEnd ScanMacros(char* text, std::span<const MacroRow> table, MacroActions& actions) {
    const TableIndex& index = IndexOf(table.data(), static_cast<int>(table.size()));
    char* p = text;
    while (true) {
        // The caret, or the end of the text; a token mostly opens its text or
        // ends it, which needs no search.
        char* caret = *p == '^' || *p == '\0' ? p : strchrnul(p, '^');
        if (*caret == '\0') {
            actions.Literal(p, static_cast<size_t>(caret - p));
            return ScanEnd::kFinished;
        }
        actions.Literal(p, static_cast<size_t>(caret - p));
        // The text ends at the caret while the token is looked at; an
        // unknown name gets its caret back, a recognised token keeps the cut.
        *caret = '\0';
        const Match match = Find(index, caret + 1, std::strchr(caret + 1, '^'));
        if (match.macro == nullptr) {
            *caret = '^';
            p = caret + 1;
            continue;
        }
        if (actions.Token(*match.macro, caret + 1 + match.nameLength) == ScanStep::kStop)
            return ScanEnd::kStopped;
        // Behind the caret that closes the token (or ends its value), else at
        // the end of the text. The actions see the text as const, so the
        // closing caret is where the look-up found it.
        p = match.closing != nullptr ? const_cast<char*>(match.closing) + 1
                                     : caret + 1 + std::strlen(caret + 1);
    }
}
