/*
 * Turns the command line into a checked command and runs it: the board is entered, the caller
 * loaded, the plug-in run, and its result written as the last transcript line. Each step before
 * that line can end the run with an error message and the usage status. The transcript and the
 * messages both go through the HostOutput the caller passes in.
 */
#include "host/kivhost/host_command.h"

#include "host/kivhost/transcript.h"

namespace {

constexpr const char* kProgram = "kivhost";

// The transcript lines of a run, to the command's output.
class OutputEvents : public TranscriptEvents {
  public:
    // Keeps a reference, so the output must outlive this object.
    explicit OutputEvents(HostOutput& output) : output_(output) {}
    void Line(const char* kind, const std::string& text) override { output_.Line(kind, text); }

  private:
    HostOutput& output_;
};

}  // namespace

std::optional<HostCommand> ParseHostCommand(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    HostCommand command;
    command.command = argv[1];
    if (command.command != "screen" && command.command != "text" && command.command != "preview")
        return std::nullopt;
    // Parsing starts at word 2, which must be the parameters; without it the command is refused.
    std::optional<HostOptions> host = ParseHostOptions(argc, argv, 2);
    if (!host) return std::nullopt;
    command.host = *host;
    return command;
}

int HostUsage(HostOutput& output) {
    const std::string program = kProgram;
    const std::string options =
        " \"PARAMS\" [--board DIR] [--caller FILE] [--db DB --caller-id N] [--plugin-dir DIR]...\n";
    output.Error("usage: " + program + " screen" + options + "       " + program + " text" +
                 options + "       " + program + " preview" + options);
    return kHostExitUsage;
}

int HostError(HostOutput& output, const std::string& message) {
    output.Error(std::string(kProgram) + ": " + message + "\n");
    return kHostExitUsage;
}

int RunHostCommand(const HostCommand& command, HostOutput& output) {
    std::optional<std::string> callerPath;
    std::string error;
    // A copy, because EnterBoard rewrites the database path in it and the command is const.
    std::optional<CallerInDatabase> callerInDatabase = command.host.callerInDatabase;
    // The board comes first: LoadCaller takes the working directory as the board when it resolves
    // the screen directory.
    if (!EnterBoard(command.host.board, command.host.caller, callerPath, error, &callerInDatabase))
        return HostError(output, error);
    if (!LoadCaller(callerPath, error, callerInDatabase)) return HostError(output, error);

    OutputEvents events(output);
    const char* plugin = command.command == "screen" ? "KIVPRO.DLL" : "KIVPROTP.DLL";
    const PluginOutcome outcome =
        RunPlugin(plugin, command.host.parameters, events, command.host.pluginDirectories);
    // A run that failed to load something gives status 2, kept apart from a plug-in that ran and
    // returned 0, which gives 1.
    if (!outcome.ran) return HostError(output, outcome.error);
    output.Line("result", std::to_string(outcome.result));
    return outcome.result != 0 ? kHostExitDone : kHostExitFailed;
}
