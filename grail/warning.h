// The timeout dialog `warning` (resource "WARNING") and the Grail client's
// strings of the string table.
#pragma once

#include <cstdint>
#include <memory>

class DDE;
class TimeoutNotice;

// String-table numbers, identical in both programs.
inline constexpr uint16_t kTimeoutString = 27;
inline constexpr uint16_t kAdjustTimeoutString = 28;
inline constexpr uint16_t kMeasuringString = 29;

// The text of one of the three strings.
const char* GrailString(uint16_t number);

// Creates the timeout dialog as a modeless dialog of the client's window,
// with `estimate` in control 106, shows it and paints it at once.
std::unique_ptr<TimeoutNotice> ShowWarning(DDE& client, const char* estimate);

// The collector's message for an answer block that cannot be locked.
void ShowLockFailure(DDE& client);
