// The screen plug-in's instance: a run for each PLUGPROCESS, and the report of
// a failed run.
#include "screengen/kivpro.h"

#include <cstdio>

#include "plugin/alchemw.h"
#include "plugin/host_text.h"
#include "plugin/plugin_module.h"
#include "screengen/driver.h"

namespace {

// Size of both the plain message and the log line built around it. snprintf cuts at 299 characters
// plus the NUL, so a long template name shortens the text instead of overrunning the buffer.
constexpr int kReportSize = 300;

// Allocates with new and keeps no pointer of its own, so the instance belongs to the caller.
Plugin* NewKivPro(uint32_t hostHandle) { return new KivPro(hostHandle); }

}  // namespace

// The description is built on the first call and lives until the program ends, so callers may hold
// on to the reference.
const PluginModule& ThisPluginModule() {
    static const PluginModule module = {KivPro::kProductName, KivPro::kVersionMajor,
                                        KivPro::kVersionMinor, &NewKivPro};
    return module;
}

KivPro::KivPro(uint32_t hostHandle) : Plugin(hostHandle) {}

KivPro::~KivPro() = default;

int16_t KivPro::Type() { return 1; }

int16_t KivPro::Dialog(uint16_t) { return 2; }

// Only the log line gets the highlight codes around logText; the message box shows message and
// caption as they are passed.
void KivPro::ReportFailure(const char* logText, const char* message, const char* caption) {
    char logLine[kReportSize];
    std::snprintf(logLine, sizeof logLine, "%s%s%s", kLogHighlight, logText, kLogNormal);
    SetStatusText(hostHandle, "KivPro: Error dialog");
    WriteLog(hostHandle, logLine);
    ShowMessage(hostHandle, message, caption, kExclamationStyle);
}

// Returns 2 when the screen was generated and shown, 0 after a reported failure.
int16_t KivPro::Process() {
    char parameterText[kParameterBufferSize];
    GetParameters(hostHandle, parameterText, sizeof parameterText);
    const PageParameters parameters = ParseParameterText(parameterText);
    // Replaces the whole run, so it must come before the name tables are filled: they live inside
    // the run and would be lost.
    run = ScreenRun::Start(hostHandle, parameters);
    FillNameTables(run.names, run.dateTime);

    const int32_t fileNumber = FileNumber(hostHandle);
    char screenName[kScreenNameSize];
    // Generation gets the same file number, so this name serves both for showing the screen and
    // for the failure texts.
    GeneratedScreenName(fileNumber, screenName);
    char logText[kReportSize];
    const GenerateResult result = GenerateScreen(run, parameters.templateName, fileNumber);
    // What this run read of the statistics files is not used by the next.
    run.stats.Clear();
    switch (result) {
        case GenerateResult::kGenerated:
            // Only success drops the captured shape here; after a failure it stays until the next
            // Process replaces the run.
            run.savedShape.reset();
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
    // Reached only by a result that none of the cases names.
    return 0;
}
