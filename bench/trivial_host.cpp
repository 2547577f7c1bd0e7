// The floor of kivhost's start-up: a program that does nothing but load what
// kivhost loads (alchemw, SQLite, libpq and the C++ library, then the screen
// plug-in beside it) and end. One call into each library keeps the linker
// from leaving it out.
#include <dlfcn.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/alchemw/alchemw_host.h"

int main() {
    AlHostCaller caller;
    AlHostDefaultCaller(&caller);
    if (sqlite3_libversion_number() <= 0 || PQlibVersion() <= 0) return 1;
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = '\0';
    const std::string plugin = (std::filesystem::path(self).parent_path() / "kivpro.so").string();
    void* library = ::dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 1;
    }
    ::dlclose(library);
    return caller.fileNumber == 1 ? 0 : 1;
}
