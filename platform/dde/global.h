// Global atoms, global memory blocks and registered clipboard formats: the
// Windows services that DDE messages carry their texts and data in.
//
// Here they are tables of this process. What crosses to the peer is written
// into frames by the DDE transport (dde.h): atoms as their names, blocks as
// their bytes, formats by name.
#pragma once

#include <cstdint>

namespace win {

using ATOM = uint16_t;
using HGLOBAL = uint16_t;

// Global atoms: case-insensitive names with a reference count. String atoms
// are 0xC000 to 0xFFFF; 0 means none. Names are at most 255 characters.
ATOM GlobalAddAtom(const char* name);
// Drops one reference; returns 0 on success, the atom when it was not there.
ATOM GlobalDeleteAtom(ATOM atom);
// The atom of a name without adding a reference; 0 when there is none.
ATOM GlobalFindAtom(const char* name);
// Copies the name (cut to size - 1); returns its length, 0 for no such atom.
uint32_t GlobalGetAtomName(ATOM atom, char* buffer, uint32_t size);

// Global memory. Flags are accepted for their meaning only: every block is
// movable and may be shared with a DDE peer.
inline constexpr uint16_t GMEM_FIXED = 0x0000;
inline constexpr uint16_t GMEM_MOVEABLE = 0x0002;
inline constexpr uint16_t GMEM_ZEROINIT = 0x0040;
inline constexpr uint16_t GMEM_DDESHARE = 0x2000;

// The largest block handed out; bigger requests fail (return 0).
inline constexpr uint32_t kMaxGlobalBlock = 32u * 1024u * 1024u;

// A new zero-filled block, or 0 when it cannot be had.
HGLOBAL GlobalAlloc(uint16_t flags, uint32_t size);
// A block for the DDE transport, which writes every one of its bytes at once:
// as GlobalAlloc, but not cleared first.
HGLOBAL GlobalAllocToFill(uint32_t size);
// The block's address, or null for a handle that is no block.
void* GlobalLock(HGLOBAL block);
// True while the block is still locked.
bool GlobalUnlock(HGLOBAL block);
// 0 on success; the handle when it was no block.
HGLOBAL GlobalFree(HGLOBAL block);
// The block's size in bytes, 0 for a handle that is no block.
uint32_t GlobalSize(HGLOBAL block);

// Clipboard formats by name: the same name always gives the same number
// (0xC000 to 0xFFFF) within the process; 0 for an empty or overlong name.
uint16_t RegisterClipboardFormat(const char* name);
// The registered name (cut to size - 1); returns its length, 0 when unknown.
uint32_t GetClipboardFormatName(uint16_t format, char* buffer, uint32_t size);
// The number of a name registered in this process, without registering it;
// 0 when it is not. The DDE transport uses it for the format a peer names, so
// that no peer can fill the table.
uint16_t FindClipboardFormat(const char* name);

}  // namespace win
