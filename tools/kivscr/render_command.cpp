// kivscr render: the screen drawn by the renderer, saved as a PNG or an SVG.
#include "tools/kivscr/render_command.h"

#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <cstdio>
#include <cstdlib>

#include "tools/render/screen_renderer.h"

namespace kivscr {
namespace {

// Qt's notes about the environment (no runtime directory, no display) are
// not the user's business here; its errors still are.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "kivscr: %s\n", message.toLocal8Bit().constData());
}

}  // namespace

int RenderCommand(int argc, char** argv, const std::string& screen, const std::string& file,
                  const std::string& output, int scale) {
    // Fonts need a GUI application, which needs no display when drawing off screen.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(QuietMessages);
    QGuiApplication application(argc, argv);

    kivrender::RenderOptions options;
    options.scale = scale;
    // An output named .svg gets the vector drawing; anything else a PNG.
    const QString outputName = QString::fromLocal8Bit(output.c_str());
    const bool svg = outputName.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
    kivrender::SvgResult drawing;
    if (svg) {
        drawing = kivrender::RenderScreenSvg(screen, options);
    } else {
        drawing.result = kivrender::RenderScreen(screen, options);
    }
    const kivrender::RenderResult& result = drawing.result;
    if (result.empty) {
        std::fprintf(stderr, "kivscr: %s is empty, not a screen file\n", file.c_str());
        return 1;
    }
    // Written beside the target and renamed into place, never left half-written.
    QSaveFile out(outputName);
    const bool written = out.open(QIODevice::WriteOnly) &&
                         (svg ? out.write(drawing.document) == drawing.document.size()
                              : result.image.save(&out, "PNG")) &&
                         out.commit();
    if (!written) {
        std::fprintf(stderr, "kivscr: cannot write %s\n", output.c_str());
        return 1;
    }
    const int width = options.width * (svg ? 1 : std::max(scale, 1));
    const int height = (options.height + result.barHeight) * (svg ? 1 : std::max(scale, 1));
    std::printf("%s: %dx%d, %s\n", output.c_str(), width, height,
                kivrender::Summary(result).c_str());
    return 0;
}

}  // namespace kivscr
