// The monitor commands with which the engine writes its working user-gamma tables: a block of 32 entries of one
// channel, and one adjustment point. Channel 0 red, 1 green, 2 blue.
#pragma once

#include "Stellwarden/dispatch/UserGammaBlocks.h"

#include <span>
#include <string>

// The block write of block (1-16) of a working table of 512 entries. Empty for a channel, block or table outside
// its range.
std::string FormatUserGammaBlock(int channel, int block, std::span<const short> entries);
// "UGFR%03d%04d%03d" (UGFG, UGFB): the point's table index, its value and the index of the next point.
std::string FormatUserGammaPoint(int channel, int index, int value, int nextIndex);
