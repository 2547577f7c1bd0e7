// The macro engine of the screen plug-in: expands the tokens of one text
// record of a template and writes the result to the generated screen.
#pragma once

#include <cstdint>

#include "screenfile/writer.h"

struct ScreenRun;

// `record` is the driver's 260-byte buffer holding the text record (count
// byte first, the text NUL-terminated from byte 15). Writes the rewritten
// record, or the records of a list or graph in its place, to `output`.
void ExpandTextRecord(ScreenRun& run, uint8_t* record, screenfile::RecordSink& output);
