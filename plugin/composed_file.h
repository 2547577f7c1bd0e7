// A generated file (a screen, a text) composed before the host creates it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/file.h"

// The plug-in composes the file in its own memory; the named file is created
// through the host (OpenBbsFile) only when the whole is composed, after the
// template and every setting and statistics file it names are read, and is
// then filled with one write. A run that stops or fails on its way leaves no
// empty or half file where the host looks for it.
//
// Memory that cannot be had is remembered like a failed write: the bytes from
// there on are dropped and CreateFile reports kNotWritten, so that no half
// file is handed over and nothing is thrown across the host's call.
class ComposedFile {
  public:
    // `expectedSize` is room made at once (the template's size is a good
    // guess for a text); the buffer grows as needed.
    explicit ComposedFile(size_t expectedSize = 0);
    ~ComposedFile();
    ComposedFile(const ComposedFile&) = delete;
    ComposedFile& operator=(const ComposedFile&) = delete;

    void Append(const void* bytes, size_t count) {
        if (char* room = Room(count)) {
            std::memcpy(room, bytes, count);
            size_ += count;
        }
    }

    // Where `count` more bytes may be written in place, followed by Commit
    // with the end of what was written there; nullptr after a failure.
    char* Room(size_t count) {
        if (capacity_ - size_ >= count) return bytes_ + size_;
        return Grow(count);
    }
    void Commit(const char* end) { size_ = static_cast<size_t>(end - bytes_); }

    size_t Size() const { return size_; }
    std::string_view Bytes() const { return {bytes_, size_}; }
    // Whether memory for the bytes ran out: the composed file is incomplete.
    bool Failed() const { return failed_; }

    enum class Created {
        kWritten,     // the named file holds what was composed
        kNotCreated,  // the host could not create it; nothing was written
        kNotWritten,  // a write failed (the disk full): the file holds less
    };
    // Creates `fileName` through the host with `style` (a create-write style)
    // and writes what was composed into it; kNotWritten without creating it
    // when the composing failed.
    Created CreateFile(uint32_t hostHandle, const char* fileName, uint16_t style);

  private:
    char* Grow(size_t count);

    char* bytes_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    bool failed_ = false;
};
