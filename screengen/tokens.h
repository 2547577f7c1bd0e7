// What the macro engine hands on to the drawing names: lists (lists.cpp) and
// graphs (graphs.cpp).
//
// Drawing operations get the template text record (count byte first, the
// 260-byte driver buffer) whose text has been cut where the first recognised
// token of the record began; they write their own records to `output` and
// take the text record's place in the generated screen.
#pragma once

#include <cstdint>

#include "macros/table.h"
#include "screenfile/writer.h"

struct ScreenRun;

// lists.cpp: the list `list` with `field` of each entry in its rows. The
// ranked lists (today's callers and the top lists) show the page of their
// page counter and set it to the page shown; the user list shows its page.
void WriteList(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output, ListKind list,
               ListField field);

// graphs.cpp, with the kind of graph the macro's row gives.
// GRAPH.GROWTH.*: new users a month, or the user count (the '+' names).
void DrawGrowthGraph(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                     const GraphSpec& graph);
// GRAPH.USAGE.*: the calls of each hour, in total or today.
void DrawUsageGraph(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                    const GraphSpec& graph);
// GRAPH.FILE.*=: the data file's name as the token gives it (at most 79 characters).
void DrawFileGraph(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                   const GraphSpec& graph, const char* fileName);
// GRAPH.USER.RATIO, .UL and .DL: the caller's upload or download share.
void DrawUserRatioGraph(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output,
                        const GraphSpec& graph);
