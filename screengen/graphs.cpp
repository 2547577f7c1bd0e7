// Graphs drawn as screen records in place of the template text record, and
// the transfer ratio figures that share the ratio computation.
//
// Not filled in yet: every graph token is recognised, its record is left out
// of the generated screen, and nothing is drawn until the graph is written
// here (with the record writers of records.h); the ratio figures append
// nothing.
#include "screengen/kivpro.h"
#include "screengen/tokens.h"

void UserRatioFigure(KivPro&, MacroId, ValueBuffer& value) { value[0] = '\0'; }

void DrawGrowthLineGraph(KivPro&, const uint8_t*, win::HFILE) {}
void DrawGrowthBarGraph(KivPro&, const uint8_t*, win::HFILE) {}
void DrawCumulativeGrowthGraph(KivPro&, const uint8_t*, win::HFILE, int16_t) {}
void DrawUsageGraph(KivPro&, const uint8_t*, win::HFILE, UsageGraph, int16_t) {}
void DrawFileGraph(KivPro&, const uint8_t*, win::HFILE, int16_t, const char*) {}
void DrawUserRatioGraph(KivPro&, const uint8_t*, win::HFILE, int16_t) {}
