// The properties program's dialog templates: "PROPERTY" and its pages
// "GENERAL", "EXCLUDE", "EXFILES" and "ABOUT" (the Grail client adds
// "WARNING"). Only data, so that they can be looked at without the program.
#pragma once

#include <vector>

#include "platform/ui/resources.h"

const std::vector<kivui::DialogTemplate>& PropertiesDialogTemplates();
