#include "grail/warning.h"

#include "grail/dde.h"

const char* GrailString(uint16_t number) {
    switch (number) {
        case kTimeoutString:
            return "Grail is not respondning on time. This may be caused by a slow "
                   "NETDDE-connection, heavy DDE-traffic or by Grail being terminated. Kiv is "
                   "still trying to receive data. If Grail is not running, then restart Kiv.";
        case kAdjustTimeoutString:
            return "You may adjust DDE Timeout to at least ";
        case kMeasuringString:
            return "Kiv is measuring the DDE Timeout required...";
        default:
            return "";
    }
}

std::unique_ptr<TimeoutNotice> ShowWarning(DDE&, const char*) { return nullptr; }

void ShowLockFailure(DDE&) {}
