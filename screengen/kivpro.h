// KivPro: the instance of the screen-generation plug-in, one per host handle.
//
// The instance owns everything of one run: the name tables, the drawing
// settings, the page counters and the captured bar shape. The constructor
// sets only the host handle; Process sets every other start value at the
// start of each run, so no run sees what an earlier one left.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "common/datetime.h"
#include "plugin/plugin.h"
#include "screenfile/layout.h"

inline constexpr int kMaxFileGraphLabels = 256;
// The template name in the parameter text holds at most 129 characters.
inline constexpr int kTemplateNameSize = 130;

// The parameter text "%s UL=%d TC=%d", as read; the pages are not yet raised.
struct PageParameters {
    char templateName[kTemplateNameSize];
    int16_t userListPage;
    int16_t todayCallersPage;
};

// Three words separated by white space: the template name, then two words
// whose number starts at their fourth character (the first three are skipped
// whatever they are). A missing word counts as 0.
PageParameters ParseParameterText(const char* text);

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

    // Every field below but savedShape gets its start value here.
    void SetStartValues(const PageParameters& parameters);

    // Name tables, 49 characters each; TEXT.* tokens replace entries.
    char monthShort[12][kNameSize];
    char monthLong[12][kNameSize];
    char hourLabel[24][kNameSize];
    char weekdayName[7][kNameSize];  // Sunday first

    // Labels read by the file graph, held until the graph is written.
    std::array<std::string, kMaxFileGraphLabels> fileGraphLabels;
    int16_t fileGraphLabelCount = 0;

    // The shape record captured after DEFINEBAR (all 260 bytes), or null.
    std::unique_ptr<screenfile::RecordBuffer> savedShape;
    int16_t captureShape = 0;

    // Graph switches.
    int16_t axisOn = 1;
    int16_t hGridOn = 0;
    int16_t vGridOn = 0;
    int16_t shapeDefined = 0;
    int16_t dataOn = 1;
    int16_t axisGridOn = 1;

    // Page counters.
    int16_t userListPage = 1;
    int16_t todayCallersPage = 0;  // 0: the last page
    int16_t topCallersPage = 0;
    int16_t topDownloadPage = 0;
    int16_t topUploadPage = 0;
    int16_t topFilesPage = 0;
    int16_t topUploadFilesPage = 0;

    // Drawing settings.
    uint8_t shadowLineWidth = 1;
    uint8_t shadowLineColour = 0;
    uint8_t shadowDepth = 0;
    uint8_t shadowFgColour = 0;
    uint8_t shadowBgColour = 0;
    uint8_t shadowFillPattern = 0;
    uint8_t lineColour = 15;
    uint8_t lineWidth = 1;
    uint8_t bgColour = 0;
    uint8_t fgColour = 1;
    uint8_t fillPattern = 0;
    uint8_t barWidth = 80;
    uint8_t axisColour = 15;
    uint8_t axisWidth = 1;
    uint8_t gridColour = 15;
    uint8_t gridWidth = 1;

  private:
    // Status text, log line and message box, in this order.
    void ReportFailure(const char* logText, const char* message, const char* caption);
};
