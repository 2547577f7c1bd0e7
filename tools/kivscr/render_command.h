// kivscr render: the one part of kivscr that needs Qt.
#pragma once

#include <string>

namespace kivscr {

// Draws `screen` (the bytes of `file`) into the PNG `output`, N image pixels
// per screen unit, and prints what was drawn and skipped. Returns the exit status.
int RenderCommand(int argc, char** argv, const std::string& screen, const std::string& file,
                  const std::string& output, int scale);

}  // namespace kivscr
