// Program start in the manner of WinExec, never through a shell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace win {

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;

// Splits a command line at blanks; double quotes group, and are removed.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Starts the program named by the first word of the command line (translated
// as a path, a bare name found by FindModule) with the other words as its
// arguments, with posix_spawn. Returns 32 or more on success; below 32 on
// failure (2: file not found, 5: access denied, 8: out of resources, 11: not
// a program). `show` has no effect: there is no window to size. The started
// program runs on its own; it is reaped at a later WinExec once it has ended.
uint32_t WinExec(const char* commandLine, int show);

}  // namespace win
