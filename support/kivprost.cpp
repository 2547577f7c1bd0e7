// The screen support library. Every generated screen names it; when the host
// shows such a screen it calls PLUGSTARTSCREEN, which makes the screen's
// title (the display-library record's parameter) the host's status text.
// The library keeps no state: several screens may use it at once.
#include <cstdint>

#include "plugin/alchemw.h"

#define PLUG_EXPORT extern "C" __attribute__((visibility("default")))

PLUG_EXPORT int16_t WEP(int16_t) { return 1; }

PLUG_EXPORT int16_t LIBMAIN(void*, uint16_t, uint16_t, const char*) { return 1; }

// Returns what the last host call returned.
PLUG_EXPORT int16_t PLUGSTARTSCREEN(uint32_t handle) {
    char parameter[kParameterBufferSize];
    int16_t result = GetParameters(handle, parameter, sizeof parameter);
    if (parameter[0] != '\0') result = SetStatusText(handle, parameter);
    return result;
}

PLUG_EXPORT int16_t PLUGSCREENBLOCK(uint32_t, uint32_t) { return 0; }

PLUG_EXPORT void PLUGENDSCREEN(uint32_t) {}
