// The Windows directory: where kiv.ini and win.ini live.
#pragma once

#include <filesystem>

namespace win {

// $KIV_WINDIR, else ~/.config/kiv. Created with mode 0700 when it is missing.
std::filesystem::path WindowsDirectory();

}  // namespace win
