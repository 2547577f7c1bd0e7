// kvconfig: the properties program of Kiv Pro.
#include <QApplication>

#include "config/properties_window.h"
#include "platform/ui/look.h"

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    char commandWord[kCommandWordSize];
    TakeCommandWord(argc, argv, commandWord);
    RegisterKvconfigResources();
    kivui::Enable3dLook(true);
    kivui::EnableCustomControls(true);
    PropertiesApp app(commandWord);
    return app.Run();
}
