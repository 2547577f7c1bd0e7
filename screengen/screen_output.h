// The generated screen on its way to the file it is composed for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/composed_file.h"
#include "screenfile/writer.h"

// The records in their order, straight into the composed screen: a generated
// screen is hundreds of small records, written to its file in one go once
// the screen is whole. A failure (no memory for the screen) is remembered, so
// that the driver can tell a whole screen from a half one.
class ScreenOutput : public screenfile::RecordSink {
  public:
    explicit ScreenOutput(ComposedFile& file) : file_(file) {}

    void Write(const uint8_t* bytes, size_t count) override { file_.Append(bytes, count); }
    // Whether composing has failed so far.
    bool Failed() const { return file_.Failed(); }

  private:
    ComposedFile& file_;
};
