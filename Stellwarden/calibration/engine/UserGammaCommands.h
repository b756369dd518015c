// The monitor commands that write the user-gamma table: a block of 32 entries of one channel with its checksum,
// and one adjustment point. Channel 0 red, 1 green, 2 blue.
#pragma once

#include <span>
#include <string>

inline constexpr int kUserGammaBlockEntries = 32;
inline constexpr int kUserGammaBlocks = 16;

// "UGRW%02d" (UGGW, UGBW) with block (1-16), the 32 entries of entries from 32 x (block - 1) as "%04d", and "%02X"
// of the low 8 bits of block + their sum. Empty for a channel, block or table outside its range.
std::string FormatUserGammaBlock(int channel, int block, std::span<const short> entries);
// "UGFR%03d%04d%03d" (UGFG, UGFB): the point's table index, its value and the index of the next point.
std::string FormatUserGammaPoint(int channel, int index, int value, int nextIndex);
