// A plug-in library (or the screen support library) loaded the way the host
// loads one: kivhost and the previewer run plug-ins with it, the benchmarks
// host them in their own process with it, and the tests load them with it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

class PluginLibrary {
  public:
    // Whether the library's LIBMAIN is called after loading and its WEP before
    // unloading, as the host calls them. Tests that call them themselves load
    // without.
    enum class Lifecycle { kHostCalls, kNone };

    explicit PluginLibrary(Lifecycle lifecycle = Lifecycle::kHostCalls) : lifecycle_(lifecycle) {}
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Finds the library by its Windows name ("KIVPRO.DLL" finds kivpro.so)
    // where a host looks for plug-ins (win::FindPlugin: the program's own and
    // the installed plug-in directory, then the directories the sysop named,
    // `namedDirectories` first; never the board) and loads it.
    base::Result<void> Find(const std::string& windowsName,
                            const std::vector<std::filesystem::path>& namedDirectories = {});
    // Loads the library at `path`; `name` is how messages call it.
    base::Result<void> Open(const std::filesystem::path& path, const std::string& name);

    bool IsOpen() const { return handle_ != nullptr; }

    // The entry point by name, cast to its type (plugin/plug_exports.h), or null.
    template <typename Proc>
    Proc Symbol(const char* name) const {
        return reinterpret_cast<Proc>(Address(name));
    }

  private:
    void* Address(const char* name) const;

    Lifecycle lifecycle_;
    void* handle_ = nullptr;
};
