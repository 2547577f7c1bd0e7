#include "host/kivhost/plugin_library.h"

#include <dlfcn.h>

#include <optional>

#include "platform/module.h"
#include "plugin/plug_exports.h"

PluginLibrary::~PluginLibrary() {
    if (handle_ == nullptr) return;
    if (lifecycle_ == Lifecycle::kHostCalls) {
        if (auto wep = Symbol<WepProc>("WEP")) wep(0);
    }
    dlclose(handle_);
}

base::Result<void> PluginLibrary::Find(const std::string& windowsName) {
    const std::optional<std::filesystem::path> path = win::FindModule(windowsName);
    if (!path) return base::MakeError("cannot find " + windowsName);
    return Open(*path, windowsName);
}

base::Result<void> PluginLibrary::Open(const std::filesystem::path& path, const std::string& name) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) return base::MakeError("cannot load " + name + ": " + dlerror());
    if (lifecycle_ == Lifecycle::kHostCalls) {
        if (auto libMain = Symbol<LibMainProc>("LIBMAIN")) libMain(handle_, 0, 0, "");
    }
    return {};
}

void* PluginLibrary::Address(const char* name) const {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}
