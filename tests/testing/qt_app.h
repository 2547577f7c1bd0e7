// The one QApplication of a test program, made on first use, with the look of
// the programs' dialogs; and the directory screenshots are saved in.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>
#include <filesystem>

#include "platform/ui/look.h"

namespace kivtest {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "kivtest";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        kivui::Enable3dLook(true);
        return a;
    }();
    return *app;
}

// <build>/screenshots
inline std::filesystem::path ScreenshotDir() {
    const std::filesystem::path dir =
        std::filesystem::path(KIV_BIN_DIR).parent_path() / "screenshots";
    std::filesystem::create_directories(dir);
    return dir;
}

inline bool SaveScreenshot(QWidget* widget, const char* name) {
    const std::filesystem::path file = ScreenshotDir() / name;
    return widget->grab().save(QString::fromStdString(file.string()));
}

}  // namespace kivtest
