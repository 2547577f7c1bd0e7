#include "collect/client.h"

#include <cstdio>

#include "grail/dde.h"

namespace collect {

std::string DdeErrorText(uint8_t code) {
    if (code == kBadPasswordCode) return "Bad password specified for Grail";
    char text[32];
    std::snprintf(text, sizeof text, "DDE Error %u", static_cast<unsigned>(code));
    return text;
}

void AfterDdeError(DDE& client, uint8_t code) {
    if (code != kBadPasswordCode) client.refused = 0;
}

}  // namespace collect
