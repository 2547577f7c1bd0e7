// kvconfig: the properties program of Kiv Pro.
#include <QApplication>
#include <optional>

#include "base/args.h"
#include "config/properties_window.h"
#include "platform/ui/look.h"

// Answers a help or version request straight from the arguments, or else prepares Qt, the command
// word, the resources and the look, and returns what PropertiesApp::Run gives.
int main(int argc, char** argv) {
    // Answered before any window is made, so that no display is needed.
    if (std::optional<int> answered = base::AnswerHelpOrVersion(
            argc, argv, "kvconfig",
            "usage: kvconfig [/about | /generalstart]\n"
            "\n"
            "The properties program of Kiv Pro: the settings of kiv.ini and the users\n"
            "excluded from the lists, in a tabbed property window.\n"
            "\n"
            "  /about          the Versions page alone, as an About box\n"
            "  /generalstart   after the window closes, offer to start the statistics\n"
            "                  program\n"
            "\n"
            "Exit status 0 when the window is closed.\n"))
        return *answered;
    QApplication qtApp(argc, argv);
    char commandWord[kCommandWordSize];
    // QApplication has by now removed the options Qt itself knows from argc and argv, so the
    // command word is looked for among the rest.
    TakeCommandWord(argc, argv, commandWord);
    // Paints pixmaps, which Qt allows only while a QApplication exists.
    RegisterKvconfigResources();
    kivui::Enable3dLook(true);
    kivui::EnableCustomControls(true);
    PropertiesApp app(commandWord);
    return app.Run();
}
