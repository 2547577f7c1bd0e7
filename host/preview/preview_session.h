// One previewing session: runs the screen plug-in as the host would and
// keeps what the host was asked to do, for the preview window to show. No
// widgets here, so tests reach it without a window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/kivhost/plugin_runner.h"

struct PreviewMessage {
    std::string caption;  // Latin-1
    std::string text;
    uint16_t style = 0;
};

// One run of the plug-in and the screen it showed.
struct PreviewPage {
    std::string parameters;
    PluginOutcome outcome;
    std::string callerError;              // the caller file could not be read: nothing ran
    std::string screen;                   // the bytes of the shown screen; empty when none
    std::string status;                   // the last status text (the support library's title)
    std::vector<std::string> transcript;  // kivhost's lines, "kind: text" in UTF-8
    std::vector<PreviewMessage> messages;
};

class PreviewSession {
  public:
    // The windows name of the plug-in that the sample's paging buttons call.
    static constexpr const char* kScreenPlugin = "KIVPRO.DLL";

    // The plug-ins are looked for as kivhost looks, `pluginDirectories` after
    // the program's own and the installed ones.
    explicit PreviewSession(std::optional<std::string> callerPath,
                            std::optional<CallerInDatabase> callerInDatabase = std::nullopt,
                            std::vector<std::filesystem::path> pluginDirectories = {});

    // Reads the caller file anew (so edits show on a reload), then runs the
    // screen plug-in with `parameters`.
    PreviewPage Run(const std::string& parameters);

  private:
    std::optional<std::string> callerPath_;
    std::optional<CallerInDatabase> callerInDatabase_;
    std::vector<std::filesystem::path> pluginDirectories_;
};

// True for a button that the preview can run: action 3 calling the screen
// plug-in (its name compared without regard to case).
bool CallsScreenPlugin(uint8_t action, const std::string& library);
