#include "plugin/composed_file.h"

#include <algorithm>
#include <cstdlib>

#include "plugin/alchemw.h"

namespace {

constexpr size_t kFirstRoom = 64 * 1024;

}  // namespace

ComposedFile::ComposedFile(size_t expectedSize) {
    if (expectedSize > 0) Grow(expectedSize);
}

ComposedFile::~ComposedFile() { std::free(bytes_); }

char* ComposedFile::Grow(size_t count) {
    if (failed_) return nullptr;
    // Doubled, so that a large file is moved only a few times on its way.
    const size_t needed = size_ + count;
    const size_t capacity = std::max({needed, capacity_ * 2, kFirstRoom});
    auto* bytes = needed < count ? nullptr : static_cast<char*>(std::realloc(bytes_, capacity));
    if (bytes == nullptr) {
        failed_ = true;
        return nullptr;
    }
    bytes_ = bytes;
    capacity_ = capacity;
    return bytes_ + size_;
}

ComposedFile::Created ComposedFile::CreateFile(uint32_t hostHandle, const char* fileName,
                                               uint16_t style) {
    if (failed_) return Created::kNotWritten;
    win::OFSTRUCT record{};
    const win::HFILE file = OpenBbsFile(hostHandle, fileName, &record, style);
    if (file == win::HFILE_ERROR) return Created::kNotCreated;

    // In pieces a 32-bit write count holds.
    bool written = true;
    constexpr size_t kPiece = size_t{1} << 30;
    for (size_t at = 0; written && at < size_; at += kPiece) {
        const auto count = static_cast<uint32_t>(std::min(kPiece, size_ - at));
        written = win::_lwrite(file, bytes_ + at, count) == count;
    }
    if (win::_lclose(file) != 0) written = false;
    return written ? Created::kWritten : Created::kNotWritten;
}
