// The macro table: one row for every macro name of the language, saying
// what the name does. The rows are listed once (table.cpp); the screen
// plug-in's table and the text plug-in's table are both made from that list,
// so they cannot drift apart, and the engines read a recognised name's row
// instead of switching on its number.
//
// A row carries the name, its family (what kind of action it has) and
// whatever that action needs: the value source of a value name, the drawing
// setting a setting name changes, the name table a TEXT.*= name replaces, the
// list and field of a list name, the kind of graph of a graph name.
#pragma once

#include <cstdint>
#include <span>

#include "macros/drawing_settings.h"
#include "macros/list_kinds.h"
#include "macros/name_tables.h"
#include "macros/ratio.h"
#include "macros/values.h"

// What an engine does with a recognised name.
enum class MacroFamily : uint8_t {
    kValue,      // appends its value (the row's value source)
    kSetting,    // changes a drawing setting of the run
    kNameTable,  // replaces month, weekday or hour names
    kDefineBar,  // arms the capture of the next shape record
    kInclude,    // appends nothing
    // Drawing names replace the record with a list or graph.
    kList,
    kGrowthGraph,
    kUsageGraph,
    kFileGraph,
    kUserRatioGraph,
    // The text plug-in's own names.
    kNestedProcess,  // KIV.PROCESS(: a nested template into its own output
    kFullPath,       // KIV.FULLPATH: the host gets the output's full path
    kCaseMode,       // KIV.UCASE, KIV.LCASE, KIV.NCASE
};

// How a name of the screen table stands in the text plug-in's table.
enum class TextForm : uint8_t {
    kSame,      // the same name, the same action
    kNumbered,  // the list field names take an entry number: 'TOPDL.NAME('
    kNothing,   // recognised, but gives nothing in a text (page numbers, screen flags)
};

// The graphs' kinds.
enum class GraphForm : uint8_t { kLine, kBar };
enum class Growth : uint8_t { kMonthly, kCumulative };  // new users, or the user count
enum class UsageSection : uint8_t { kCallsTotal, kCallsToday };
enum class GraphValues : uint8_t { kCounts, kPerMille };  // '%' names show tenths of a percent

struct GraphSpec {
    GraphForm form = GraphForm::kLine;
    Growth growth = Growth::kMonthly;                  // growth graphs
    UsageSection section = UsageSection::kCallsTotal;  // usage graphs
    GraphValues values = GraphValues::kCounts;         // usage and file graphs
    RatioShare share = RatioShare::Upload;             // the user ratio graph
};

// The case modes of the text plug-in (KivProTP::caseMode).
inline constexpr int16_t kCaseUpper = 0;
inline constexpr int16_t kCaseLower = 1;
inline constexpr int16_t kCaseUnchanged = 2;

struct MacroRow {
    // The name as templates write it. A name ending in '=' or '(' takes the
    // text after it as its argument; any other name is matched with the
    // caret that closes it.
    const char* name = nullptr;
    MacroFamily family = MacroFamily::kInclude;
    TextForm text = TextForm::kSame;

    ValueSource value{};                                    // kValue
    uint8_t DrawingSettings::*byteSetting = nullptr;        // kSetting: a number
    bool DrawingSettings::*switchSetting = nullptr;         // kSetting: a switch
    NameTableKind nameTable = NameTableKind::kMonthsShort;  // kNameTable
    ListKind list = ListKind::kTodayCallers;                // kList
    ListField field{};                                      // kList
    GraphSpec graph{};                                      // the graph families
    int16_t caseMode = kCaseUnchanged;                      // kCaseMode
};

// The screen plug-in's table: 158 names, numbered 0 to 157 in table order.
inline constexpr int kMacroCount = 158;
std::span<const MacroRow> ScreenMacros();

// The text plug-in's table: the screen table's names in the same positions
// (the list field names written with an opening parenthesis), then the five
// KIV. names of its own.
inline constexpr int kTextMacroCount = kMacroCount + 5;
std::span<const MacroRow> TextMacros();
