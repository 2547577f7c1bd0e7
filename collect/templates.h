// The collector's dialog templates: "MW", "WORKING", "COLLCONF", "FILELIST",
// "FINDUL" and "MAILCOLL" (the Grail client adds "WARNING"). Only data, so
// that they can be looked at without the program around them.
#pragma once

#include <vector>

#include "platform/ui/resources.h"

namespace collect {

const std::vector<kivui::DialogTemplate>& CollectorDialogTemplates();

}  // namespace collect
