// The collector's resources: the menu "MAINMENU", the dialogs "MW",
// "WORKING", "COLLCONF", "FILELIST", "FINDUL" and "MAILCOLL", the icon
// "IKON1" and the main dialog's picture; the Grail client's "WARNING" and
// strings with this program's caption.
#pragma once

namespace collect {

// The program's name and version as the frame's title and the about box give them.
inline constexpr char kProgramName[] = "Kiv Collect";
inline constexpr char kProgramVersion[] = "Version 1.10";
// The caption of the program's message boxes.
inline constexpr char kCaption[] = "Kiv Collect";

// Command ids.
inline constexpr int CM_MAINDIALOG = 444;
inline constexpr int CM_FILELIST = 118;
inline constexpr int CM_CONFERENCES = 103;
inline constexpr int CM_MAIL = 147;
inline constexpr int CM_RUNDODOZE = 151;
inline constexpr int CM_RUNDIREZI = 150;
inline constexpr int CM_ABOUT = 333;

// Control ids shared by the dialogs.
inline constexpr int kListId = 101;        // the visible list of each dialog
inline constexpr int kOutputEditId = 102;  // the output file path
inline constexpr int kChooseFileId = 108;  // "...": the output-file chooser
inline constexpr int kMainPictureId = 111;
inline constexpr int kWorkingTextId = 102;
inline constexpr int kGaugeId = 998;

// The most characters that can be typed into an output path field.
inline constexpr int kTypedPathLimit = 49;

// Registers everything once; the dialogs and the frame find them by name.
void RegisterCollectorResources();

}  // namespace collect
