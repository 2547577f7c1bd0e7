// The programs' look: Qt's Fusion style, and the two switches the programs
// turn on for their dialogs. The three-dimensional look (CTL3DV2) is a grey
// palette of the period (button face #C0C0C0, shadows #808080, highlights
// white, selections navy). The custom-control library (BWCC) switch is kept
// for the programs that turn it off around standard message boxes; the layer's
// look-alike controls draw the same either way.
#pragma once

namespace kivui {

// Sets the Fusion style once; every window of the layer calls it.
void EnsureLook();

// Ctl3dRegister / Ctl3dUnregister.
void Enable3dLook(bool on);
bool Is3dLook();

// BWCCRegister and its counterpart.
void EnableCustomControls(bool on);
bool CustomControlsEnabled();

}  // namespace kivui
