#include "collect/batch.h"

#include <QApplication>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "collect/client.h"
#include "collect/conferences.h"
#include "collect/launch.h"
#include "collect/resources.h"
#include "config/settings.h"
#include "grail/dde.h"
#include "grail/warning.h"

namespace collect {
namespace {

constexpr char kProgram[] = "kivcoll";

constexpr char kUsage[] =
    "usage: kivcoll                        (the program's windows)\n"
    "       kivcoll --collect conferences --ids ID,... --output FILE [--view]\n"
    "       kivcoll --collect filelist --ids LIBID,... --output FILE [--from TEXT] [--to TEXT]\n"
    "               [--show description|uploaders|nothing] [--downloads] [--local-path]\n"
    "               [--include-empty] [--missing TEXT] [--uploader USERID] [--view]\n"
    "       kivcoll --collect mail --user USERID --mode to|from --output FILE [--view]\n";

void Complain(const std::string& text) { std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str()); }

// Qt's own notes (about the offscreen platform, the runtime directory) are no
// concern of an unattended run; its errors still show.
void QuietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
    std::fprintf(stderr, "%s: %s\n", kProgram, message.toLocal8Bit().constData());
}

// The timeout notice of a batch run: the dialog's texts on stderr.
class StderrNotice : public grail::TimeoutNotice {
  public:
    explicit StderrNotice(const char* estimate) {
        Complain(GrailString(kTimeoutString));
        Complain(estimate);
    }
};

std::optional<int32_t> ParseId(const std::string& text) {
    if (text.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

bool ParseIds(const std::string& text, std::vector<int32_t>& ids) {
    ids.clear();
    if (text.empty()) return true;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::optional<int32_t> id = ParseId(text.substr(start, comma - start));
        if (!id) return false;
        ids.push_back(*id);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// Copied as the dialog's edit field gives it: cut to the buffer.
void CopyText(char* buffer, size_t size, const std::string& text) {
    std::snprintf(buffer, size, "%s", text.c_str());
}

// Grail's answer to the end of a collection, as the batch run reports it.
int Report(CollectResult result, const BatchRequest& request, const OutputFile& file) {
    switch (result) {
        case CollectResult::Written:
            return 0;
        case CollectResult::NoFileName:
            Complain("no output file given");
            break;
        case CollectResult::CannotCreate:
            Complain("cannot create " + request.output + ": " + file.Error());
            break;
        case CollectResult::NoAnswer:
            Complain("no answer from Grail; " + request.output + " was not written");
            break;
        case CollectResult::CannotWrite:
            Complain("cannot write " + request.output + ": " + file.Error());
            break;
    }
    return 1;
}

int Collect(grail::GrailClient& client, const BatchRequest& request) {
    Progress quiet;
    OutputFile file;
    CollectResult result = CollectResult::NoAnswer;
    switch (request.collection) {
        case BatchCollection::Conferences: {
            ConferenceCollection conferences;
            if (!conferences.Fill(client, quiet)) {
                Complain("no answer from Grail; " + request.output + " was not written");
                return 1;
            }
            std::vector<int> indexes;
            for (int32_t id : request.ids) {
                const int index = conferences.IndexOf(id);
                if (index < 0) {
                    Complain("there is no conference " + std::to_string(id) + " with subjects");
                    return 1;
                }
                indexes.push_back(index);
            }
            result = conferences.Collect(client, indexes, request.output.c_str(), quiet, file);
            if (result == CollectResult::Written && request.view) {
                ShowFile(settings::collector::kTextViewerForMessages, file.Path().string());
            }
            break;
        }
        case BatchCollection::FileList:
            result = GenerateFileList(client, request.output.c_str(), request.options, request.ids,
                                      quiet, file, [&request](const std::string& written) {
                                          if (request.view) {
                                              ShowFile(settings::collector::kTextViewerForFileList,
                                                       written);
                                          }
                                      });
            break;
        case BatchCollection::Mail:
            result = MailCollection::Collect(client, request.user, request.mode,
                                             request.output.c_str(), quiet, file);
            if (result == CollectResult::Written && request.view) {
                ShowFile(settings::collector::kTextViewerForMessages, file.Path().string());
            }
            break;
    }
    return Report(result, request, file);
}

}  // namespace

bool IsBatchCommandLine(int argc, char** argv) {
    return argc > 1 && std::strncmp(argv[1], "--", 2) == 0;
}

std::optional<BatchRequest> ParseBatchArguments(const std::vector<std::string>& arguments,
                                                std::string& error, bool& help) {
    help = false;
    BatchRequest request;
    std::string collection;
    bool haveIds = false, haveUser = false, haveMode = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) {
                error = argument + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (argument == "--help") {
            help = true;
            return std::nullopt;
        } else if (argument == "--view") {
            request.view = true;
        } else if (argument == "--downloads") {
            request.options.flags |= kShowDownloads;
        } else if (argument == "--local-path") {
            request.options.flags |= kShowLocalPath;
        } else if (argument == "--include-empty") {
            request.options.flags |= kIncludeEmpty;
        } else if (argument == "--collect") {
            if (!value(collection)) return std::nullopt;
        } else if (argument == "--output") {
            if (!value(request.output)) return std::nullopt;
        } else if (argument == "--ids") {
            if (!value(text)) return std::nullopt;
            if (!ParseIds(text, request.ids)) {
                error = "--ids wants ids separated by commas, not \"" + text + "\"";
                return std::nullopt;
            }
            haveIds = true;
        } else if (argument == "--from" || argument == "--to" || argument == "--missing") {
            if (!value(text)) return std::nullopt;
            FileListOptions& o = request.options;
            if (argument == "--from") CopyText(o.fromDate, sizeof o.fromDate, text);
            if (argument == "--to") CopyText(o.toDate, sizeof o.toDate, text);
            if (argument == "--missing") {
                CopyText(o.missingDescription, sizeof o.missingDescription, text);
            }
        } else if (argument == "--show") {
            if (!value(text)) return std::nullopt;
            uint8_t& flags = request.options.flags;
            flags &= static_cast<uint8_t>(~(kShowDescription | kShowUploaders | kShowNothing));
            if (text == "description") {
                flags |= kShowDescription;
            } else if (text == "uploaders") {
                flags |= kShowUploaders;
            } else if (text == "nothing") {
                flags |= kShowNothing;
            } else {
                error = "--show wants description, uploaders or nothing, not \"" + text + "\"";
                return std::nullopt;
            }
        } else if (argument == "--uploader" || argument == "--user") {
            if (!value(text)) return std::nullopt;
            const std::optional<int32_t> id = ParseId(text);
            if (!id) {
                error = argument + " wants a user id, not \"" + text + "\"";
                return std::nullopt;
            }
            if (argument == "--uploader") {
                request.options.flags |= kOneUploader;
                request.options.uploaderId = *id;
            } else {
                request.user = *id;
                haveUser = true;
            }
        } else if (argument == "--mode") {
            if (!value(text)) return std::nullopt;
            if (text == "to") {
                request.mode = MailMode::To;
            } else if (text == "from") {
                request.mode = MailMode::From;
            } else {
                error = "--mode wants to or from, not \"" + text + "\"";
                return std::nullopt;
            }
            haveMode = true;
        } else {
            error = "unknown argument " + argument;
            return std::nullopt;
        }
    }
    if (collection == "conferences") {
        request.collection = BatchCollection::Conferences;
    } else if (collection == "filelist") {
        request.collection = BatchCollection::FileList;
    } else if (collection == "mail") {
        request.collection = BatchCollection::Mail;
    } else {
        error = collection.empty()
                    ? "--collect is required"
                    : "--collect wants conferences, filelist or mail, not \"" + collection + "\"";
        return std::nullopt;
    }
    if (request.output.empty()) {
        error = "--output is required";
        return std::nullopt;
    }
    // The dialogs take in at most this much of a path.
    const size_t limit = request.collection == BatchCollection::Conferences
                             ? kConferencePathSize - 1
                             : kFileListPathSize - 1;
    if (request.output.size() > limit) {
        error = "the output path is longer than " + std::to_string(limit) + " characters";
        return std::nullopt;
    }
    if (request.collection == BatchCollection::Mail) {
        if (!haveUser || !haveMode) {
            error = "--collect mail needs --user and --mode";
            return std::nullopt;
        }
    } else if (!haveIds) {
        error = "--collect " + collection + " needs --ids";
        return std::nullopt;
    }
    return request;
}

int RunBatch(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    bool help = false;
    const std::optional<BatchRequest> request = ParseBatchArguments(arguments, error, help);
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!request) {
        Complain(error);
        std::fputs(kUsage, stderr);
        return 1;
    }

    // The Grail client is a window that is never shown: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQtNotes);
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    RegisterGrailResources(kCaption);
    grail::SetTimeoutNoticeFactory(
        [](kivui::TWindow*, const char* estimate) -> std::unique_ptr<grail::TimeoutNotice> {
            return std::make_unique<StderrNotice>(estimate);
        });

    // The Grail client of a batch run has no window: what the window's hooks
    // would show goes to stderr.
    grail::GrailClient client(nullptr,
                              CollectorPolicy([](uint8_t code) { Complain(DdeErrorText(code)); },
                                              [] { Complain(kLockFailureText); }));
    client.Open();
    if (!client.Connected()) {
        Complain("No response from Grail. Make sure that Grail is running and try again.");
        return 1;
    }
    client.Password(settings::Read(settings::collector::kGrailPass).c_str());
    const int status = Collect(client, *request);
    client.EndConversation();
    return status;
}

}  // namespace collect
