// Expanding the tokens of a template text record.
//
// Value tokens append their value to a work buffer, setting tokens change
// the run's drawing settings, name-table tokens replace names, and
// drawing tokens write a list or graph in the record's place. Only the last
// recognised token decides whether the rewritten record is written:
// drawing tokens clear the write flag, every other token sets it.
#include "screengen/macro_engine.h"

#include <cstring>

#include "common/nordic.h"
#include "common/stats.h"
#include "macros/scan.h"
#include "macros/table.h"
#include "screenfile/layout.h"
#include "screenfile/writer.h"
#include "screengen/screen_run.h"
#include "screengen/tokens.h"

using screenfile::kMaxRecordText;
using screenfile::kRecordBufferSize;
using screenfile::kTextOffset;

namespace {

constexpr int kWorkBufferSize = 256;
constexpr size_t kFileGraphNameSize = 80;  // a data file name holds 79 characters

// What the shared value and name-table tokens read of the run: its
// tables and page counters as they stand, the Nordic case mapping and the
// statistics files under their capital names.
MacroSource MacroSourceOf(ScreenRun& run) {
    return {run.hostHandle,
            &run.names,
            run.pages.todayCallersPage,
            run.pages.userListPage,
            LowerInPlace,
            UpperInPlace,
            kStatsFileName,
            kUserListFileName,
            &run.stats,
            run.now,
            &run.dateTime};
}

// A drawing name: the list or graph of its row in place of the record.
void DrawToken(ScreenRun& run, const MacroRow& macro, const char* argument, const uint8_t* record,
               screenfile::RecordSink& output) {
    switch (macro.family) {
        case MacroFamily::kList:
            WriteList(run, record, output, macro.list, macro.field);
            break;
        case MacroFamily::kGrowthGraph:
            DrawGrowthGraph(run, record, output, macro.graph);
            break;
        case MacroFamily::kUsageGraph:
            DrawUsageGraph(run, record, output, macro.graph);
            break;
        case MacroFamily::kFileGraph: {
            // The name runs to the next caret.
            char fileName[kFileGraphNameSize];
            size_t length = std::strcspn(argument, "^");
            if (length > kFileGraphNameSize - 1) length = kFileGraphNameSize - 1;
            std::memcpy(fileName, argument, length);
            fileName[length] = '\0';
            DrawFileGraph(run, record, output, macro.graph, fileName);
            break;
        }
        case MacroFamily::kUserRatioGraph:
            DrawUserRatioGraph(run, record, output, macro.graph);
            break;
        default:
            break;
    }
}

class ScreenActions : public MacroActions {
  public:
    ScreenActions(ScreenRun& run, const uint8_t* record, screenfile::RecordSink& output)
        : run_(run), record_(record), output_(output) {}

    void Literal(const char* text, size_t length) override { Append(text, length); }

    ScanStep Token(const MacroRow& macro, const char* argument) override {
        write = true;
        switch (macro.family) {
            case MacroFamily::kValue: {
                ValueBuffer value = "";
                if (MacroValue(macro.value, MacroSourceOf(run_), value) == ValueResult::kStopRecord)
                    return ScanStep::kStop;
                Append(value, std::strlen(value));
                break;
            }
            case MacroFamily::kSetting:
                // Numbers keep the low 8 bits of the number after the '='; switches
                // are on when "ON" (capitals) follows the '=' directly.
                if (macro.byteSetting != nullptr)
                    run_.drawing.*macro.byteSetting =
                        static_cast<uint8_t>(ParseNumber(argument) & 0xFF);
                else if (macro.switchSetting != nullptr)
                    run_.drawing.*macro.switchSetting = std::strncmp(argument, "ON", 2) == 0;
                break;
            case MacroFamily::kNameTable:
                ReplaceNameTable(run_.names, macro.nameTable, argument);
                break;
            case MacroFamily::kDefineBar:
                run_.captureShape = true;
                break;
            case MacroFamily::kInclude:
                break;
            default:
                DrawToken(run_, macro, argument, record_, output_);
                write = false;
                break;
        }
        return ScanStep::kContinue;
    }

    // The rewritten text, cut so that the record's count fits its byte.
    char work[kWorkBufferSize] = "";
    size_t workLength = 0;
    bool write = true;

  private:
    void Append(const char* text, size_t length) {
        if (length > kMaxRecordText - workLength) length = kMaxRecordText - workLength;
        std::memcpy(work + workLength, text, length);
        workLength += length;
        work[workLength] = '\0';
    }

    ScreenRun& run_;
    const uint8_t* record_;
    screenfile::RecordSink& output_;
};

}  // namespace

void ExpandTextRecord(ScreenRun& run, uint8_t* record, screenfile::RecordSink& output) {
    char* text = reinterpret_cast<char*>(record + kTextOffset);
    // The driver leaves the buffer zeroed behind the record, so the text
    // ends within it; a template text without its NUL ends at the buffer's.
    record[kRecordBufferSize - 1] = 0;

    ScreenActions actions(run, record, output);
    if (ScanMacros(text, ScreenMacros(), actions) == ScanEnd::kStopped) return;
    if (!actions.write) return;

    // An empty expansion leaves the text as the scan left it: empty when a
    // token was recognised, else the template's text (carets only).
    if (actions.workLength > 0) std::memcpy(text, actions.work, actions.workLength + 1);
    size_t length = std::strlen(text);
    if (length > kMaxRecordText) {
        length = kMaxRecordText;
        text[length] = '\0';
    }
    record[0] = static_cast<uint8_t>(kTextOffset + length);
    WriteRecord(output, record);
}
