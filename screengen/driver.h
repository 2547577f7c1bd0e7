// The screen generation driver: turns a template screen into the generated
// screen "kivNNNNN.scr" for the current caller.
#pragma once

#include <cstdint>

struct ScreenRun;

enum class GenerateResult {
    kGenerated,         // the generated screen was written
    kTemplateMissing,   // the template cannot be opened; nothing was created
    kOutputNotCreated,  // the template opened, but the generated screen cannot be created
    kOutputNotWritten,  // a write failed (the disk full); the half screen was removed
};

// The generated screen's file name, "kiv%05ld.scr" of the file number.
inline constexpr int kScreenNameSize = 24;  // room for any 32-bit number
void GeneratedScreenName(int32_t fileNumber, char (&name)[kScreenNameSize]);

// Reads the template record by record: text records go through the macro
// engine, paging buttons become plug-in calls with new page numbers, the
// shape after DEFINEBAR is captured, and every other record is copied.
GenerateResult GenerateScreen(ScreenRun& run, const char* templateName, int32_t fileNumber);
