// Finding a module (program or library) by its Windows name.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace win {

// "KIVPROST.DLL" finds kivprost.so, "kvconfig.exe" finds kvconfig. A name
// with a directory is translated as path.h says; a bare name is matched
// without regard to case, ".dll" also as ".so" and ".exe" also without
// suffix, in the current directory, the Windows directory, the running
// program's directory and each directory of PATH, in this order.
std::optional<std::filesystem::path> FindModule(std::string_view windowsName);

// The directory of the running program.
std::filesystem::path ProgramDirectory();

// Where an installed program finds the plug-ins and libalchemw: lib/kiv
// beside the program's own bin/ (/usr/bin/kivhost: /usr/lib/kiv). Found from
// the running program, so an installation under any prefix or DESTDIR finds
// its own plug-ins; empty when the program's directory is unknown.
std::filesystem::path InstalledPluginDirectory();

}  // namespace win
