// The generated screen on its way to the file that the host opened for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/file.h"
#include "screenfile/writer.h"

// Gathers the records and writes them in large blocks: a generated screen is
// hundreds of small records, and a write call for each of them costs more
// than the whole screen's composing. The order of the bytes is kept. A write
// that fails (the disk full) is remembered, so that the driver can tell a
// whole screen from a half one once every record is written. Flush (or the
// end of the object) writes what is held, and must come before the file is
// closed.
class ScreenOutput : public screenfile::RecordSink {
  public:
    explicit ScreenOutput(win::HFILE file);
    ~ScreenOutput() override;
    ScreenOutput(const ScreenOutput&) = delete;
    ScreenOutput& operator=(const ScreenOutput&) = delete;

    void Write(const uint8_t* bytes, size_t count) override;
    // Writes out what is held; later records are gathered again.
    void Flush();
    // Whether a write has failed so far (gathered bytes count once written).
    bool Failed() const { return failed_; }

  private:
    void WriteOut(const void* bytes, size_t count);

    win::HFILE file_;
    std::unique_ptr<uint8_t[]> block_;
    size_t length_ = 0;
    bool failed_ = false;
};
