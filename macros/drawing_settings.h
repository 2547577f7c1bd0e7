// The drawing settings of a run: what the setting tokens (LCOL=, AXIS= ...)
// change for the graphs that come after them in the template.
#pragma once

#include <cstdint>

// Every run of the screen plug-in starts from these values; a token changes
// one of them until the run ends. Numbers keep the low 8 bits of the token's
// number; switches are on when "ON" follows the '='.
struct DrawingSettings {
    // The graph switches: AXIS=, HGRID=, VGRID=, DATA=, AXISGRID=.
    bool axisOn = true;
    bool hGridOn = false;
    bool vGridOn = false;
    bool dataOn = true;
    bool axisGridOn = true;

    // Lines and fills of the data: LCOL=, LWIDTH=, FGCOL=, BGCOL=, FILLPAT=,
    // and the bar width in percent of a slot, BARWIDTH=.
    uint8_t lineColour = 15;
    uint8_t lineWidth = 1;
    uint8_t fgColour = 1;
    uint8_t bgColour = 0;
    uint8_t fillPattern = 0;
    uint8_t barWidth = 80;

    // The shadow behind lines and bars: SHDEPTH= (0: none), SHLCOL=,
    // SHLWIDTH=, SHFGCOL=, SHBGCOL=, SHFPAT=.
    uint8_t shadowDepth = 0;
    uint8_t shadowLineColour = 0;
    uint8_t shadowLineWidth = 1;
    uint8_t shadowFgColour = 0;
    uint8_t shadowBgColour = 0;
    uint8_t shadowFillPattern = 0;

    // Axes and grid: AXISCOL=, AXISWIDTH=, GRIDCOL=, GRIDWIDTH=.
    uint8_t axisColour = 15;
    uint8_t axisWidth = 1;
    uint8_t gridColour = 15;
    uint8_t gridWidth = 1;
};
