// Expanding the tokens of a template text record.
//
// Value tokens append their value to a work buffer, setting tokens change
// the instance's drawing settings, name-table tokens replace names, and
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
#include "screengen/kivpro.h"

using screenfile::kMaxRecordText;
using screenfile::kRecordBufferSize;
using screenfile::kTextOffset;
#include "screengen/tokens.h"

namespace {

constexpr int kWorkBufferSize = 256;
constexpr size_t kFileGraphNameSize = 80;  // a data file name holds 79 characters

// Numeric settings take the low 8 bits of the number after the '='.
uint8_t* ByteSetting(KivPro& instance, MacroId id) {
    switch (id) {
        case MacroId::kLcol:
            return &instance.lineColour;
        case MacroId::kFillpat:
            return &instance.fillPattern;
        case MacroId::kFgcol:
            return &instance.fgColour;
        case MacroId::kBgcol:
            return &instance.bgColour;
        case MacroId::kShdepth:
            return &instance.shadowDepth;
        case MacroId::kLwidth:
            return &instance.lineWidth;
        case MacroId::kBarwidth:
            return &instance.barWidth;
        case MacroId::kAxiscol:
            return &instance.axisColour;
        case MacroId::kAxiswidth:
            return &instance.axisWidth;
        case MacroId::kShfgcol:
            return &instance.shadowFgColour;
        case MacroId::kShbgcol:
            return &instance.shadowBgColour;
        case MacroId::kShfpat:
            return &instance.shadowFillPattern;
        case MacroId::kShlcol:
            return &instance.shadowLineColour;
        case MacroId::kShlwidth:
            return &instance.shadowLineWidth;
        case MacroId::kGridcol:
            return &instance.gridColour;
        case MacroId::kGridwidth:
            return &instance.gridWidth;
        default:
            return nullptr;
    }
}

// Switches are on when "ON" (capitals) follows the '=' directly.
int16_t* SwitchSetting(KivPro& instance, MacroId id) {
    switch (id) {
        case MacroId::kAxis:
            return &instance.axisOn;
        case MacroId::kVgrid:
            return &instance.vGridOn;
        case MacroId::kHgrid:
            return &instance.hGridOn;
        case MacroId::kData:
            return &instance.dataOn;
        case MacroId::kAxisgrid:
            return &instance.axisGridOn;
        default:
            return nullptr;
    }
}

// What the shared value and name-table tokens read of the instance: its
// tables and page counters as they stand, the Nordic case mapping and the
// statistics files under their capital names.
MacroSource MacroSourceOf(KivPro& instance) {
    return {instance.HostHandle(), instance.monthShort,  instance.monthLong,
            instance.hourLabel,    instance.weekdayName, instance.todayCallersPage,
            instance.userListPage, LowerInPlace,         UpperInPlace,
            kStatsFileName,        kUserListFileName};
}

void DrawToken(KivPro& instance, const MacroName& macro, const char* argument,
               const uint8_t* record, screenfile::RecordSink& output) {
    const MacroId id = IdOf(macro);
    const int16_t selector = macro.selector;
    switch (macro.family) {
        case MacroFamily::kGrowthGraph:
            if (id == MacroId::kGraphGrowthLine)
                DrawGrowthLineGraph(instance, record, output);
            else if (id == MacroId::kGraphGrowthBar)
                DrawGrowthBarGraph(instance, record, output);
            else
                DrawCumulativeGrowthGraph(instance, record, output, selector);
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
            DrawUsageGraph(instance, record, output, kind, selector);
            break;
        }
        case MacroFamily::kFileGraph: {
            // The name runs to the next caret.
            char fileName[kFileGraphNameSize];
            size_t length = std::strcspn(argument, "^");
            if (length > kFileGraphNameSize - 1) length = kFileGraphNameSize - 1;
            std::memcpy(fileName, argument, length);
            fileName[length] = '\0';
            DrawFileGraph(instance, record, output, selector, fileName);
            break;
        }
        case MacroFamily::kUserRatioGraph:
            DrawUserRatioGraph(instance, record, output, selector);
            break;
        case MacroFamily::kUserList:
            WriteUserList(instance, record, output, selector);
            break;
        case MacroFamily::kTodayCallersList:
            WriteTodayCallersList(instance, record, output, selector);
            break;
        case MacroFamily::kTopCallersList:
            WriteTopCallersList(instance, record, output, selector);
            break;
        case MacroFamily::kTopDownloadList:
            WriteTopDownloadList(instance, record, output, selector);
            break;
        case MacroFamily::kTopUploadList:
            WriteTopUploadList(instance, record, output, selector);
            break;
        case MacroFamily::kTopFilesList:
            WriteTopFilesList(instance, record, output, selector);
            break;
        case MacroFamily::kTopUploadFilesList:
            WriteTopUploadFilesList(instance, record, output, selector);
            break;
        default:
            break;
    }
}

class ScreenActions : public MacroActions {
  public:
    ScreenActions(KivPro& instance, const uint8_t* record, screenfile::RecordSink& output)
        : instance_(instance), record_(record), output_(output) {}

    void Literal(const char* text, size_t length) override { Append(text, length); }

    ScanStep Token(const MacroName& macro, const char* argument) override {
        const MacroId id = IdOf(macro);
        write = true;
        switch (macro.family) {
            case MacroFamily::kValue: {
                ValueBuffer value = "";
                if (MacroValue(MacroSourceOf(instance_), id, value) == ValueResult::kStopRecord)
                    return ScanStep::kStop;
                Append(value, std::strlen(value));
                break;
            }
            case MacroFamily::kRatioFigure: {
                ValueBuffer value = "";
                UserRatioFigure(instance_.HostHandle(), id, value);
                Append(value, std::strlen(value));
                break;
            }
            case MacroFamily::kSetting:
                if (uint8_t* setting = ByteSetting(instance_, id))
                    *setting = static_cast<uint8_t>(ParseNumber(argument) & 0xFF);
                else if (int16_t* on = SwitchSetting(instance_, id))
                    *on = std::strncmp(argument, "ON", 2) == 0 ? 1 : 0;
                break;
            case MacroFamily::kNameTable:
                ReplaceNameTable(MacroSourceOf(instance_), id, argument);
                break;
            case MacroFamily::kDefineBar:
                instance_.captureShape = 1;
                break;
            case MacroFamily::kInclude:
                break;
            default:
                DrawToken(instance_, macro, argument, record_, output_);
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

    KivPro& instance_;
    const uint8_t* record_;
    screenfile::RecordSink& output_;
};

}  // namespace

void ExpandTextRecord(KivPro& instance, uint8_t* record, screenfile::RecordSink& output) {
    char* text = reinterpret_cast<char*>(record + kTextOffset);
    // The driver leaves the buffer zeroed behind the record, so the text
    // ends within it; a template text without its NUL ends at the buffer's.
    record[kRecordBufferSize - 1] = 0;

    ScreenActions actions(instance, record, output);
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
