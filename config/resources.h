// The properties program's resources: the dialogs of config/templates.h,
// the pictures of the Versions and Excluded Users pages, the icon "IKON", and
// the Grail client's "WARNING" and strings with this program's caption.
#pragma once

// The caption of the program's dialog and message boxes.
inline constexpr char kPropertiesCaption[] = "Kiv Pro Properties";
inline constexpr char kIconName[] = "IKON";

// Registers everything; the dialogs and the frame find them by name.
void RegisterKvconfigResources();
