// The start of a run: the parameter text and the start values.
#include "screengen/screen_run.h"

#include <cstring>

#include "base/decimal.h"
#include "plugin/host_text.h"

namespace {

constexpr int kPageWordSize = 16;  // the page words hold at most 15 characters
constexpr int kPageWordSkip = 3;   // "UL=", "TC=" or whatever stands there

int16_t PageNumber(const char* word) {
    if (std::strlen(word) <= static_cast<size_t>(kPageWordSkip)) return 0;
    // Read as a long, largest or smallest when it has too many digits, then held in
    // 16 bits, as the page counters are.
    return static_cast<int16_t>(base::LeadingDecimal<long>(word + kPageWordSkip));
}

}  // namespace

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

int16_t& PageCounters::Of(ListKind list) {
    switch (list) {
        case ListKind::kTodayCallers:
            return todayCallersPage;
        case ListKind::kTopCallers:
            return topCallersPage;
        case ListKind::kTopDownload:
            return topDownloadPage;
        case ListKind::kTopUpload:
            return topUploadPage;
        case ListKind::kTopFiles:
            return topFilesPage;
        case ListKind::kTopUploadFiles:
            return topUploadFilesPage;
        case ListKind::kUserList:
            break;
    }
    return userListPage;
}

ScreenRun ScreenRun::Start(uint32_t hostHandle, const PageParameters& parameters) {
    ScreenRun run;
    run.hostHandle = hostHandle;
    run.now = win::Now();
    run.dateTime = ReadDateTimeSettings();
    run.pages.userListPage = parameters.userListPage < 1 ? 1 : parameters.userListPage;
    run.pages.todayCallersPage = parameters.todayCallersPage < 1 ? 0 : parameters.todayCallersPage;
    return run;
}
