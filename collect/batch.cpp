/*
 * Runs a collection of conferences, a file list or mail from the command line, with messages on
 * stderr instead of windows. IsBatchCommandLine tells whether the arguments ask for such a run,
 * and RunBatch then carries it out. ParseBatchArguments turns the arguments into a BatchRequest
 * before Qt or Grail is touched, so a mistyped option costs no connection. RunBatch then builds an
 * offscreen QApplication and a Grail client with a deadline timer, and hands client and request to
 * Collect. Report turns the outcome into the exit status: 0 for a written file, 1 for a failure.
 */
#include "collect/batch.h"

#include <QApplication>
#include <QTimer>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/args.h"
#include "base/decimal.h"
#include "collect/client.h"
#include "collect/conferences.h"
#include "collect/launch.h"
#include "collect/resources.h"
#include "grail/client.h"
#include "grail/timeout_dialog.h"
#include "settings/settings.h"

namespace collect {
namespace {

constexpr char kProgram[] = "kivcoll";

// Printed as it stands, to stdout for --help and to stderr after a bad argument. It is kept by
// hand beside the options registered in ParseBatchArguments, so a change to one needs the same
// change in the other.
constexpr char kUsage[] =
    "usage: kivcoll                        (the program's windows)\n"
    "       kivcoll --collect conferences --ids ID,... --output FILE [--view]\n"
    "       kivcoll --collect filelist --ids LIBID,... --output FILE [--from TEXT] [--to TEXT]\n"
    "               [--show description|uploaders|nothing] [--downloads] [--local-path]\n"
    "               [--include-empty] [--missing TEXT] [--uploader USERID] [--view]\n"
    "       kivcoll --collect mail --user USERID --mode to|from --output FILE [--view]\n"
    "       each collection also takes --deadline SECONDS (default 300; 0: none)\n";

// The largest deadline: its milliseconds fit a timer.
constexpr int kLongestDeadlineSeconds = 2000000;

void Complain(const std::string& text) { std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str()); }

// Qt's own notes (about the offscreen platform, the runtime directory) are no
// concern of an unattended run; its errors still show.
void QuietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Critical and fatal messages pass this test and are printed; after a fatal one Qt ends the
    // process once the handler returns.
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
    std::fprintf(stderr, "%s: %s\n", kProgram, message.toLocal8Bit().constData());
}

// The timeout notice of a batch run: the dialog's texts on stderr.
class StderrNotice : public grail::TimeoutNotice {
  public:
    // All the output happens on construction, so the notice appears at the moment the factory set
    // in RunBatch makes the object; there is nothing to show or close afterwards.
    explicit StderrNotice(const char* estimate) {
        Complain(GrailString(kTimeoutString));
        Complain(estimate);
    }
};

// An id as strtol took it: blanks first, a sign, digits and nothing after
// them, within 32 bits.
std::optional<int32_t> ParseId(std::string_view text) {
    // The cast keeps bytes above 127 from reaching isspace as negative numbers, for which its
    // behaviour is undefined.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    const base::DecimalResult<int32_t> id =
        base::ParseDecimal<int32_t>(text, {base::Overflow::Saturate, base::LeadingBlanks::Keep});
    // Saturation alone would turn 2147483648 into 2147483647, a different id, so the overflow flag
    // is checked as well. Comparing the used length with the whole text refuses trailing
    // characters: "12x" uses 2 of its 3 characters and gives no id.
    if (!id.digits || id.overflowed || id.used != text.size()) return std::nullopt;
    return id.value;
}

// Ids separated by commas; an empty text is no id at all.
std::optional<std::vector<int32_t>> ParseIds(std::string_view text) {
    std::vector<int32_t> ids;
    // Needed ahead of the loop, which takes at least one piece from the text and would hand the
    // empty text to ParseId.
    if (text.empty()) return ids;
    for (;;) {
        const size_t comma = text.find(',');
        // With no comma left, the length is npos and substr gives the whole rest. "12, 7" gives
        // 12, then " 7", whose blank ParseId skips; "12 ,7" is refused because a blank follows the
        // digits. One bad piece voids the whole list.
        const std::optional<int32_t> id = ParseId(text.substr(0, comma));
        if (!id) return std::nullopt;
        ids.push_back(*id);
        if (comma == std::string_view::npos) return ids;
        text.remove_prefix(comma + 1);
    }
}

// Copied as the dialog's edit field gives it: cut to the buffer.
void CopyText(char* buffer, size_t size, const std::string& text) {
    // At most size - 1 characters are copied and a terminating null always follows: a buffer of 8
    // would keep "descrip" of "description". The "%s" format keeps percent signs in the user's
    // text from being read as conversions.
    std::snprintf(buffer, size, "%s", text.c_str());
}

// What a run that ran out of time says.
void ReportDeadline(const BatchRequest& request) {
    Complain("Grail did not answer within the deadline of " +
             std::to_string(request.deadlineSeconds) + " seconds (--deadline); " + request.output +
             " was not written");
}

// Grail's answer to the end of a collection, as the batch run reports it.
int Report(CollectResult result, const BatchRequest& request, const OutputFile& file,
           const grail::GrailClient& client) {
    // NoAnswer alone does not tell a silent Grail from a run given up by the timer, so the client
    // is asked. The result is tested first: a file written just before the deadline still counts
    // as success.
    if (result == CollectResult::NoAnswer && client.Abandoned()) {
        ReportDeadline(request);
        return 1;
    }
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

// Runs the one collection the request names and returns the exit status. The client must already
// be connected and have been given its password, as RunBatch does.
int Collect(grail::GrailClient& client, const BatchRequest& request) {
    Progress quiet;
    // Outlives the collector call because its path is needed for the viewer and its error text for
    // Report.
    OutputFile file;
    CollectResult result = CollectResult::NoAnswer;
    switch (request.collection) {
        case BatchCollection::Conferences: {
            ConferenceCollection conferences;
            // The list of conferences has to be fetched first, since IndexOf looks the requested
            // ids up in it.
            if (!conferences.Fill(client, quiet)) {
                if (client.Abandoned()) {
                    ReportDeadline(request);
                } else {
                    Complain("no answer from Grail; " + request.output + " was not written");
                }
                return 1;
            }
            std::vector<int> indexes;
            for (int32_t id : request.ids) {
                const int index = conferences.IndexOf(id);
                // One unknown id ends the run before Collect is called, so no file with only some
                // of the wanted conferences is produced. Indexes keep the order of --ids, and an
                // id given twice is passed on twice.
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
            // Here the viewer is started from a callback that receives the written path, unlike
            // the other two kinds, which look at the result afterwards.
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
    return Report(result, request, file, client);
}

}  // namespace

// Only the first argument counts, and only its first two characters: "--help" or a misspelt
// "--colect" makes a batch run, which then reports the error, while "-x" or a plain word does not.
bool IsBatchCommandLine(int argc, char** argv) {
    return argc > 1 && std::strncmp(argv[1], "--", 2) == 0;
}

// Parsing goes in three steps: the handlers store values and note which options came, the flags
// are merged, and then the combination is checked. The handlers hold references to locals and to
// fields of the request, so these must stay alive until Parse returns.
base::Result<BatchRequest> ParseBatchArguments(const std::vector<std::string>& arguments) {
    using base::ArgsParser;
    using base::MakeError;
    using base::Result;
    BatchRequest request;
    std::string collection;
    bool haveIds = false, haveUser = false, haveMode = false;
    bool downloads = false, localPath = false, includeEmpty = false;
    FileListOptions& options = request.options;
    // A text option cut to its field, as the dialog's edit field takes it.
    auto text = [](char* buffer, size_t size) {
        return [buffer, size](std::string_view value) -> Result<void> {
            CopyText(buffer, size, std::string(value));
            return {};
        };
    };
    auto userId = [](const char* option, int32_t& id) {
        return [option, &id](std::string_view value) -> Result<void> {
            const std::optional<int32_t> parsed = ParseId(value);
            if (!parsed) {
                return MakeError(std::string(option) + " wants a user id, not \"" +
                                 std::string(value) + "\"");
            }
            id = *parsed;
            return {};
        };
    };

    ArgsParser parser(base::OptionSyntax::kExactNames, base::ErrorWording::kPlain);
    parser.AddFlag("--help", request.help, {}, base::AfterOption::kStop);
    parser.AddFlag("--view", request.view);
    parser.AddFlag("--downloads", downloads);
    parser.AddFlag("--local-path", localPath);
    parser.AddFlag("--include-empty", includeEmpty);
    parser.AddOption("--collect", collection, "KIND");
    parser.AddOption("--output", request.output, "FILE");
    parser.AddOption(
        "--ids",
        [&](std::string_view value) -> Result<void> {
            std::optional<std::vector<int32_t>> ids = ParseIds(value);
            if (!ids) {
                return MakeError("--ids wants ids separated by commas, not \"" +
                                 std::string(value) + "\"");
            }
            request.ids = std::move(*ids);
            haveIds = true;
            return {};
        },
        "ID,...");
    // The size is taken here, where the field is still an array; inside the helper it is a plain
    // char pointer, whose sizeof would be that of a pointer.
    parser.AddOption("--from", text(options.fromDate, sizeof options.fromDate), "TEXT");
    parser.AddOption("--to", text(options.toDate, sizeof options.toDate), "TEXT");
    parser.AddOption("--missing",
                     text(options.missingDescription, sizeof options.missingDescription), "TEXT");
    parser.AddOption(
        "--show",
        [&](std::string_view value) -> Result<void> {
            uint8_t& flags = options.flags;
            // Clearing all three bits first makes the last --show win: "--show description --show
            // nothing" leaves only kShowNothing. The other option bits are untouched.
            flags &= static_cast<uint8_t>(~(kShowDescription | kShowUploaders | kShowNothing));
            if (value == "description") {
                flags |= kShowDescription;
            } else if (value == "uploaders") {
                flags |= kShowUploaders;
            } else if (value == "nothing") {
                flags |= kShowNothing;
            } else {
                return MakeError("--show wants description, uploaders or nothing, not \"" +
                                 std::string(value) + "\"");
            }
            return {};
        },
        "WHAT");
    int32_t uploader = 0;
    // Kept apart from the number because 0 parses as a valid id and so cannot stand for "not
    // given".
    bool haveUploader = false;
    parser.AddOption(
        "--uploader",
        [&, take = userId("--uploader", uploader)](std::string_view value) -> Result<void> {
            if (Result<void> taken = take(value); !taken) return taken;
            haveUploader = true;
            return {};
        },
        "USERID");
    parser.AddOption(
        "--user",
        [&, take = userId("--user", request.user)](std::string_view value) -> Result<void> {
            if (Result<void> taken = take(value); !taken) return taken;
            haveUser = true;
            return {};
        },
        "USERID");
    parser.AddOption(
        "--deadline",
        [&](std::string_view value) -> Result<void> {
            const std::optional<int32_t> seconds = ParseId(value);
            // The upper bound keeps the later multiplication in RunBatch within an int: 2000000
            // seconds are 2000000000 milliseconds, below 2147483647. Zero is allowed and means no
            // deadline.
            if (!seconds || *seconds < 0 || *seconds > kLongestDeadlineSeconds) {
                return MakeError("--deadline wants a number of seconds from 0 to " +
                                 std::to_string(kLongestDeadlineSeconds) + ", not \"" +
                                 std::string(value) + "\"");
            }
            request.deadlineSeconds = *seconds;
            return {};
        },
        "SECONDS");
    parser.AddOption(
        "--mode",
        [&](std::string_view value) -> Result<void> {
            if (value == "to") {
                request.mode = MailMode::To;
            } else if (value == "from") {
                request.mode = MailMode::From;
            } else {
                return MakeError("--mode wants to or from, not \"" + std::string(value) + "\"");
            }
            haveMode = true;
            return {};
        },
        "MODE");
    if (Result<void> parsed = parser.Parse(arguments); !parsed) return parsed.error();
    // Help returns before the checks below, so "--help" works without --collect or --output. The
    // rest of such a request is unchecked and must not be used.
    if (request.help) return request;
    if (downloads) options.flags |= kShowDownloads;
    if (localPath) options.flags |= kShowLocalPath;
    if (includeEmpty) options.flags |= kIncludeEmpty;
    if (haveUploader) {
        options.flags |= kOneUploader;
        options.uploaderId = uploader;
    }

    if (collection == "conferences") {
        request.collection = BatchCollection::Conferences;
    } else if (collection == "filelist") {
        request.collection = BatchCollection::FileList;
    } else if (collection == "mail") {
        request.collection = BatchCollection::Mail;
    } else {
        return MakeError(collection.empty()
                             ? "--collect is required"
                             : "--collect wants conferences, filelist or mail, not \"" +
                                   collection + "\"");
    }
    if (request.output.empty()) return MakeError("--output is required");
    // The dialogs take in at most this much of a path.
    const size_t limit = request.collection == BatchCollection::Conferences
                             ? kConferencePathSize - 1
                             : kFileListPathSize - 1;
    // The limit is one less than the buffer size, leaving room for the terminating null. A path
    // that is too long is refused rather than cut like the text options, since a cut path would
    // name another file.
    if (request.output.size() > limit) {
        return MakeError("the output path is longer than " + std::to_string(limit) + " characters");
    }
    // Only missing options are errors here. One that belongs to another kind, such as --user with
    // filelist, is accepted and has no effect. An empty --ids list still counts as given.
    if (request.collection == BatchCollection::Mail) {
        if (!haveUser || !haveMode) return MakeError("--collect mail needs --user and --mode");
    } else if (!haveIds) {
        return MakeError("--collect " + collection + " needs --ids");
    }
    return request;
}

int RunBatch(int argc, char** argv) {
    const base::Result<BatchRequest> request =
        ParseBatchArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!request) {
        Complain(request.error().message);
        std::fputs(kUsage, stderr);
        return 1;
    }
    if (request->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    // The Grail client is a window that is never shown: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQtNotes);
    // QApplication keeps references to the count and the array, so both must live as long as it
    // does. It is given the program name alone, so Qt never sees the batch options.
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    // The platform variable and the message handler must be set by now: the constructor picks the
    // platform plugin and may already print notes.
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
    // When the run is not over by the deadline, Grail is given up: the wait
    // in progress ends without an answer and the collection stops there.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::CoarseTimer);
    // No event loop is run in this function, so the timer can fire only while a call made below
    // processes Qt events. The lambda refers to the client, which is declared before the timer and
    // therefore destroyed after it.
    QObject::connect(&deadline, &QTimer::timeout, [&client] { client.Abandon(); });
    // Started before Open, so the time spent connecting counts too. With 0 the timer must stay
    // unstarted, as an interval of 0 would fire at the first chance and give Grail up at once.
    if (request->deadlineSeconds > 0) deadline.start(request->deadlineSeconds * 1000);
    client.Open();
    if (!client.Connected()) {
        Complain("No response from Grail. Make sure that Grail is running and try again.");
        return 1;
    }
    client.Password(settings::Read(settings::collector::kGrailPass).c_str());
    // The status is held back so that the conversation is ended after a failed collection as well
    // as after a good one.
    const int status = Collect(client, *request);
    client.EndConversation();
    return status;
}

}  // namespace collect
