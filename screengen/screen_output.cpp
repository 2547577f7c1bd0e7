/*
 * Gathers a screen's bytes in a 64 KB block and passes them to the file in order, when the block
 * fills, on Flush or at destruction; a short write sets `failed_`, which later good writes leave
 * set.
 */
#include "screengen/screen_output.h"

#include <cstring>

namespace {

constexpr size_t kOutputBlockSize = 64 * 1024;

}  // namespace

ScreenOutput::ScreenOutput(win::HFILE file)
    : file_(file), block_(std::make_unique_for_overwrite<uint8_t[]>(kOutputBlockSize)) {}

ScreenOutput::~ScreenOutput() { Flush(); }

void ScreenOutput::Flush() {
    if (length_ > 0) WriteOut(block_.get(), length_);
    length_ = 0;
}

void ScreenOutput::WriteOut(const void* bytes, size_t count) {
    const auto size = static_cast<uint32_t>(count);
    if (win::_lwrite(file_, bytes, size) != size) failed_ = true;
}

void ScreenOutput::Write(const uint8_t* bytes, size_t count) {
    if (length_ + count > kOutputBlockSize) Flush();
    // Flush has just emptied the block here, so writing directly keeps the order.
    if (count > kOutputBlockSize) {
        WriteOut(bytes, count);
        return;
    }
    std::memcpy(block_.get() + length_, bytes, count);
    length_ += count;
}
