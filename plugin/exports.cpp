// The entry points of a plug-in library. Every one but WEP, LIBMAIN,
// PLUGTYPE and PLUGUNIQUE asks the host for the instance attached to the
// handle and forwards the call to it. A plug-in gets all of them by linking
// the frame and supplying ThisPluginModule().
#include <cstdio>
#include <cstring>
#include <new>

#include "plugin/alchemw.h"
#include "plugin/plug_exports.h"
#include "plugin/plugin.h"
#include "plugin/plugin_module.h"

#define PLUG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

Plugin* Find(uint32_t handle) { return static_cast<Plugin*>(FindInstance(handle)); }

constexpr uint16_t kTypeMask = 0x0FFF;
constexpr int16_t kTypeWithDllName = 3;

}  // namespace

PLUG_EXPORT int16_t WEP(int16_t) { return 1; }

// The data segment lock of a 16-bit library has no counterpart here.
PLUG_EXPORT int16_t LIBMAIN(void*, uint16_t, uint16_t, const char*) { return 1; }

PLUG_EXPORT int16_t PLUGTYPE(uint32_t handle, char* buffer) {
    const PluginModule& module = ThisPluginModule();
    Plugin* instance = nullptr;
    try {
        instance = module.newInstance(handle);
    } catch (...) {
        instance = nullptr;
    }
    // An instance that cannot be made: type 0, nothing attached.
    if (instance == nullptr) {
        if (buffer != nullptr) buffer[0] = '\0';
        return 0;
    }

    char status[kTypeBufferSize];
    std::snprintf(status, sizeof status, "%s %d.%d Working...", module.productName,
                  module.versionMajor, module.versionMinor);
    SetStatusText(handle, status);

    int16_t type = instance->Type();
    if (buffer != nullptr) {
        if ((type & kTypeMask) == kTypeWithDllName) {
            const char* dllName = instance->DllName();
            std::snprintf(buffer, kTypeBufferSize, "%s", dllName != nullptr ? dllName : "");
            instance->SecondText(buffer + std::strlen(buffer) + 1);
        } else {
            const char* typeText = instance->TypeText();
            std::snprintf(buffer, kTypeBufferSize, "%s", typeText != nullptr ? typeText : "");
        }
    }
    instance->Created();
    AttachInstance(handle, instance);
    return type;
}

PLUG_EXPORT int16_t PLUGPROCESS(uint32_t handle) {
    Plugin* instance = Find(handle);
    return instance != nullptr ? instance->Process() : 0;
}

PLUG_EXPORT void PLUGDESTROY(uint32_t handle) {
    // The host does not use the handle again, so it stays attached.
    delete Find(handle);
}

PLUG_EXPORT int16_t PLUGUNIQUE(uint32_t, uint32_t, uint32_t) { return 1; }

// Without an instance each entry point answers what the base operation would.
PLUG_EXPORT int16_t PLUGDIALOG(uint32_t handle, uint16_t w) {
    Plugin* instance = Find(handle);
    return instance != nullptr ? instance->Dialog(w) : 2;
}

PLUG_EXPORT int16_t PLUGBUTTON(uint32_t handle, uint16_t w) {
    Plugin* instance = Find(handle);
    return instance != nullptr ? instance->Button(w) : 1;
}

PLUG_EXPORT int16_t PLUGDATA(uint32_t handle, uint16_t w, uint32_t d) {
    Plugin* instance = Find(handle);
    return instance != nullptr ? instance->Data(d, w) : 0;
}

PLUG_EXPORT int16_t PLUGMOUSE(uint32_t handle, uint16_t a, uint16_t b, uint16_t c) {
    Plugin* instance = Find(handle);
    return instance != nullptr ? instance->Mouse(a, b, c) : 1;
}

PLUG_EXPORT int32_t PLUGDLLSIZE(uint32_t handle) {
    Plugin* instance = Find(handle);
    return instance != nullptr ? instance->DllSize() : 0;
}

PLUG_EXPORT int16_t PLUGNEXTDLL(uint32_t handle, uint32_t d1, uint16_t w1, uint32_t d2,
                                uint16_t w2) {
    Plugin* instance = Find(handle);
    return instance != nullptr ? instance->NextDll(d1, w1, d2, w2) : 0;
}

PLUG_EXPORT int16_t PLUGDLLVERIFY(uint32_t handle, uint16_t count, uint32_t flag,
                                  const void* reference, char* company, char* internalName,
                                  char* fileVersion, char* description) {
    Plugin* instance = Find(handle);
    if (instance == nullptr) return kVersionNoInformation;
    return instance->DllVerify(count, flag, reference, company, internalName, fileVersion,
                               description);
}

PLUG_EXPORT int16_t PLUGCOMMAND(uint32_t handle, uint32_t d, uint16_t w) {
    Plugin* instance = Find(handle);
    return instance != nullptr ? instance->Command(d, w) : 2;
}

PLUG_EXPORT int16_t PLUGBROADCAST(uint32_t handle, const uint8_t* message, uint16_t w) {
    Plugin* instance = Find(handle);
    return instance != nullptr ? instance->Broadcast(message, w) : 1;
}

PLUG_EXPORT void PLUGACTIVATE(uint32_t handle, uint16_t w) {
    if (Plugin* instance = Find(handle)) instance->Activate(w);
}

PLUG_EXPORT void PLUGPAINT(uint32_t handle, uint16_t w1, uint16_t w2, uint32_t d) {
    if (Plugin* instance = Find(handle)) instance->Paint(w1, w2, d);
}

PLUG_EXPORT void PLUGRESIZE(uint32_t handle, uint16_t w1, uint16_t w2) {
    if (Plugin* instance = Find(handle)) instance->Resize(w1, w2);
}

PLUG_EXPORT int16_t PLUGRECEIVE(uint32_t handle, uint32_t d1, uint16_t w, uint32_t d2) {
    Plugin* instance = Find(handle);
    return instance != nullptr ? instance->Receive(d1, w, d2) : 1;
}
