// Finding a module (program or library) by its Windows name.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace win {

// "KIVPROST.DLL" finds kivprost.so, "kvconfig.exe" finds kvconfig. A name
// with a directory is translated as path.h says; a bare name is matched
// without regard to case, ".dll" also as ".so" and ".exe" also without
// suffix, in the current directory, the Windows directory, the running
// program's directory, the installed plug-in directory and each directory of
// PATH, in this order.
std::optional<std::filesystem::path> FindModule(std::string_view windowsName);

// The directory of the running program.
std::filesystem::path ProgramDirectory();

// The directory of the installed plug-ins and display libraries: lib/kiv
// beside the running program's directory (PREFIX/bin/kivhost finds them in
// PREFIX/lib/kiv).
std::filesystem::path InstalledPluginDirectory();

// The environment variable in which the sysop names further directories of
// plug-ins, separated by ':'.
inline constexpr const char kPluginPathVariable[] = "KIV_PLUGIN_PATH";

// Where a host looks for the plug-ins and display libraries it loads, in
// order: the running program's own directory, the installed plug-in
// directory, then only the directories the sysop named: `named` (a program's
// option), then those of KIV_PLUGIN_PATH (empty entries skipped; relative
// ones count from the current directory). Unlike FindModule, never the
// current (board) directory, the Windows directory or PATH unless named
// there: a library dropped into the board would run inside the host.
std::vector<std::filesystem::path> PluginDirectories(
    const std::vector<std::filesystem::path>& named = {});

// A plug-in by its bare Windows name ("KIVPRO.DLL" finds kivpro.so, names
// matched as FindModule matches them) in PluginDirectories(named). A name
// with a directory finds nothing: the library's place is the host's to say.
std::optional<std::filesystem::path> FindPlugin(
    std::string_view windowsName, const std::vector<std::filesystem::path>& named = {});

}  // namespace win
