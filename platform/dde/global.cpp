/*
 * Keeps global atoms, clipboard formats and memory blocks in three tables, each built on first use
 * and shared by the whole process. Atoms and formats use the same kind of name table but separate
 * instances, so one number can stand for an atom and for an unrelated format. The public functions
 * check names, look up the entry and turn a failed lookup into 0, null, false or the handle
 * itself.
 */
#include "platform/dde/global.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace win {
namespace {

constexpr uint16_t kFirstString = 0xC000;
constexpr size_t kMaxName = 255;

// Folds ASCII letters only, so "Sheet" and "SHEET" share a key while bytes above 127 must match
// exactly.
std::string Folded(const char* name) {
    std::string key(name);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

// A table of names numbered 0xC000 to 0xFFFF, looked up without regard to case.
class NameTable {
  public:
    // The name keeps the spelling of whoever added it first; a later add in another case gets the
    // same number and leaves it unchanged.
    struct Entry {
        std::string name;
        uint32_t references = 0;
    };

    uint16_t Find(const char* name) const {
        auto it = byName_.find(Folded(name));
        return it == byName_.end() ? 0 : it->second;
    }

    // Gives back the existing number or a new entry with no references; the caller counts its own.
    uint16_t Add(const char* name) {
        if (uint16_t found = Find(name)) return found;
        // 0xC000 to 0xFFFF holds 0x4000 numbers. Refusing when all are taken also guarantees that
        // the search below finds a free one and ends.
        if (entries_.size() >= 0x4000) return 0;
        // The next free number after the last one given, so that a number
        // just deleted is not handed out again at once.
        uint16_t number = next_;
        while (entries_.count(number)) number = Step(number);
        next_ = Step(number);
        entries_[number] = Entry{name, 0};
        byName_[Folded(name)] = number;
        return number;
    }

    Entry* Get(uint16_t number) {
        auto it = entries_.find(number);
        return it == entries_.end() ? nullptr : &it->second;
    }

    void Remove(uint16_t number) {
        auto it = entries_.find(number);
        if (it == entries_.end()) return;
        // The key is made from the entry's own name, so this must come before the entry is erased.
        byName_.erase(Folded(it->second.name.c_str()));
        entries_.erase(it);
    }

  private:
    static uint16_t Step(uint16_t number) {
        // Wraps from 0xFFFF to 0xC000, so 0 is never given out as a number.
        return number == 0xFFFF ? kFirstString : static_cast<uint16_t>(number + 1);
    }

    std::map<uint16_t, Entry> entries_;
    std::map<std::string, uint16_t> byName_;
    uint16_t next_ = kFirstString;
};

NameTable& Atoms() {
    static NameTable table;
    return table;
}

NameTable& Formats() {
    static NameTable table;
    return table;
}

uint32_t CopyName(const std::string& name, char* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) return 0;
    // One byte is kept for the terminator: "Sheet" into a buffer of 4 becomes "She" and the result
    // is 3.
    const size_t length = std::min<size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), length);
    buffer[length] = '\0';
    return static_cast<uint32_t>(length);
}

bool UsableName(const char* name) {
    return name != nullptr && name[0] != '\0' && std::strlen(name) <= kMaxName;
}

struct Block {
    std::unique_ptr<char[]> bytes;
    uint32_t size = 0;
    uint32_t locks = 0;
};

class BlockTable {
  public:
    HGLOBAL Alloc(uint32_t size, bool clear) {
        // There are 65535 handles other than 0, so with fewer than 0xFFFE in use the search below
        // always finds one.
        if (size > kMaxGlobalBlock || blocks_.size() >= 0xFFFE) return 0;
        HGLOBAL handle = next_;
        while (handle == 0 || blocks_.count(handle)) handle = static_cast<HGLOBAL>(handle + 1);
        next_ = static_cast<HGLOBAL>(handle + 1);
        Block block;
        // A zero-sized block still has an address, as in Windows.
        const uint32_t room = std::max<uint32_t>(size, 1);
        block.bytes =
            clear ? std::make_unique<char[]>(room) : std::make_unique_for_overwrite<char[]>(room);
        // Holds the size asked for, not the room, so GlobalSize reports 0 for an empty block.
        block.size = size;
        blocks_.emplace(handle, std::move(block));
        return handle;
    }
    Block* Get(HGLOBAL handle) {
        auto it = blocks_.find(handle);
        return it == blocks_.end() ? nullptr : &it->second;
    }
    bool Free(HGLOBAL handle) { return blocks_.erase(handle) == 1; }

  private:
    std::map<HGLOBAL, Block> blocks_;
    HGLOBAL next_ = 1;
};

BlockTable& Blocks() {
    static BlockTable table;
    return table;
}

}  // namespace

ATOM GlobalAddAtom(const char* name) {
    if (!UsableName(name)) return 0;
    const ATOM atom = Atoms().Add(name);
    // Add returns 0 only when the table is full; for any other number the entry exists and Get
    // cannot be null.
    if (atom != 0) ++Atoms().Get(atom)->references;
    return atom;
}

ATOM GlobalDeleteAtom(ATOM atom) {
    NameTable::Entry* entry = Atoms().Get(atom);
    if (entry == nullptr) return atom;
    // An atom added twice survives the first delete (2 to 1) and goes with the second, after which
    // its name is no longer found.
    if (--entry->references == 0) Atoms().Remove(atom);
    return 0;
}

ATOM GlobalFindAtom(const char* name) { return UsableName(name) ? Atoms().Find(name) : 0; }

uint32_t GlobalGetAtomName(ATOM atom, char* buffer, uint32_t size) {
    const NameTable::Entry* entry = Atoms().Get(atom);
    if (entry == nullptr) {
        if (buffer != nullptr && size > 0) buffer[0] = '\0';
        return 0;
    }
    return CopyName(entry->name, buffer, size);
}

HGLOBAL GlobalAlloc(uint16_t /*flags*/, uint32_t size) { return Blocks().Alloc(size, true); }

HGLOBAL GlobalAllocToFill(uint32_t size) { return Blocks().Alloc(size, false); }

void* GlobalLock(HGLOBAL handle) {
    Block* block = Blocks().Get(handle);
    if (block == nullptr) return nullptr;
    ++block->locks;
    // The bytes stay where they are until the block is freed, so repeated locks give the same
    // address.
    return block->bytes.get();
}

bool GlobalUnlock(HGLOBAL handle) {
    Block* block = Blocks().Get(handle);
    if (block == nullptr || block->locks == 0) return false;
    // After two locks the first unlock returns true and the second false. False also comes back
    // for an unknown handle or a block that was not locked.
    return --block->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) { return Blocks().Free(handle) ? 0 : handle; }

uint32_t GlobalSize(HGLOBAL handle) {
    const Block* block = Blocks().Get(handle);
    return block == nullptr ? 0 : block->size;
}

uint16_t RegisterClipboardFormat(const char* name) {
    if (!UsableName(name)) return 0;
    // Nothing here removes a format, so its number stays valid as long as the process runs.
    const uint16_t format = Formats().Add(name);
    if (format != 0) ++Formats().Get(format)->references;
    return format;
}

uint16_t FindClipboardFormat(const char* name) {
    return UsableName(name) ? Formats().Find(name) : 0;
}

uint32_t GetClipboardFormatName(uint16_t format, char* buffer, uint32_t size) {
    const NameTable::Entry* entry = Formats().Get(format);
    if (entry == nullptr) {
        if (buffer != nullptr && size > 0) buffer[0] = '\0';
        return 0;
    }
    return CopyName(entry->name, buffer, size);
}

}  // namespace win
