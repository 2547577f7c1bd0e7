// kivhost's commands "screen" and "text": the board entered, the caller file
// read, the plug-in run and its transcript written. kivhost's main runs them
// for its command line; tests run them in their own process.
#pragma once

#include <optional>
#include <string>

#include "host/kivhost/plugin_runner.h"

// Where kivhost writes: the transcript (stdout) and its errors (stderr).
class HostOutput {
  public:
    virtual ~HostOutput() = default;
    // One transcript line, "<kind>: <text>".
    virtual void Line(const char* kind, const std::string& text) = 0;
    // A message for the user, its line feed included.
    virtual void Error(const std::string& text) = 0;
};

// The exit statuses: PLUGPROCESS returned non-zero, it returned 0, and a
// usage or loading error.
inline constexpr int kHostExitDone = 0;
inline constexpr int kHostExitFailed = 1;
inline constexpr int kHostExitUsage = 2;

struct HostCommand {
    std::string command;  // "screen", "text" or "preview"
    HostOptions host;
};

// `kivhost COMMAND "PARAMS" [--board DIR] [--caller FILE] ...`; nothing when
// the words do not fit it.
std::optional<HostCommand> ParseHostCommand(int argc, char** argv);

// The usage text; returns kHostExitUsage.
int HostUsage(HostOutput& output);
// "kivhost: <message>"; returns kHostExitUsage.
int HostError(HostOutput& output, const std::string& message);

// Runs "screen" (KIVPRO.DLL) or "text" (KIVPROTP.DLL) and returns the exit
// status. The board directory becomes the working directory.
int RunHostCommand(const HostCommand& command, HostOutput& output);
