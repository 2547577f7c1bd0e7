// What the macro engine hands on: value tokens (macro_values.h), lists
// (lists.cpp) and graphs (graphs.cpp).
//
// Drawing operations get the template text record (count byte first, the
// 260-byte driver buffer) whose text has been cut where the first recognised
// token of the record began; they write their own records to `output` and
// take the text record's place in the generated screen.
#pragma once

#include <cstdint>

#include "macros/table.h"
#include "macros/values.h"
#include "screenfile/writer.h"

struct ScreenRun;

// lists.cpp: one operation per list; `selector` picks the field of the row
// (the selectors of the macro table).
void WriteUserList(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                   int16_t selector);
void WriteTodayCallersList(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                           int16_t selector);
void WriteTopCallersList(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                         int16_t selector);
void WriteTopDownloadList(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                          int16_t selector);
void WriteTopUploadList(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                        int16_t selector);
void WriteTopFilesList(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                       int16_t selector);
void WriteTopUploadFilesList(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                             int16_t selector);

// graphs.cpp.
// GRAPH.GROWTH.LINE and GRAPH.GROWTH.BAR.
void DrawGrowthLineGraph(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output);
void DrawGrowthBarGraph(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output);
// GRAPH.GROWTH.LINE+ (selector 1) and GRAPH.GROWTH.BAR+ (selector 2).
void DrawCumulativeGrowthGraph(ScreenRun& run, const uint8_t* record,
                               screenfile::RecordSink& output, int16_t selector);

enum class UsageGraph { kTotalLine, kTotalBar, kTodayLine, kTodayBar };
// GRAPH.USAGE.*; selector 1 for the '%' forms.
void DrawUsageGraph(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                    UsageGraph kind, int16_t selector);
// GRAPH.FILE.*=: kind 2 bar, 1 line, 6 bar in percent, 5 line in percent;
// the data file's name as the token gives it (at most 79 characters).
void DrawFileGraph(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                   int16_t kind, const char* fileName);
// GRAPH.USER.RATIO and .UL (selector 0, the upload share), .DL (selector 1).
void DrawUserRatioGraph(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                        int16_t selector);
