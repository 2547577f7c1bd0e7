// The text plug-in's instance: the parameter, the files of a template, the
// run and its failure report, and nested processing.
#include "textproc/kivprotp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "plugin/alchemw.h"
#include "plugin/composed_file.h"
#include "plugin/host_text.h"
#include "plugin/plugin_module.h"
#include "textproc/driver.h"

namespace {

constexpr int kReportSize = 300;

// The template is read and others may read and write it; the output is
// created (or truncated), and others may not write it.
constexpr uint16_t kTemplateStyle = win::OF_READ | win::OF_SHARE_DENY_NONE;
constexpr uint16_t kOutputStyle = win::OF_CREATE | win::OF_WRITE | win::OF_SHARE_DENY_WRITE;

// The size of the open template, as a guess at its text's size; 0 when it
// cannot be told.
size_t TemplateSize(win::HFILE input) {
    const int32_t end = win::_llseek(input, 0, 2);
    if (end <= 0 || win::_llseek(input, 0, 0) != 0) return 0;
    return static_cast<size_t>(end);
}

// The full path of a bare name in the host's screen place. A name the host
// cannot resolve keeps its own text, so the log still names it.
void ResolvePath(uint32_t handle, const char* name, char (&path)[kPathSize]) {
    win::OFSTRUCT record{};
    if (OpenBbsFile(handle, name, &record, win::OF_PARSE) != win::HFILE_ERROR) {
        std::snprintf(path, sizeof path, "%s", record.szPathName);
    } else {
        std::snprintf(path, sizeof path, "%s", name);
    }
}

// The file name of a full path: the part after its last separator. Host paths
// here separate with '/', the board's Windows names with '\'.
const char* FileNameOf(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/') name = p + 1;
    }
    return name;
}

Plugin* NewKivProTP(uint32_t hostHandle) { return new KivProTP(hostHandle); }

}  // namespace

const PluginModule& ThisPluginModule() {
    static const PluginModule module = {KivProTP::kProductName, KivProTP::kVersionMajor,
                                        KivProTP::kVersionMinor, &NewKivProTP};
    return module;
}

void OutputFileName(const char* templateName, int32_t fileNumber, char (&name)[kOutputNameSize]) {
    const char* extension = std::strchr(templateName, '.');
    std::snprintf(name, sizeof name, "ktp%05ld%s", static_cast<long>(fileNumber),
                  extension != nullptr ? extension : "");
}

KivProTP::KivProTP(uint32_t hostHandle) : Plugin(hostHandle) {}

KivProTP::~KivProTP() = default;

int16_t KivProTP::Type() { return 1; }

TemplateFiles KivProTP::ResolveFiles(const char* templateName) {
    TemplateFiles files{};
    files.templateName = templateName;
    OutputFileName(templateName, FileNumber(hostHandle), files.outputName);
    ResolvePath(hostHandle, files.outputName, files.outputPath);
    ResolvePath(hostHandle, templateName, files.templatePath);
    return files;
}

KivProTP::ProcessResult KivProTP::ProcessTemplate(const TemplateFiles& files) {
    // An output that is a file of a template in process would destroy it
    // while it is read or written: a template named like its own output, or
    // a nested one with the extension of a template it is nested in.
    if (std::strcmp(files.outputPath, files.templatePath) == 0) return ProcessResult::kNotOpened;
    for (int i = 0; i < nestingDepth; ++i) {
        if (std::strcmp(files.outputPath, inProcess[i]->outputPath) == 0 ||
            std::strcmp(files.outputPath, inProcess[i]->templatePath) == 0) {
            return ProcessResult::kNotOpened;
        }
    }

    win::OFSTRUCT templateRecord{};
    const win::HFILE input =
        OpenBbsFile(hostHandle, files.templateName, &templateRecord, kTemplateStyle);
    if (input == win::HFILE_ERROR) return ProcessResult::kNotOpened;
    // The text is composed first and its file created with what it holds once
    // the template and every file its macros name are read.
    // Room for a text of the template's size, within what the run may write.
    ComposedFile output(static_cast<size_t>(std::min<uint64_t>(TemplateSize(input), bytesLeft)));

    inProcess[nestingDepth++] = &files;
    // Out of memory while a word grows must not leave the plug-in through the
    // host's call; the template then counts as not processed.
    ProcessResult result = ProcessResult::kProcessed;
    try {
        const WordsResult words = ProcessWords(*this, input, output);
        if (words == WordsResult::kNotWritten) result = ProcessResult::kNotWritten;
        if (words == WordsResult::kTooLarge) result = ProcessResult::kTooLarge;
    } catch (...) {
        result = ProcessResult::kNotOpened;
    }
    --nestingDepth;
    win::_lclose(input);
    if (result == ProcessResult::kProcessed) {
        switch (output.CreateFile(hostHandle, files.outputName, kOutputStyle)) {
            case ComposedFile::Created::kWritten:
                break;
            case ComposedFile::Created::kNotCreated:
                return ProcessResult::kNotOpened;
            case ComposedFile::Created::kNotWritten:
                result = ProcessResult::kNotWritten;
                break;
        }
    }
    if (result == ProcessResult::kNotWritten || result == ProcessResult::kTooLarge) {
        // A half-written text is never handed to the host.
        win::OFSTRUCT removed{};
        OpenBbsFile(hostHandle, files.outputName, &removed, win::OF_DELETE);
    }
    return result;
}

void KivProTP::LogCannotOpen(const char* templatePath) {
    char logLine[kReportSize];
    std::snprintf(logLine, sizeof logLine, "%sKivProTP: Can't open %s%s", kLogHighlight,
                  templatePath, kLogNormal);
    WriteLog(hostHandle, logLine);
}

void KivProTP::LogCannotWrite(const char* outputPath) {
    char logLine[kReportSize];
    std::snprintf(logLine, sizeof logLine, "%sKivProTP: Can't write %s%s", kLogHighlight,
                  outputPath, kLogNormal);
    WriteLog(hostHandle, logLine);
}

void KivProTP::LogTooManyTemplates(const char* templatePath) {
    char logLine[kReportSize];
    std::snprintf(logLine, sizeof logLine,
                  "%sKivProTP: Can't open %s: more than %d templates in one run%s", kLogHighlight,
                  templatePath, kMaxTemplatesPerRun, kLogNormal);
    WriteLog(hostHandle, logLine);
}

void KivProTP::LogTooLarge(const char* outputPath) {
    char logLine[kReportSize];
    std::snprintf(logLine, sizeof logLine,
                  "%sKivProTP: Can't write %s: more than %d MB in one run%s", kLogHighlight,
                  outputPath, static_cast<int>(kMaxBytesPerRun / (1024 * 1024)), kLogNormal);
    WriteLog(hostHandle, logLine);
}

void KivProTP::LogNestedFailure(ProcessResult result, const TemplateFiles& files) {
    switch (result) {
        case ProcessResult::kProcessed:
            break;
        case ProcessResult::kNotOpened:
            LogCannotOpen(files.templatePath);
            break;
        case ProcessResult::kNotWritten:
            LogCannotWrite(files.outputPath);
            break;
        case ProcessResult::kTooLarge:
            LogTooLarge(files.outputPath);
            break;
    }
}

void KivProTP::ProcessNested(const char* templateName) {
    const TemplateFiles files = ResolveFiles(templateName);
    // Every KIV.PROCESS( counts, processed or not, so that neither the
    // templates nor the log lines of one run grow without bound. The first
    // one beyond the limit is reported; the others are passed over as it was.
    if (templatesNamed >= kMaxTemplatesPerRun) {
        if (!templateLimitLogged) LogTooManyTemplates(files.templatePath);
        templateLimitLogged = true;
        return;
    }
    ++templatesNamed;
    if (nestingDepth >= kMaxNesting) {
        LogCannotOpen(files.templatePath);
        return;
    }
    LogNestedFailure(ProcessTemplate(files), files);
}

int16_t KivProTP::Process() {
    char parameter[kParameterBufferSize];
    GetParameters(hostHandle, parameter, sizeof parameter);
    char command[kParameterBufferSize];
    char templateName[kParameterBufferSize];
    NextWord(NextWord(parameter, command, sizeof command), templateName, sizeof templateName);

    now = win::Now();
    dateTime = ReadDateTimeSettings();
    FillNameTables(names, dateTime);

    nestingDepth = 0;
    templatesNamed = 1;
    templateLimitLogged = false;
    bytesLeft = kMaxBytesPerRun;
    const TemplateFiles files = ResolveFiles(templateName);
    const ProcessResult result = ProcessTemplate(files);
    // What this run read of the statistics files is not used by the next.
    stats.Clear();
    switch (result) {
        case ProcessResult::kProcessed:
            RunTextCommand(hostHandle, command,
                           fullPathOn ? files.outputPath : FileNameOf(files.outputPath));
            return 2;
        case ProcessResult::kNotOpened:
            SetStatusText(hostHandle, "KivProTP: Error dialog");
            LogCannotOpen(files.templatePath);
            ShowMessage(hostHandle, "The requested KivProTP Template does not exist.",
                        "Template file error", kExclamationStyle);
            return 0;
        case ProcessResult::kNotWritten:
        case ProcessResult::kTooLarge:
            SetStatusText(hostHandle, "KivProTP: Error dialog");
            if (result == ProcessResult::kTooLarge)
                LogTooLarge(files.outputPath);
            else
                LogCannotWrite(files.outputPath);
            ShowMessage(hostHandle, "The KivProTP text file cannot be written.", "Text file error",
                        kExclamationStyle);
            return 0;
    }
    return 0;
}
