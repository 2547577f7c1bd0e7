// The caller's transfer ratio: the percentages and ratios of the USER. ratio
// macros, from the bytes or files the host says the caller moved.
#pragma once

#include <cstddef>
#include <cstdint>

enum class RatioShare { Upload, Download };

// USER.ULBYTEPERCENT and USER.DLBYTEPERCENT (and the file forms):
// trunc(up / (up + down) * 100), or trunc(100 - that quotient) for the download
// share, held in single precision before truncation. Nothing moved counts as
// 100 up and 100 down. The two shares are truncated apart: one third up
// gives 33 and 66.
int RatioPercent(int64_t up, int64_t down, RatioShare share);

// USER.BYTERATIO: "n/a" when either count is 0, else "%d:1" with down / up
// held in 16 bits (1 when the quotient is 0). 10 up and 35 down give "3:1".
void FormatByteRatio(char* text, std::size_t size, int32_t up, int32_t down);

// USER.FILERATIO: the same with the 16-bit unsigned file counts.
void FormatFileRatio(char* text, std::size_t size, uint16_t up, uint16_t down);
