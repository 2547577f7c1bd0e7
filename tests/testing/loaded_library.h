// A library of <build>/bin loaded into the test program, as a host loads it.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace kivtest {

class LoadedLibrary {
  public:
    explicit LoadedLibrary(const std::string& fileName) {
        const std::string path = std::string(KIV_BIN_DIR) + "/" + fileName;
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) ADD_FAILURE() << dlerror();
    }
    ~LoadedLibrary() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // The entry point by name; a test failure when it is missing.
    template <typename Proc>
    Proc Get(const char* name) const {
        void* symbol = handle_ != nullptr ? dlsym(handle_, name) : nullptr;
        if (symbol == nullptr) ADD_FAILURE() << "no entry point " << name;
        return reinterpret_cast<Proc>(symbol);
    }

    bool Has(const char* name) const {
        return handle_ != nullptr && dlsym(handle_, name) != nullptr;
    }

  private:
    void* handle_ = nullptr;
};

}  // namespace kivtest
