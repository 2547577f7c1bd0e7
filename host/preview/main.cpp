// kivpreview: the live preview of generated screens, started by
// `kivhost preview "PARAMS" [--board DIR] [--caller FILE] [--db DB --caller-id N]`.
#include <QApplication>
#include <cstdio>
#include <optional>

#include "base/args.h"
#include "host/kivhost/plugin_runner.h"
#include "host/preview/preview_window.h"

int main(int argc, char** argv) {
    // Answered before the options are parsed, so asking for help needs neither PARAMS nor a
    // display.
    if (std::optional<int> answered = base::AnswerHelpOrVersion(
            argc, argv, "kivpreview",
            "usage: kivpreview \"PARAMS\" [--board DIR] [--caller FILE] [--db DB --caller-id N]\n"
            "       [--plugin-dir DIR]...\n"
            "\n"
            "The live preview of generated screens, as `kivhost preview` starts it: runs\n"
            "the screen plug-in with PARAMS and shows the generated screen, whose buttons\n"
            "page through the lists and switch screens; F5 generates it again.\n"
            "Exit status 0 when the window is closed, 2 for a usage error.\n"))
        return *answered;
    std::optional<HostOptions> options = ParseHostOptions(argc, argv, 1);
    if (!options) {
        std::fprintf(stderr,
                     "usage: kivhost preview \"PARAMS\" [--board DIR] [--caller FILE] [--db DB "
                     "--caller-id N] [--plugin-dir DIR]...\n");
        return 2;
    }
    std::optional<std::string> callerPath;
    std::string error;
    // Has to follow ParseHostOptions, which resolves the plug-in directories from where the
    // program was started, and to precede the session: the runs and the template check rely on the
    // board being the working directory.
    if (!EnterBoard(options->board, options->caller, callerPath, error,
                    &options->callerInDatabase)) {
        std::fprintf(stderr, "kivpreview: %s\n", error.c_str());
        return 2;
    }
    // Qt needs the application object before the first widget. Usage and board errors have
    // returned by now, so they are reported without a display.
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Declared before the window, which keeps a reference to it, and so destroyed after it.
    PreviewSession session(callerPath, options->callerInDatabase, options->pluginDirectories);
    PreviewWindow window(session);
    window.show();
    window.Open(options->parameters);
    return QApplication::exec();
}
