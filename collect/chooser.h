// The output-file chooser of the collection dialogs (their "..." button).
#pragma once

namespace kivui {
class TDialog;
}

namespace collect {

// The filter list of the save dialog: two filters, *.kvt and *.*.
inline constexpr char kOutputFilter[] = "KIV textfiles (*.kvt)|*.kvt|All files (*.*)|*.*|";
inline constexpr char kOutputTitle[] = "Save file as";
inline constexpr int kChooserFileSize = 256;

// A save dialog owned by the collection dialog; the path the user confirms
// becomes the text of the dialog's edit field 102. A name that does not
// exist yet is accepted: the dialog names a file to be written.
void ChooseOutputFile(kivui::TDialog& dialog);

// Reads the output path of edit field 102 into the buffer. A path that the
// chooser made longer than the buffer holds would, cut, name another file:
// then a message, and false.
bool ReadOutputPath(kivui::TDialog& dialog, char* buffer, int size);
inline constexpr char kPathTooLong[] = "The name of the output file is too long.";

}  // namespace collect
