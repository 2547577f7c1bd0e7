#include "collect/client.h"

#include <cstdio>

namespace collect {

std::string DdeErrorText(uint8_t code) {
    if (code == grail::kBadPasswordCode) return "Bad password specified for Grail";
    char text[32];
    std::snprintf(text, sizeof text, "DDE Error %u", static_cast<unsigned>(code));
    return text;
}

grail::ErrorPolicy CollectorPolicy(std::function<void(uint8_t code)> report,
                                   std::function<void()> lockFailure) {
    grail::ErrorPolicy policy;
    policy.onError = std::move(report);
    policy.onLockFailure = std::move(lockFailure);
    policy.afterExecute = grail::ErrorPolicy::AfterExecute::DispatchWaitingMessages;
    // A wrong password stays refused, so every later request of this run
    // fails at once and is reported the same way.
    policy.refusals = grail::ErrorPolicy::Refusals::ForgottenUnlessBadPassword;
    return policy;
}

}  // namespace collect
