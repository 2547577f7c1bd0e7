// A plug-in loaded as kivhost loads it (host/kivhost/plugin_library.h: found
// by its Windows name) and driven in-process through alchemw's host side, so
// that a benchmark measures the plug-in's work and not the start of a program.
#pragma once

#include <cstdio>
#include <string>

#include "host/alchemw/alchemw_host.h"
#include "host/kivhost/plugin_library.h"
#include "plugin/plug_exports.h"

namespace kivbench {

class HostedPlugin {
  public:
    // Loads the plug-in and makes this object the host's receiver; the caller
    // is a fixed one with a city, a handle, a board name and transfers.
    bool Load(const char* windowsName, int32_t fileNumber, std::string& error) {
        if (base::Result<void> loaded = library.Find(windowsName); !loaded) {
            error = loaded.error().message;
            return false;
        }
        type = library.Symbol<PlugTypeProc>("PLUGTYPE");
        process = library.Symbol<PlugProcessProc>("PLUGPROCESS");
        destroy = library.Symbol<PlugDestroyProc>("PLUGDESTROY");
        if (!type || !process || !destroy) {
            error = std::string(windowsName) + " lacks an entry point";
            return false;
        }
        AlHostCallbacks callbacks{};
        callbacks.context = this;
        callbacks.showScreen = [](void* context, uint32_t, const char*) {
            ++static_cast<HostedPlugin*>(context)->handedOver;
        };
        callbacks.runTextCommand = [](void* context, uint32_t, const char*, const char*) {
            ++static_cast<HostedPlugin*>(context)->handedOver;
        };
        AlHostSetCallbacks(&callbacks);

        AlHostCaller caller;
        AlHostDefaultCaller(&caller);
        caller.fileNumber = fileNumber;
        caller.userId = 4711;
        caller.userUploadBytes = 1234567;
        caller.userDownloadBytes = 7654321;
        caller.userUploadFiles = 12;
        caller.userDownloadFiles = 85;
        caller.userCalls = 77;
        std::snprintf(caller.userCity, sizeof caller.userCity, "Trondheim");
        std::snprintf(caller.userHandle, sizeof caller.userHandle, "annie");
        std::snprintf(caller.userCountry, sizeof caller.userCountry, "Norway");
        std::snprintf(caller.bbsName, sizeof caller.bbsName, "The Bench Board");
        AlHostSetCaller(&caller);
        return true;
    }

    // One use as the host makes it: PLUGTYPE, PLUGPROCESS and PLUGDESTROY.
    int16_t Run(const char* parameters) {
        AlHostSetParameters(kHandle, parameters);
        char typeBuffer[kTypeBufferSize] = "";
        type(kHandle, typeBuffer);
        const int16_t result = process(kHandle);
        destroy(kHandle);
        AlHostReleaseHandle(kHandle);
        return result;
    }

    // Screens shown and texts handed over so far.
    int handedOver = 0;

  private:
    static constexpr uint32_t kHandle = 1;
    PluginLibrary library;
    PlugTypeProc type = nullptr;
    PlugProcessProc process = nullptr;
    PlugDestroyProc destroy = nullptr;
};

}  // namespace kivbench
