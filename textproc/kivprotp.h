// KivProTP: the instance of the text-processing plug-in, one per host handle.
//
// A run reads the parameter (a command word and a template name), processes
// the template word by word into "ktpNNNNN" with the template's extension,
// and hands the finished file to the host with the command word. The name
// tables start afresh at every run; caseMode and fullPathOn are set when the
// instance is made and keep what the KIV. macros give them from run to run.
#pragma once

#include <cstdint>

#include "common/datetime.h"
#include "common/stats.h"
#include "macros/name_tables.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "plugin/plugin.h"

// Full paths as the host resolves them (the path field of the open-file record).
inline constexpr int kPathSize = sizeof(win::OFSTRUCT::szPathName);
// The output's file name: "ktp%05ld" and the template name's extension.
inline constexpr int kOutputNameSize = 280;
// KIV.PROCESS( names a template of at most 79 characters.
inline constexpr int kNestedNameSize = 80;
// Templates in process at once: the one of the run and those nested in it by
// KIV.PROCESS(, so a template that names itself through others ends here.
inline constexpr int kMaxNesting = 8;
// What one run may do, its nested templates included: each template may name
// others, so a few small templates could otherwise process a great many. A
// KIV.PROCESS( beyond the templates is not processed; a write beyond the
// bytes fails as on a full disk.
inline constexpr int kMaxTemplatesPerRun = 100;
inline constexpr uint64_t kMaxBytesPerRun = 16 * 1024 * 1024;

// The files of one template: its name and path, its output's name and path.
struct TemplateFiles {
    const char* templateName;
    char templatePath[kPathSize];
    char outputName[kOutputNameSize];
    char outputPath[kPathSize];
};

// The output's file name for a template name and a file number: "ktp%05ld"
// followed by the template name from its first '.' on ('news.txt' and 3 give
// 'ktp00003.txt'; a name without a '.' gives 'ktp00003').
void OutputFileName(const char* templateName, int32_t fileNumber, char (&name)[kOutputNameSize]);

class KivProTP : public Plugin {
  public:
    // "Kiv Pro TP 1.0" in the status text while an instance starts.
    static constexpr const char* kProductName = "Kiv Pro TP";
    static constexpr int kVersionMajor = 1;
    static constexpr int kVersionMinor = 0;

    explicit KivProTP(uint32_t hostHandle);
    ~KivProTP() override;

    int16_t Type() override;
    int16_t Process() override;

    // KIV.PROCESS(: processes the named template into its own output file,
    // or writes the log line of a template that cannot be opened.
    void ProcessNested(const char* templateName);

    // The run's name tables; TEXT.* tokens replace entries.
    NameTables names;

    // 0: every processed word in upper case, 1: in lower case, 2: as it is.
    int16_t caseMode = 2;
    // Whether the host gets the output's full path (else its file name).
    bool fullPathOn = false;

    // The statistics files as the run in process has read them (the nested
    // templates' words included); cleared when the run ends.
    StatsFileCache stats;
    // The clock, read once at the run's start for all its date and time tokens.
    win::LocalTime now{};
    // The date and time formats, read once at the run's start.
    DateTimeSettings dateTime{};
    // What the run in process may still write, over all its outputs.
    uint64_t bytesLeft = kMaxBytesPerRun;

  private:
    // The template's and the output's names and paths, as the host resolves them.
    TemplateFiles ResolveFiles(const char* templateName);
    enum class ProcessResult {
        kProcessed,
        // Either file cannot be opened, or the output would be one of the
        // files of a template still in process (its own template included).
        kNotOpened,
        // A write failed (the disk full); the half output was removed.
        kNotWritten,
        // The run's outputs would hold more than kMaxBytesPerRun bytes; the
        // half output was removed.
        kTooLarge,
    };
    // Opens both files and processes the template word by word.
    ProcessResult ProcessTemplate(const TemplateFiles& files);
    // The host's colour codes around "KivProTP: Can't open <template path>".
    void LogCannotOpen(const char* templatePath);
    // The same around "KivProTP: Can't write <output path>".
    void LogCannotWrite(const char* outputPath);
    // The same lines with the limit of a run that stopped the template.
    void LogTooManyTemplates(const char* templatePath);
    void LogTooLarge(const char* outputPath);
    // Reports a result other than kProcessed for a nested template.
    void LogNestedFailure(ProcessResult result, const TemplateFiles& files);

    // The templates in process, the run's own first.
    const TemplateFiles* inProcess[kMaxNesting] = {};
    int16_t nestingDepth = 0;
    // Templates the run has been asked to process (its own included), and
    // whether their limit has been reported: it is reported once per run.
    int templatesNamed = 0;
    bool templateLimitLogged = false;
};
