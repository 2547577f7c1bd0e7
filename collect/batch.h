// The batch mode: the collections without windows, for unattended exports.
//
//   kivcoll --collect conferences --ids ID,... --output FILE [--view]
//   kivcoll --collect filelist --ids LIBID,... --output FILE [--from TEXT] [--to TEXT]
//           [--show description|uploaders|nothing] [--downloads] [--local-path]
//           [--include-empty] [--missing TEXT] [--uploader USERID] [--view]
//   kivcoll --collect mail --user USERID --mode to|from --output FILE [--view]
//
// Every collection also takes --deadline SECONDS: when the run has not ended
// by then (Grail stopped answering), it gives Grail up, says so and ends with
// status 1, leaving an earlier output file as it was. 0 means no deadline.
//
// The same collection code and Grail client as the windows; Grail's
// refusals, the timeout notice and errors go to stderr. Exit status 0 when
// the file was written, 1 otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "collect/filelist.h"
#include "collect/mail.h"

namespace collect {

enum class BatchCollection { Conferences, FileList, Mail };

// The deadline of a run that names none: long enough for a large board.
inline constexpr int kDefaultDeadlineSeconds = 300;

struct BatchRequest {
    BatchCollection collection = BatchCollection::Conferences;
    std::vector<int32_t> ids;  // conference or library ids, in the order given
    std::string output;
    bool view = false;
    FileListOptions options;  // the file list's
    int32_t user = 0;         // the mail's
    MailMode mode = MailMode::To;
    int deadlineSeconds = kDefaultDeadlineSeconds;  // 0: none
    bool help = false;                              // --help: the usage, nothing else
};

// True when the command line asks for the batch mode (its first argument
// begins with "--").
bool IsBatchCommandLine(int argc, char** argv);

// The request, or the reason the arguments make none. With --help (before
// any word that fits nowhere) only `help` counts.
base::Result<BatchRequest> ParseBatchArguments(const std::vector<std::string>& arguments);

int RunBatch(int argc, char** argv);

}  // namespace collect
