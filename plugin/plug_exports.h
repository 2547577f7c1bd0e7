// The entry points of a host plug-in, as a host loads them by name. The
// frame defines them (exports.cpp); hosts look them up with dlsym and cast to
// these types.
#pragma once

#include <stdint.h>

extern "C" {
using WepProc = int16_t (*)(int16_t exitCode);
using LibMainProc = int16_t (*)(void* instance, uint16_t dataSegment, uint16_t heapSize,
                                const char* commandLine);
using PlugTypeProc = int16_t (*)(uint32_t handle, char* buffer);
using PlugProcessProc = int16_t (*)(uint32_t handle);
using PlugDestroyProc = void (*)(uint32_t handle);
using PlugUniqueProc = int16_t (*)(uint32_t a, uint32_t b, uint32_t c);
using PlugDialogProc = int16_t (*)(uint32_t handle, uint16_t w);
using PlugButtonProc = int16_t (*)(uint32_t handle, uint16_t w);
using PlugDataProc = int16_t (*)(uint32_t handle, uint16_t w, uint32_t d);
using PlugMouseProc = int16_t (*)(uint32_t handle, uint16_t a, uint16_t b, uint16_t c);
using PlugDllSizeProc = int32_t (*)(uint32_t handle);
using PlugNextDllProc = int16_t (*)(uint32_t handle, uint32_t d1, uint16_t w1, uint32_t d2,
                                    uint16_t w2);
using PlugDllVerifyProc = int16_t (*)(uint32_t handle, uint16_t count, uint32_t flag,
                                      const void* reference, char* company, char* internalName,
                                      char* fileVersion, char* description);
using PlugCommandProc = int16_t (*)(uint32_t handle, uint32_t d, uint16_t w);
using PlugBroadcastProc = int16_t (*)(uint32_t handle, const uint8_t* message, uint16_t w);
using PlugActivateProc = void (*)(uint32_t handle, uint16_t w);
using PlugPaintProc = void (*)(uint32_t handle, uint16_t w1, uint16_t w2, uint32_t d);
using PlugResizeProc = void (*)(uint32_t handle, uint16_t w1, uint16_t w2);
using PlugReceiveProc = int16_t (*)(uint32_t handle, uint32_t d1, uint16_t w, uint32_t d2);

// The screen support library's entry points.
using PlugStartScreenProc = int16_t (*)(uint32_t handle);
using PlugScreenBlockProc = int16_t (*)(uint32_t handle, uint32_t value);
using PlugEndScreenProc = void (*)(uint32_t handle);
}

// PLUGTYPE's buffer: the host passes this many bytes.
inline constexpr int kTypeBufferSize = 256;
