/*
 * Turns a template's font name and dialog units into pixels. The steps chain: the font from
 * DialogFont is measured by DialogBaseUnits, and MapDialogRect scales by that measure with MulDiv,
 * so the units must come from the font the dialog uses.
 */
#include "platform/ui/dialogunits.h"

#include <strings.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <cstdint>

namespace kivui {

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const int64_t product = int64_t(a) * b;
    // Half the divisor is added to the magnitude before dividing, so ties round away from zero: -5
    // * 1 / 2 gives (5 + 1) / 2 = 3, then -3.
    const int64_t half = (c > 0 ? c : -c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = ((product < 0 ? -product : product) + half) / (c > 0 ? c : -c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QFont DialogFont(const char* name, int pointSize) {
    static const char* const kSystemSansNames[] = {"MS Sans Serif", "MS Shell Dlg", "Helv",
                                                   "System"};
    bool systemSans = name == nullptr || *name == '\0';
    for (const char* sans : kSystemSansNames) {
        if (name != nullptr && strcasecmp(name, sans) == 0) systemSans = true;
    }
    // The system's own sans font only where the dialog family is missing.
    QStringList families{QString::fromLatin1(kDialogFontFamily),
                         QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()};
    if (!systemSans) families.prepend(QString::fromLatin1(name));
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    // Hinting of heights only leaves the widths as the font designs them,
    // whatever the machine's font configuration prefers.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

BaseUnits DialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // A width of 364 pixels gives 364 / 26 = 14, then (14 + 1) / 2 = 7.
    return BaseUnits{(width / 26 + 1) / 2, metrics.ascent() + metrics.descent()};
}

QRect MapDialogRect(const BaseUnits& units, int x, int y, int cx, int cy) {
    // The widening is folded into one fraction so that each value is rounded once: with units.x =
    // 7, a width of 50 becomes 50 * 105 / 56 = 93.75, so 94.
    const int across = units.x * kWidthScaleNumerator;
    const int per = 4 * kWidthScaleDenominator;
    return QRect(MulDiv(x, across, per), MulDiv(y, units.y, 8), MulDiv(cx, across, per),
                 MulDiv(cy, units.y, 8));
}

}  // namespace kivui
