// kivhost: plays the BBS host's part for the plug-ins and prints what they
// ask the host to do.
//
//   kivhost screen "PARAMS" [--board DIR] [--caller FILE] [--db DB --caller-id N]
//   kivhost text "PARAMS" [--board DIR] [--caller FILE] [--db DB --caller-id N]
//   kivhost preview "PARAMS" [--board DIR] [--caller FILE] [--db DB --caller-id N]
//   (each also [--plugin-dir DIR]...)
//
// The board directory (default: the current one) becomes the working
// directory; the screen directory is the caller file's ScreenDirectory,
// relative to the board (default: the board). With --db and --caller-id the
// caller's record is caller N's of the board database; a caller file given
// as well then gives the board's values (BbsName, PageFrom, ...). Exit status 0 when PLUGPROCESS
// returned non-zero, 1 when it returned 0, 2 for a usage or loading error.
//
// The plug-ins and the display library are loaded from kivhost's own
// directory and the installed plug-in directory (lib/kiv beside it), then
// from each --plugin-dir DIR and the directories of KIV_PLUGIN_PATH; never
// from the board directory unless it is named so.
//
// kivhost itself needs no Qt, so a board can run the plug-ins without it:
// "preview" starts the previewer kivpreview from kivhost's own directory
// with the same arguments, and the window is that program's.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/args.h"
#include "host/kivhost/host_command.h"
#include "host/kivhost/transcript.h"
#include "platform/module.h"

namespace {

constexpr const char* kPreviewProgram = "kivpreview";

constexpr const char* kHelp =
    "usage: kivhost screen \"PARAMS\" [--board DIR] [--caller FILE] [--db DB --caller-id N]\n"
    "       kivhost text \"PARAMS\" [--board DIR] [--caller FILE] [--db DB --caller-id N]\n"
    "       kivhost preview \"PARAMS\" [--board DIR] [--caller FILE] [--db DB --caller-id N]\n"
    "       (each also [--plugin-dir DIR]...)\n"
    "\n"
    "Plays the board host's part for the plug-ins: runs the screen plug-in (screen)\n"
    "or the text plug-in (text) with PARAMS and prints on standard output what\n"
    "the plug-in asked of the host; preview opens the live preview window.\n"
    "\n"
    "  --board DIR      the board directory, which becomes the working directory\n"
    "                   (default: the current one)\n"
    "  --caller FILE    the caller file: the caller's record and the board's values\n"
    "  --db DB          the board database; with --caller-id N the caller's record\n"
    "                   is caller N's\n"
    "  --plugin-dir DIR also look for the plug-ins in DIR (after kivhost's own\n"
    "                   directory and lib/kiv beside it; KIV_PLUGIN_PATH names more)\n"
    "\n"
    "Exit status 0 when the plug-in succeeded, 1 when it failed, 2 for a usage\n"
    "or loading error.\n";

// The transcript on stdout, a line at a time; errors on stderr.
class StandardOutput : public HostOutput {
  public:
    void Line(const char* kind, const std::string& text) override { TranscriptLine(kind, text); }
    void Error(const std::string& text) override { std::fputs(text.c_str(), stderr); }
};

// Replaces this process with the previewer, which takes kivhost's arguments
// after the command word.
int StartPreview(int argc, char** argv, HostOutput& output) {
    const std::string program = (win::ProgramDirectory() / kPreviewProgram).string();
    std::vector<char*> arguments{const_cast<char*>(program.c_str())};
    for (int i = 2; i < argc; ++i) arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execv(program.c_str(), arguments.data());
    return HostError(output,
                     "preview: cannot start " + program + " (a build without Qt has no previewer)");
}

}  // namespace

int main(int argc, char** argv) {
    if (std::optional<int> answered = base::AnswerHelpOrVersion(argc, argv, "kivhost", kHelp))
        return *answered;
    StandardOutput output;
    const std::optional<HostCommand> command = ParseHostCommand(argc, argv);
    if (!command) return HostUsage(output);
    if (command->command == "preview") return StartPreview(argc, argv, output);
    return RunHostCommand(*command, output);
}
