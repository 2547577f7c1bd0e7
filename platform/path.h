// Windows-style names on the host's file system.
#pragma once

#include <filesystem>
#include <string_view>

namespace win {

// Translates a Windows-style name into a host path. '\' and '/' both separate;
// a drive prefix "X:" maps to $KIV_DRIVE_X, else to $KIV_WINDIR/drive_x. Each
// component that exists on disk is matched exactly first, then without regard
// to case ("KIVPROIO.KVB" finds kivproio.kvb); components that do not exist
// are kept as written; of several case-insensitive matches the first in byte
// order is taken. ".." never climbs above a drive's directory. Relative names
// are taken from `base` (default: the current directory).
std::filesystem::path TranslatePath(std::string_view windowsName);
std::filesystem::path TranslatePath(std::string_view windowsName, const std::filesystem::path& base);

// True when the name has a separator, a drive, "..", or is absolute: such a
// name reaches outside the directory it is opened in.
bool LeavesDirectory(std::string_view windowsName);

}  // namespace win
