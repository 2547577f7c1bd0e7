// A generated file (a screen, a text) composed before the host creates it.
#pragma once

#include <cstdint>

#include "platform/file.h"

// The plug-in writes the file with the usual file calls into an anonymous
// file in memory; the named file is created through the host (OpenBbsFile)
// only when the whole is composed, after the template and every setting and
// statistics file it names are read, and is then filled in one go. A run
// that stops or fails on its way leaves no empty or half file where the host
// looks for it.
class ComposedFile {
  public:
    ComposedFile();
    ~ComposedFile();
    ComposedFile(const ComposedFile&) = delete;
    ComposedFile& operator=(const ComposedFile&) = delete;

    // Where to write; HFILE_ERROR when no file in memory could be made.
    win::HFILE Handle() const { return memory_; }

    enum class Created {
        kWritten,     // the named file holds what was composed
        kNotCreated,  // the host could not create it; nothing was written
        kNotWritten,  // a write failed (the disk full): the file holds less
    };
    // Creates `fileName` through the host with `style` (a create-write style)
    // and copies what was composed into it.
    Created CreateFile(uint32_t hostHandle, const char* fileName, uint16_t style);

  private:
    win::HFILE memory_;
};
