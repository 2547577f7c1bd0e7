/*
 * Paints the program's pictures and icon at run time with QPainter, so no image files are needed,
 * and registers them together with the dialog templates and the Grail client's resources. The
 * painting helpers each return a finished pixmap or icon, and RegisterKvconfigResources is the one
 * entry point. It has to run after the QApplication is made and before a dialog or the frame looks
 * anything up by name.
 */
#include "config/resources.h"

#include <QPainter>
#include <QPixmap>

#include "config/resource_ids.h"
#include "config/templates.h"
#include "grail/timeout_dialog.h"
#include "platform/ui/dialogunits.h"
#include "platform/ui/resources.h"

namespace {

using namespace kivui;

// The Versions page's pictures: the suite's name (130 by 50 pixels) and a
// banner over the version fields (100 by 26).
QPixmap MakeLogo() {
    QPixmap pixmap(130, 50);
    pixmap.fill(QColor(0x00, 0x00, 0x80));
    QPainter p(&pixmap);
    QFont font = DialogFont("MS Sans Serif", 20);
    font.setBold(true);
    p.setFont(font);
    // The grey text goes first, two pixels right and down, so that the white text drawn over it
    // seems to cast a shadow.
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawText(QRect(2, 2, 130, 50), Qt::AlignCenter, QStringLiteral("Kiv Pro"));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 130, 50), Qt::AlignCenter, QStringLiteral("Kiv Pro"));
    return pixmap;
}

QPixmap MakeBanner() {
    QPixmap pixmap(100, 26);
    pixmap.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&pixmap);
    p.setPen(QColor(0x80, 0x80, 0x80));
    // Row 25 is the last of the 26. The text below is centred in the top 24 rows and so keeps
    // clear of this line.
    p.drawLine(0, 25, 99, 25);
    QFont font = DialogFont("MS Sans Serif", 10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x00, 0x00, 0x80));
    p.drawText(QRect(0, 0, 100, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Versions"));
    return pixmap;
}

// The Excluded Users page's pictures beside the two lists: a user struck
// out (under the excluded users) and a user (under the included users).
QPixmap MakeUserPicture(bool struck) {
    QPixmap pixmap(32, 32);
    // A new QPixmap has undefined contents; the fill also lets the page's background show around
    // the figure.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(QColor(0xFF, 0xFF, 0x80));
    p.drawEllipse(11, 4, 10, 10);
    p.setBrush(QColor(0x00, 0x00, 0x80));
    p.drawRoundedRect(7, 15, 18, 14, 4, 4);
    if (struck) {
        // Drawn last, so that the stroke lies over the head and body.
        p.setPen(QPen(QColor(0xC0, 0x00, 0x00), 3));
        p.drawLine(4, 4, 28, 28);
    }
    return pixmap;
}

// The program's icon: a property sheet with its tab row.
QIcon MakeIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    p.drawRect(3, 9, 26, 20);
    p.setBrush(Qt::white);
    // Both tabs end at y 9, the top edge of the sheet (4 + 5 and 5 + 4). The white one starts a
    // pixel higher and looks like the tab in front.
    p.drawRect(3, 4, 10, 5);
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    p.drawRect(13, 5, 9, 4);
    p.setPen(QColor(0x00, 0x00, 0x80));
    // Three lines, at y 14, 19 and 24.
    for (int y = 14; y <= 24; y += 5) p.drawLine(7, y, 24, y);
    return QIcon(pixmap);
}

}  // namespace

void RegisterKvconfigResources() {
    for (const DialogTemplate& dialog : PropertiesDialogTemplates()) RegisterDialog(dialog);
    // A picture's number is kBitmapIdBase plus the id of its picture control in the templates, so
    // both sides have to use the same IDC constant.
    RegisterBitmap(kBitmapIdBase + IDC_LOGO, MakeLogo());
    RegisterBitmap(kBitmapIdBase + IDC_BANNER, MakeBanner());
    RegisterBitmap(kBitmapIdBase + IDC_PICTURE_EXCLUDED, MakeUserPicture(true));
    RegisterBitmap(kBitmapIdBase + IDC_PICTURE_INCLUDED, MakeUserPicture(false));
    RegisterIcon(kIconName, MakeIcon());
    RegisterGrailResources(kPropertiesCaption);
}
