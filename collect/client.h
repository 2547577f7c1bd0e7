// What the collector does when Grail refuses something or a wait ends
// without an answer, in the window (KIVWnd) and in a batch run alike.
#pragma once

#include <cstdint>
#include <string>

class DDE;

namespace collect {

// "Bad password specified for Grail" for Grail's answer to a wrong password,
// otherwise "DDE Error " and the code in decimal.
std::string DdeErrorText(uint8_t code);

// After the report: a wrong password stays refused, so every later request
// of this run fails at once and is reported the same way; any other refusal
// is cleared, so the next request is tried again.
void AfterDdeError(DDE& client, uint8_t code);

}  // namespace collect
