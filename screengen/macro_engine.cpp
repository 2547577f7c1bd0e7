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
#include "macros/table.h"
#include "screenfile/reader.h"
#include "screenfile/writer.h"
#include "screengen/screen_run.h"

using screenfile::kMaxRecordText;
using screenfile::kRecordBufferSize;
using screenfile::kTextOffset;
#include "screengen/tokens.h"

namespace {

constexpr int kWorkBufferSize = 256;
constexpr size_t kFileGraphNameSize = 80;  // a data file name holds 79 characters

// Numeric settings take the low 8 bits of the number after the '='.
uint8_t* ByteSetting(ScreenRun& run, MacroId id) {
    switch (id) {
        case MacroId::kLcol:
            return &run.drawing.lineColour;
        case MacroId::kFillpat:
            return &run.drawing.fillPattern;
        case MacroId::kFgcol:
            return &run.drawing.fgColour;
        case MacroId::kBgcol:
            return &run.drawing.bgColour;
        case MacroId::kShdepth:
            return &run.drawing.shadowDepth;
        case MacroId::kLwidth:
            return &run.drawing.lineWidth;
        case MacroId::kBarwidth:
            return &run.drawing.barWidth;
        case MacroId::kAxiscol:
            return &run.drawing.axisColour;
        case MacroId::kAxiswidth:
            return &run.drawing.axisWidth;
        case MacroId::kShfgcol:
            return &run.drawing.shadowFgColour;
        case MacroId::kShbgcol:
            return &run.drawing.shadowBgColour;
        case MacroId::kShfpat:
            return &run.drawing.shadowFillPattern;
        case MacroId::kShlcol:
            return &run.drawing.shadowLineColour;
        case MacroId::kShlwidth:
            return &run.drawing.shadowLineWidth;
        case MacroId::kGridcol:
            return &run.drawing.gridColour;
        case MacroId::kGridwidth:
            return &run.drawing.gridWidth;
        default:
            return nullptr;
    }
}

// Switches are on when "ON" (capitals) follows the '=' directly.
bool* SwitchSetting(ScreenRun& run, MacroId id) {
    switch (id) {
        case MacroId::kAxis:
            return &run.drawing.axisOn;
        case MacroId::kVgrid:
            return &run.drawing.vGridOn;
        case MacroId::kHgrid:
            return &run.drawing.hGridOn;
        case MacroId::kData:
            return &run.drawing.dataOn;
        case MacroId::kAxisgrid:
            return &run.drawing.axisGridOn;
        default:
            return nullptr;
    }
}

// What the shared value and name-table tokens read of the run: its
// tables and page counters as they stand, the Nordic case mapping and the
// statistics files under their capital names.
MacroSource MacroSourceOf(ScreenRun& run) {
    return {run.hostHandle,         &run.names,       run.pages.todayCallersPage,
            run.pages.userListPage, LowerInPlace,     UpperInPlace,
            kStatsFileName,         kUserListFileName};
}

void DrawToken(ScreenRun& run, const MacroName& macro, const char* argument, const uint8_t* record,
               screenfile::RecordSink& output) {
    const MacroId id = IdOf(macro);
    const int16_t selector = macro.selector;
    switch (macro.family) {
        case MacroFamily::kGrowthGraph:
            if (id == MacroId::kGraphGrowthLine)
                DrawGrowthLineGraph(run, record, output);
            else if (id == MacroId::kGraphGrowthBar)
                DrawGrowthBarGraph(run, record, output);
            else
                DrawCumulativeGrowthGraph(run, record, output, selector);
            break;
        case MacroFamily::kUsageGraph: {
            UsageGraph kind;
            switch (id) {
                case MacroId::kGraphUsageTotalLine:
                case MacroId::kGraphUsageTotalLinePercent:
                    kind = UsageGraph::kTotalLine;
                    break;
                case MacroId::kGraphUsageTotalBar:
                case MacroId::kGraphUsageTotalBarPercent:
                    kind = UsageGraph::kTotalBar;
                    break;
                case MacroId::kGraphUsageTodayLine:
                case MacroId::kGraphUsageTodayLinePercent:
                    kind = UsageGraph::kTodayLine;
                    break;
                default:
                    kind = UsageGraph::kTodayBar;
                    break;
            }
            DrawUsageGraph(run, record, output, kind, selector);
            break;
        }
        case MacroFamily::kFileGraph: {
            // The name runs to the next caret.
            char fileName[kFileGraphNameSize];
            size_t length = std::strcspn(argument, "^");
            if (length > kFileGraphNameSize - 1) length = kFileGraphNameSize - 1;
            std::memcpy(fileName, argument, length);
            fileName[length] = '\0';
            DrawFileGraph(run, record, output, selector, fileName);
            break;
        }
        case MacroFamily::kUserRatioGraph:
            DrawUserRatioGraph(run, record, output, selector);
            break;
        case MacroFamily::kUserList:
            WriteUserList(run, record, output, selector);
            break;
        case MacroFamily::kTodayCallersList:
            WriteTodayCallersList(run, record, output, selector);
            break;
        case MacroFamily::kTopCallersList:
            WriteTopCallersList(run, record, output, selector);
            break;
        case MacroFamily::kTopDownloadList:
            WriteTopDownloadList(run, record, output, selector);
            break;
        case MacroFamily::kTopUploadList:
            WriteTopUploadList(run, record, output, selector);
            break;
        case MacroFamily::kTopFilesList:
            WriteTopFilesList(run, record, output, selector);
            break;
        case MacroFamily::kTopUploadFilesList:
            WriteTopUploadFilesList(run, record, output, selector);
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

    ScanStep Token(const MacroName& macro, const char* argument) override {
        const MacroId id = IdOf(macro);
        write = true;
        switch (macro.family) {
            case MacroFamily::kValue: {
                ValueBuffer value = "";
                if (MacroValue(MacroSourceOf(run_), id, value) == ValueResult::kStopRecord)
                    return ScanStep::kStop;
                Append(value, std::strlen(value));
                break;
            }
            case MacroFamily::kRatioFigure: {
                ValueBuffer value = "";
                UserRatioFigure(run_.hostHandle, id, value);
                Append(value, std::strlen(value));
                break;
            }
            case MacroFamily::kSetting:
                if (uint8_t* setting = ByteSetting(run_, id))
                    *setting = static_cast<uint8_t>(ParseNumber(argument) & 0xFF);
                else if (bool* on = SwitchSetting(run_, id))
                    *on = std::strncmp(argument, "ON", 2) == 0;
                break;
            case MacroFamily::kNameTable:
                ReplaceNameTable(run_.names, id, argument);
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
    if (ScanMacros(text, kMacroNames, kMacroCount, actions) == ScanEnd::kStopped) return;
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
