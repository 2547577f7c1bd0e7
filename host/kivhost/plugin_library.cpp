/*
 * Loads a plug-in with dlopen, looks up its entry points, and unloads it when the object goes.
 * With the host lifecycle, LIBMAIN runs right after loading and WEP right before unloading, each
 * only if the library exports it. Pointers got from Symbol must not be used after the object is
 * destroyed.
 */
#include "host/kivhost/plugin_library.h"

#include <dlfcn.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/module.h"
#include "plugin/plug_exports.h"

PluginLibrary::~PluginLibrary() {
    if (handle_ == nullptr) return;
    // WEP is code inside the library, so it has to run before dlclose.
    if (lifecycle_ == Lifecycle::kHostCalls) {
        if (auto wep = Symbol<WepProc>("WEP")) wep(0);
    }
    dlclose(handle_);
}

base::Result<void> PluginLibrary::Find(const std::string& windowsName,
                                       const std::vector<std::filesystem::path>& namedDirectories) {
    const std::optional<std::filesystem::path> path =
        win::FindPlugin(windowsName, namedDirectories);
    if (path) return Open(*path, windowsName);
    // The sysop learns where it was looked for, and how to name another place.
    std::string places;
    for (const std::filesystem::path& dir : win::PluginDirectories(namedDirectories)) {
        places += (places.empty() ? "" : ", ") + dir.string();
    }
    return base::MakeError("cannot find " + windowsName + " in " + places + " (" +
                           win::kPluginPathVariable + " names further directories)");
}

base::Result<void> PluginLibrary::Open(const std::filesystem::path& path, const std::string& name) {
    // RTLD_NOW makes an unresolved function fail here and not in the middle of a run. RTLD_LOCAL
    // keeps the library's names out of the lookups of libraries loaded later.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) return base::MakeError("cannot load " + name + ": " + dlerror());
    if (lifecycle_ == Lifecycle::kHostCalls) {
        if (auto libMain = Symbol<LibMainProc>("LIBMAIN")) libMain(handle_, 0, 0, "");
    }
    return {};
}

void* PluginLibrary::Address(const char* name) const {
    // A null handle is not passed on, since dlsym can take it as a search of the whole program.
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}
