// The readable text form of host screen files (see main.cpp for the format).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kivscr {

// The text form of any byte sequence; BuildScreen(DumpScreen(x)) == x.
std::string DumpScreen(std::string_view screen);

struct BuildResult {
    bool ok = false;
    std::string screen;  // the file's bytes when ok
    // The line of each item after the leading byte (records, empty length
    // bytes, a truncated record), in file order, when ok.
    std::vector<int> itemLines;
    int line = 0;  // the offending line when not ok
    std::string error;
};

BuildResult BuildScreen(std::string_view text);

}  // namespace kivscr
