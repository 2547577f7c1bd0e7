// KivPro: the instance of the screen-generation plug-in, one per host handle.
//
// The instance owns its run (screen_run.h): the name tables, the drawing
// settings, the page counters and the captured bar shape. Process starts a
// fresh run every time, so no run sees what an earlier one left.
#pragma once

#include <cstdint>

#include "plugin/plugin.h"
#include "screengen/screen_run.h"

class KivPro : public Plugin {
  public:
    // The product and version in the status texts and titles: "Kiv Pro 1.0".
    static constexpr const char* kProductName = "Kiv Pro";
    static constexpr int kVersionMajor = 1;
    static constexpr int kVersionMinor = 0;

    explicit KivPro(uint32_t hostHandle);
    ~KivPro() override;

    int16_t Type() override;
    int16_t Process() override;
    int16_t Dialog(uint16_t w) override;

    // The last run, as its tokens left it.
    ScreenRun run;

  private:
    // Status text, log line and message box, in this order.
    void ReportFailure(const char* logText, const char* message, const char* caption);
};
