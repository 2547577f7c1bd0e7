/*
 * Supplies the dialog tests with a shared template and the process-wide set-up behind it.
 * Prepare() creates the application object if there is none, then registers the template from
 * TestTemplate() along with two drawn pictures. Tests call it before they build a dialog; later
 * calls find the work done and change nothing.
 */
#include "test_dialog.h"

#include <QApplication>
#include <QPainter>

#include "platform/ui/look.h"

namespace kivui::test {

const DialogTemplate& TestTemplate() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. kHiddenList lies inside the area of kPlainList (x 150 to 180 within 140 to
    // 200), so it would cover part of that list if shown. In "\xB4m" the hex escape ends before
    // the m, which is no hex digit.
    static const DialogTemplate kTemplate{
        "TESTDLG",
        "Create filelist",
        {30, 27, 262, 188},
        {"MS Sans Serif", 8},
        0,
        {
            {kLabel, kNoId, "&Select conference and library", 8, 4, 110, 8},
            {kListBox, kSortedList, nullptr, 8, 14, 124, 62, kSorted | kExtendedSel | kNotify},
            {kLabel, kNoId, "&Working list", 140, 4, 60, 8},
            {kListBox, kPlainList, nullptr, 140, 14, 60, 62},
            {kListBox, kHiddenList, nullptr, 150, 20, 30, 16, kHidden},
            {kLabel, kNoId, "Output&file", 8, 80, 50, 8},
            {kEdit, kNameEdit, "", 8, 90, 100, 12, kAutoHScroll},
            {kLabel, kNoId, "&Grail password", 112, 80, 60, 8},
            {kEdit, kPasswordEdit, "", 112, 90, 88, 12, kPassword},
            {kLabel, kNoId, "K&VB Path", 8, 106, 60, 8},
            {kEdit, kPathEdit, "", 8, 116, 100, 12, kLowerCase | kAutoHScroll},
            {kRadioButton, kRadioDescription, "&Description", 118, 108, 76, 12, kGroup},
            {kRadioButton, kRadioNames, "&Uploaders names", 118, 120, 76, 12},
            {kRadioButton, kRadioNothing, "&Nothing", 118, 132, 76, 12},
            {kShadeFrame, kShadeFrameId, nullptr, 113, 105, 90, 41},
            {kCheckBox, kCheckTotals, "Total do&wnload count", 8, 132, 96, 12, kGroup},
            {kCheckBox, kCheckEmpty, "Include &empty libraries", 8, 144, 96, 12},
            {kRadioButton, kRightRadioA, "Ri&ght A", 208, 132, 46, 12, kGroup},
            {kRadioButton, kRightRadioB, "Righ&t B", 208, 144, 46, 12},
            {kShadeLine, kNoId, nullptr, 6, 157, 250, 4},
            {kBorStatic, kBorStaticId, "I\xB4m already working on something", 6, 163, 250, 8,
             kCenter},
            {kGauge, kGaugeId, "%d%%", 8, 174, 246, 9},
            {kPicture, kPictureId, nullptr, 209, 101, 40, 18},
            {kGroupBox, kGroupBoxId, "Side", 204, 120, 54, 37},
            {kPushButton, IDOK, "Ok", 208, 14, 46, 14, kDefaultButton},
            {kPushButton, IDCANCEL, "Cancel", 208, 32, 46, 14},
            {kPushButton, kFindButton, "&Find UL", 208, 50, 46, 14},
            {kBitmapButton, kBitmapButtonId, "", 208, 68, 46, 30},
        }};
    return kTemplate;
}

namespace {

// A small picture for the bitmap button and the picture control.
QPixmap Drawing(int w, int h, QColor colour) {
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(QPen(Qt::black, 1));
    // The circle fills a square at the left and the rectangle takes the rest, so w must exceed h +
    // 4. At 56 x 36 the circle is 32 wide and the rectangle starts at x 36 with width 16.
    painter.drawEllipse(2, 2, h - 4, h - 4);
    painter.setBrush(Qt::yellow);
    painter.drawRect(h, 4, w - h - 4, h - 8);
    return pixmap;
}

}  // namespace

void Prepare() {
    // QApplication keeps a reference to argc and uses argv as long as it lives, so these must be
    // static.
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    if (qApp == nullptr) {
        new QApplication(argc, argv);
        Enable3dLook(true);
        EnableCustomControls(true);
    }
    static bool registered = false;
    if (!registered) {
        registered = true;
        RegisterDialog(TestTemplate());
        // QPixmap needs the application object, so the drawing has to come after its creation
        // above.
        RegisterBitmap(kBitmapIdBase + kBitmapButtonId, Drawing(56, 36, QColor(0, 128, 0)));
        RegisterBitmap(kBitmapIdBase + kPictureId, Drawing(60, 27, QColor(0, 0, 128)));
    }
}

}  // namespace kivui::test

// Qt's font database keeps fontconfig's pattern cache for the life of the
// process; in sanitizer builds that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
