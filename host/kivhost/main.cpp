// kivhost: plays the BBS host's part for the plug-ins and prints what they
// ask the host to do.
//
//   kivhost screen "PARAMS" [--board DIR] [--caller FILE] [--db DB --caller-id N]
//   kivhost text "PARAMS" [--board DIR] [--caller FILE] [--db DB --caller-id N]
//   kivhost preview "PARAMS" [--board DIR] [--caller FILE] [--db DB --caller-id N]
//
// The board directory (default: the current one) becomes the working
// directory; the screen directory is the caller file's ScreenDirectory,
// relative to the board (default: the board). With --db and --caller-id the
// caller's record is caller N's of the board database; a caller file given
// as well then gives the board's values (BbsName, PageFrom, ...). Exit status 0 when PLUGPROCESS
// returned non-zero, 1 when it returned 0, 2 for a usage or loading error.
//
// kivhost itself needs no Qt, so a board can run the plug-ins without it:
// "preview" starts the previewer kivpreview from kivhost's own directory
// with the same arguments, and the window is that program's.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/kivhost/plugin_runner.h"
#include "host/kivhost/transcript.h"
#include "platform/module.h"

namespace {

constexpr const char* kProgram = "kivhost";
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kPreviewProgram = "kivpreview";

int Usage() {
    std::fprintf(stderr,
                 "usage: %s screen \"PARAMS\" [--board DIR] [--caller FILE] [--db DB --caller-id N]\n"
                 "       %s text \"PARAMS\" [--board DIR] [--caller FILE] [--db DB --caller-id N]\n"
                 "       %s preview \"PARAMS\" [--board DIR] [--caller FILE] [--db DB --caller-id "
                 "N]\n",
                 kProgram, kProgram, kProgram);
    return kExitUsage;
}

int Error(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return kExitUsage;
}

struct Options {
    std::string command;
    HostOptions host;
};

std::optional<Options> ParseArguments(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    Options options;
    options.command = argv[1];
    if (options.command != "screen" && options.command != "text" && options.command != "preview")
        return std::nullopt;
    std::optional<HostOptions> host = ParseHostOptions(argc, argv, 2);
    if (!host) return std::nullopt;
    options.host = *host;
    return options;
}

// Prints one transcript line for each host call.
class TranscriptEvents : public HostEvents {
  public:
    void Status(const char* text) override { TranscriptLine("status", TranscriptText(text)); }
    void Log(const char* text) override { TranscriptLine("log", TranscriptText(text)); }
    void Message(const char* text, const char* caption, uint16_t style) override {
        TranscriptLine("message", TranscriptText(caption) + " | " + TranscriptText(text) + " | " +
                                      std::to_string(style));
    }
    void ShowScreen(const char* fileName) override {
        TranscriptLine("show", TranscriptText(fileName));
    }
    void ScreenFlag(const char* flagName, bool set) override {
        TranscriptLine(set ? "flag set" : "flag clear", TranscriptText(flagName));
    }
    void TextCommand(const char* command, const char* fileName) override {
        TranscriptLine("text", TranscriptText(command) + " | " + TranscriptText(fileName));
    }
};

int Run(const char* windowsName, const Options& options) {
    TranscriptEvents events;
    PluginOutcome outcome = RunPlugin(windowsName, options.host.parameters, events);
    if (!outcome.ran) return Error(outcome.error);
    TranscriptLine("result", std::to_string(outcome.result));
    return outcome.result != 0 ? kExitDone : kExitFailed;
}

// Replaces this process with the previewer, which takes kivhost's arguments
// after the command word.
int StartPreview(int argc, char** argv) {
    const std::string program = (win::ProgramDirectory() / kPreviewProgram).string();
    std::vector<char*> arguments{const_cast<char*>(program.c_str())};
    for (int i = 2; i < argc; ++i) arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execv(program.c_str(), arguments.data());
    return Error("preview: cannot start " + program + " (a build without Qt has no previewer)");
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = ParseArguments(argc, argv);
    if (!options) return Usage();
    if (options->command == "preview") return StartPreview(argc, argv);

    std::optional<std::string> callerPath;
    std::string error;
    if (!EnterBoard(options->host.board, options->host.caller, callerPath, error,
                    &options->host.callerInDatabase))
        return Error(error);
    if (!LoadCaller(callerPath, error, options->host.callerInDatabase)) return Error(error);

    if (options->command == "screen") return Run("KIVPRO.DLL", *options);
    return Run("KIVPROTP.DLL", *options);
}
