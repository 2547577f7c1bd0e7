// The dialog layer in one include: templates, the window, dialog and frame
// bases, controls, message boxes, the common file dialogs, the waiting cursor,
// the look and the test hooks.
//
// Declaring a dialog template (registered once at start-up, found by name):
//
//   kivui::RegisterDialog({"MAILCOLL", "Private mail", {15, 22, 191, 170},
//       {"MS Sans Serif", 8}, 0, {
//       {kivui::kLabel, kivui::kNoId, "Select a &user", 6, 3, 45, 8},
//       {kivui::kListBox, 101, nullptr, 6, 13, 124, 81, kivui::kSorted},
//       {kivui::kRadioButton, 104, "Collect mail &to selected user", 11, 102, 103, 12,
//        kivui::kGroup},
//       {kivui::kPushButton, kivui::IDOK, "Ok", 135, 11, 50, 14, kivui::kDefaultButton},
//       {kivui::kPushButton, kivui::IDCANCEL, "Cancel", 135, 30, 50, 14}}});
//
// A dialog class: controls exist once the base constructor has run; handlers
// are attached by id; SetupWindow runs when the window is made.
//
//   class MailDialog : public kivui::TDialog {
//   public:
//       explicit MailDialog(kivui::TWindow* parent) : TDialog(parent, "MAILCOLL") {
//           users = ListBox(101);
//           OnCommand(kivui::IDOK, &MailDialog::Collect);  // instead of the default OK
//           OnCommand(108, &MailDialog::ChooseFile);
//       }
//   protected:
//       void SetupWindow() override { TDialog::SetupWindow(); CheckDlgButton(104, 1); }
//   ...
//   };
//   int code = MailDialog(this).Execute();    // modal: IDOK, IDCANCEL, ...
//   PostCommand(444);                          // runs from the message loop later
//
// In a test (QT_QPA_PLATFORM=offscreen), answer what would wait for a user:
//
//   kivui::MessageBoxRecorder boxes;           // each box recorded, default answer
//   kivui::ModalDriver driver;                 // each modal run gets the next step
//   driver.Then([](kivui::TDialog& d) { d.ListBox(101)->SetSelIndex(0); d.SendCommand(1); });
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialogunits.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/hooks.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"
#include "platform/ui/text.h"
#include "platform/ui/window.h"
