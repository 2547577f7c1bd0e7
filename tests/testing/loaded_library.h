// A library of <build>/bin loaded into the test program, as the host loads it
// (host/kivhost/plugin_library.h), without the host's LIBMAIN and WEP calls,
// which the tests make themselves where they test them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/kivhost/plugin_library.h"

namespace kivtest {

class LoadedLibrary {
  public:
    explicit LoadedLibrary(const std::string& fileName) {
        const base::Result<void> opened =
            library_.Open(std::string(KIV_BIN_DIR) + "/" + fileName, fileName);
        if (!opened) ADD_FAILURE() << opened.error().message;
    }

    // The entry point by name; a test failure when it is missing.
    template <typename Proc>
    Proc Get(const char* name) const {
        const Proc proc = library_.Symbol<Proc>(name);
        if (proc == nullptr) ADD_FAILURE() << "no entry point " << name;
        return proc;
    }

    bool Has(const char* name) const { return library_.Symbol<void (*)()>(name) != nullptr; }

  private:
    PluginLibrary library_{PluginLibrary::Lifecycle::kNone};
};

}  // namespace kivtest
