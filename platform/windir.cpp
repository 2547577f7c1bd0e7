#include "platform/windir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace win {

namespace {

std::filesystem::path HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/tmp";
}

}  // namespace

std::filesystem::path WindowsDirectory() {
    std::filesystem::path dir;
    if (const char* env = std::getenv("KIV_WINDIR"); env != nullptr && *env != '\0') {
        dir = env;
    } else {
        dir = HomeDirectory() / ".config" / "kiv";
    }
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) {
        // Parents get the usual mode; the directory itself holds kiv.ini with the
        // Grail password, so only the operator's account may enter it.
        if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
        ::mkdir(dir.c_str(), 0700);
    }
    return dir;
}

}  // namespace win
