// The test dialog: one control of each kind, and the application object the
// tests share.
#pragma once

#include "platform/ui/dialog.h"

namespace kivui::test {

// Ids of the test dialog's controls.
enum : int {
    kNameEdit = 101,
    kPasswordEdit = 102,
    kPathEdit = 103,
    kSortedList = 104,
    kPlainList = 105,
    kRadioDescription = 106,
    kRadioNames = 107,
    kRadioNothing = 108,
    kCheckTotals = 109,
    kCheckEmpty = 110,
    kShadeFrameId = 111,
    kBorStaticId = 112,
    kPictureId = 113,
    kBitmapButtonId = 114,
    kGaugeId = 115,
    kFindButton = 116,
    kHiddenList = 117,
    kRightRadioA = 118,
    kRightRadioB = 119,
    kGroupBoxId = 120,
};

// Registers "TESTDLG" (once) and makes sure a QApplication exists.
void Prepare();
const DialogTemplate& TestTemplate();

}  // namespace kivui::test
