// The collector's rules for its Grail client, in its window (CollectorWindow)
// and in a batch run alike: every refusal and every wait that ended without an
// answer is reported, Grail's acknowledgement of an execute is dealt with
// before the execute returns, and a refusal other than a wrong password is
// forgotten once reported, so the next request is tried again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "grail/client.h"

namespace collect {

// "Bad password specified for Grail" for Grail's answer to a wrong password,
// otherwise "DDE Error " and the code in decimal.
std::string DdeErrorText(uint8_t code);

// The message for an answer block that cannot be locked.
inline constexpr char kLockFailureText[] = "Can't lock global memory!";
inline constexpr char kLockFailureCaption[] = "Internal error";

// The policy with the reports going to `report` (the error hook, which gets
// the code) and `lockFailure`.
grail::ErrorPolicy CollectorPolicy(std::function<void(uint8_t code)> report,
                                   std::function<void()> lockFailure);

}  // namespace collect
