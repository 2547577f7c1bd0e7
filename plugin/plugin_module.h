// What a plug-in library supplies to the frame's exports (exports.cpp): its
// instance factory and the text it shows while an instance starts. Linking
// the frame and defining ThisPluginModule() is all a plug-in needs to get
// every PLUG* entry point.
#pragma once

#include <cstdint>

class Plugin;

struct PluginModule {
    // "Kiv Pro": PLUGTYPE shows "<productName> <major>.<minor> Working...".
    const char* productName;
    int versionMajor;
    int versionMinor;
    // A new instance for the handle, or null when it cannot be made.
    Plugin* (*newInstance)(uint32_t hostHandle);
};

// Defined once in each plug-in library.
const PluginModule& ThisPluginModule();
