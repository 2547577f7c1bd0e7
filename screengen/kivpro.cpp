// The screen plug-in's instance: the parameter text, the start values of a
// run, and the report of a failed run.
#include "screengen/kivpro.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/datetime.h"
#include "plugin/alchemw.h"
#include "plugin/host_text.h"
#include "plugin/plugin_module.h"
#include "screengen/driver.h"

namespace {

constexpr int kPageWordSize = 16;  // the page words hold at most 15 characters
constexpr int kPageWordSkip = 3;   // "UL=", "TC=" or whatever stands there
constexpr int kReportSize = 300;

int16_t PageNumber(const char* word) {
    if (std::strlen(word) <= static_cast<size_t>(kPageWordSkip)) return 0;
    // Held in 16 bits, as the page counters are.
    return static_cast<int16_t>(std::strtol(word + kPageWordSkip, nullptr, 10));
}

Plugin* NewKivPro(uint32_t hostHandle) { return new KivPro(hostHandle); }

}  // namespace

const PluginModule& ThisPluginModule() {
    static const PluginModule module = {KivPro::kProductName, KivPro::kVersionMajor,
                                        KivPro::kVersionMinor, &NewKivPro};
    return module;
}

PageParameters ParseParameterText(const char* text) {
    PageParameters parameters{};
    char userListWord[kPageWordSize];
    char todayCallersWord[kPageWordSize];
    text = NextWord(text, parameters.templateName, sizeof parameters.templateName);
    text = NextWord(text, userListWord, sizeof userListWord);
    NextWord(text, todayCallersWord, sizeof todayCallersWord);
    parameters.userListPage = PageNumber(userListWord);
    parameters.todayCallersPage = PageNumber(todayCallersWord);
    return parameters;
}

KivPro::KivPro(uint32_t hostHandle) : Plugin(hostHandle) {}

KivPro::~KivPro() = default;

int16_t KivPro::Type() { return 1; }

int16_t KivPro::Dialog(uint16_t) { return 2; }

void KivPro::SetStartValues(const PageParameters& parameters) {
    fileGraphLabelCount = 0;
    captureShape = 0;
    axisOn = 1;
    hGridOn = 0;
    vGridOn = 0;
    shapeDefined = 0;
    dataOn = 1;
    axisGridOn = 1;
    userListPage = parameters.userListPage < 1 ? 1 : parameters.userListPage;
    todayCallersPage = parameters.todayCallersPage < 1 ? 0 : parameters.todayCallersPage;
    topCallersPage = 0;
    topDownloadPage = 0;
    topUploadPage = 0;
    topFilesPage = 0;
    topUploadFilesPage = 0;
    shadowLineWidth = 1;
    shadowLineColour = 0;
    shadowDepth = 0;
    shadowFgColour = 0;
    shadowBgColour = 0;
    shadowFillPattern = 0;
    lineColour = 15;
    lineWidth = 1;
    bgColour = 0;
    fgColour = 1;
    fillPattern = 0;
    barWidth = 80;
    axisColour = 15;
    axisWidth = 1;
    gridColour = 15;
    gridWidth = 1;
}

void KivPro::ReportFailure(const char* logText, const char* message, const char* caption) {
    char logLine[kReportSize];
    std::snprintf(logLine, sizeof logLine, "%s%s%s", kLogHighlight, logText, kLogNormal);
    SetStatusText(hostHandle, "KivPro: Error dialog");
    WriteLog(hostHandle, logLine);
    ShowMessage(hostHandle, message, caption, kExclamationStyle);
}

int16_t KivPro::Process() {
    char parameterText[kParameterBufferSize];
    GetParameters(hostHandle, parameterText, sizeof parameterText);
    const PageParameters parameters = ParseParameterText(parameterText);
    SetStartValues(parameters);

    FillMonthShort(monthShort);
    FillMonthLong(monthLong);
    FillHourLabels(hourLabel);
    FillWeekdays(weekdayName);

    const int32_t fileNumber = FileNumber(hostHandle);
    char screenName[kScreenNameSize];
    GeneratedScreenName(fileNumber, screenName);
    char logText[kReportSize];
    switch (GenerateScreen(*this, parameters.templateName, fileNumber)) {
        case GenerateResult::kGenerated:
            savedShape.reset();
            ShowScreen(hostHandle, screenName);
            return 2;
        case GenerateResult::kTemplateMissing:
            std::snprintf(logText, sizeof logText, "KivPro: Can't open %s",
                          parameters.templateName);
            ReportFailure(logText,
                          "The requested KivPro Template does not exist, unable to chain to "
                          "screen.",
                          "Template screen error");
            return 0;
        case GenerateResult::kOutputNotCreated:
            std::snprintf(logText, sizeof logText, "KivPro: Can't create %s", screenName);
            ReportFailure(logText,
                          "The generated KivPro screen cannot be created, unable to chain to "
                          "screen.",
                          "Generated screen error");
            return 0;
        case GenerateResult::kOutputNotWritten:
            std::snprintf(logText, sizeof logText, "KivPro: Can't write %s", screenName);
            ReportFailure(logText,
                          "The generated KivPro screen cannot be written, unable to chain to "
                          "screen.",
                          "Generated screen error");
            return 0;
    }
    return 0;
}
