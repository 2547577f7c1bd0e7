#include "plugin/composed_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

#include "plugin/alchemw.h"

ComposedFile::ComposedFile() : memory_(::memfd_create("kiv-composed", MFD_CLOEXEC)) {}

ComposedFile::~ComposedFile() {
    if (memory_ != win::HFILE_ERROR) ::close(memory_);
}

ComposedFile::Created ComposedFile::CreateFile(uint32_t hostHandle, const char* fileName,
                                               uint16_t style) {
    if (memory_ == win::HFILE_ERROR) return Created::kNotCreated;
    win::OFSTRUCT record{};
    const win::HFILE file = OpenBbsFile(hostHandle, fileName, &record, style);
    if (file == win::HFILE_ERROR) return Created::kNotCreated;

    // Copied from a mapping of the composed bytes, in pieces a 32-bit write
    // count holds.
    bool written = true;
    const off_t size = ::lseek(memory_, 0, SEEK_END);
    if (size < 0) {
        written = false;
    } else if (size > 0) {
        void* bytes =
            ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, memory_, 0);
        if (bytes == MAP_FAILED) {
            written = false;
        } else {
            constexpr size_t kPiece = size_t{1} << 30;
            for (size_t at = 0; written && at < static_cast<size_t>(size); at += kPiece) {
                const auto count =
                    static_cast<uint32_t>(std::min(kPiece, static_cast<size_t>(size) - at));
                written = win::_lwrite(file, static_cast<const char*>(bytes) + at, count) == count;
            }
            ::munmap(bytes, static_cast<size_t>(size));
        }
    }
    if (win::_lclose(file) != 0) written = false;
    return written ? Created::kWritten : Created::kNotWritten;
}
