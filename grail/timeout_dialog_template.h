// The timeout dialog's resource "WARNING" and the three strings of the string
// table that the Grail client uses: the same in both programs but for the
// caption. Only data, so that each program's table of dialogs can name it.
#pragma once

#include <cstdint>

#include "platform/ui/resources.h"
#include "platform/ui/window.h"

// String-table numbers, identical in both programs.
inline constexpr uint16_t kTimeoutString = 27;
inline constexpr uint16_t kAdjustTimeoutString = 28;
inline constexpr uint16_t kMeasuringString = 29;

inline constexpr char kTimeoutText[] =
    "Grail is not respondning on time. This may be caused by a slow NETDDE-connection, heavy "
    "DDE-traffic or by Grail being terminated. Kiv is still trying to receive data. If Grail is "
    "not running, then restart Kiv.";
inline constexpr char kAdjustTimeoutText[] = "You may adjust DDE Timeout to at least ";
inline constexpr char kMeasuringText[] = "Kiv is measuring the DDE Timeout required...";

// Control ids of "WARNING".
inline constexpr int kWarningTextId = 102;
inline constexpr int kWarningPictureId = 105;
inline constexpr int kWarningEstimateId = 106;

// "WARNING" with the program's caption: 255 by 86 dialog units.
inline kivui::DialogTemplate WarningDialogTemplate(const char* caption) {
    return {"WARNING",
            caption,
            {40, 40, 255, 86},
            {"MS Sans Serif", 8},
            0,
            {
                {kivui::kLabel, kWarningTextId, "Timeout", 70, 10, 172, 38},
                {kivui::kBitmapButton, kWarningPictureId, nullptr, 10, 8, 47, 43},
                {kivui::kLabel, kWarningEstimateId, "Estimating", 70, 55, 173, 14},
                {kivui::kPushButton, kivui::IDCANCEL, "Cancel", 210, 70, 37, 11},
            }};
}
