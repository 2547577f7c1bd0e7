// The batch mode: the collections without windows, for unattended exports.
//
//   kivcoll --collect conferences --ids ID,... --output FILE [--view]
//   kivcoll --collect filelist --ids LIBID,... --output FILE [--from TEXT] [--to TEXT]
//           [--show description|uploaders|nothing] [--downloads] [--local-path]
//           [--include-empty] [--missing TEXT] [--uploader USERID] [--view]
//   kivcoll --collect mail --user USERID --mode to|from --output FILE [--view]
//
// The same collection code and Grail client as the windows; Grail's
// refusals, the timeout notice and errors go to stderr. Exit status 0 when
// the file was written, 1 otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "collect/filelist.h"
#include "collect/mail.h"

namespace collect {

enum class BatchCollection { Conferences, FileList, Mail };

struct BatchRequest {
    BatchCollection collection = BatchCollection::Conferences;
    std::vector<int32_t> ids;  // conference or library ids, in the order given
    std::string output;
    bool view = false;
    FileListOptions options;  // the file list's
    int32_t user = 0;         // the mail's
    MailMode mode = MailMode::To;
};

// True when the command line asks for the batch mode (its first argument
// begins with "--").
bool IsBatchCommandLine(int argc, char** argv);

// The request, or nothing with the reason in `error`. `help` is set for --help.
std::optional<BatchRequest> ParseBatchArguments(const std::vector<std::string>& arguments,
                                                std::string& error, bool& help);

int RunBatch(int argc, char** argv);

}  // namespace collect
