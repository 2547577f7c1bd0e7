// kvconfig: the properties program of Kiv Pro.
#include <QApplication>

#include "config/kvconfig.h"
#include "platform/ui/look.h"

// Starts Qt first, then takes the command word, registers the dialog resources, switches on the
// 3-D look and returns the application's exit status.
int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    char commandWord[kCommandWordSize];
    TakeCommandWord(argc, argv, commandWord);
    RegisterKvconfigResources();
    kivui::Enable3dLook(true);
    kivui::EnableCustomControls(true);
    capp app(commandWord);
    return app.Run();
}
