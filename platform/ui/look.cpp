/*
 * Applies the widget style and the optional grey palette to the application. The choice of palette
 * is held in a process-wide flag, so it can be made before an application object exists;
 * EnsureLook picks it up later. The custom controls flag is only stored and reported here.
 */
#include "platform/ui/look.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>

namespace kivui {
namespace {

bool g3dLook = false;
bool gCustomControls = false;

// Fusion with the period's details: edits mask passwords with asterisks, and
// mnemonics are always underlined.
class KivStyle : public QProxyStyle {
  public:
    // The proxy style takes ownership of the Fusion style it wraps.
    KivStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        if (hint == SH_UnderlineShortcut) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

QPalette ThreeDPalette() {
    const QColor face(0xC0, 0xC0, 0xC0);
    const QColor shadow(0x80, 0x80, 0x80);
    QPalette p;
    p.setColor(QPalette::Window, face);
    p.setColor(QPalette::Button, face);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, face);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(0xDF, 0xDF, 0xDF));
    p.setColor(QPalette::Mid, QColor(0xA0, 0xA0, 0xA0));
    p.setColor(QPalette::Dark, shadow);
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    p.setColor(QPalette::ToolTipText, Qt::black);
    // The calls above set a colour for every state, so the disabled colours must come after them
    // or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        p.setColor(QPalette::Disabled, role, shadow);
    }
    p.setColor(QPalette::Disabled, QPalette::Base, face);
    return p;
}

}  // namespace

void EnsureLook() {
    // The pointer clears itself when the application object is destroyed, so a new application
    // gets the look again, even at the same address. For the same application later calls return
    // early and leave its style and palette alone.
    static QPointer<QCoreApplication> doneFor;
    if (qApp == nullptr || doneFor == QCoreApplication::instance()) return;
    doneFor = QCoreApplication::instance();
    QApplication::setStyle(new KivStyle);
    if (g3dLook) QApplication::setPalette(ThreeDPalette());
}

void Enable3dLook(bool on) {
    // Stored before the application check so that a call made too early still counts once
    // EnsureLook runs.
    g3dLook = on;
    if (qApp == nullptr) return;
    EnsureLook();
    // Set here as well because EnsureLook does nothing on an application it has already handled.
    // It runs first so that, when switching off, the standard palette comes from the style it
    // installed.
    QApplication::setPalette(on ? ThreeDPalette() : QApplication::style()->standardPalette());
}

bool Is3dLook() { return g3dLook; }

void EnableCustomControls(bool on) { gCustomControls = on; }

bool CustomControlsEnabled() { return gCustomControls; }

}  // namespace kivui
