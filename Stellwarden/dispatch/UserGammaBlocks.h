// The monitor's user-gamma table travels in 16 blocks of 32 ten-bit values per colour; block b (1-16) holds the
// table indices 32(b-1) to 32b-1. This is the text of a block write.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kUserGammaBlocks = 16;
inline constexpr int kUserGammaBlockValues = 32;
inline constexpr int kUserGammaMaxValue = 1023;

using UserGammaBlock = std::array<int, kUserGammaBlockValues>;

inline bool IsUserGammaValue(int value) {
    return value >= 0 && value <= kUserGammaMaxValue;
}

// (block + the sum of the values) modulo 256.
int UserGammaBlockChecksum(int block, const UserGammaBlock& values);

// code ("UGRW", "UGGW" or "UGBW"), the block as "%02d", each value as "%04d" and the checksum as "%02X": 136
// characters for a block 1-16 whose values are all 0-1023 (the caller checks them).
std::string UserGammaBlockText(const char* code, int block, const UserGammaBlock& values);

// The 16 block writes ("UGRW", "UGGW" or "UGBW" by colour 0 red, 1 green, 2 blue) of one colour's table, whose
// entry i (0-511) valueAt gives; the caller checks that every value is 0-1023.
std::vector<std::string> UserGammaColourWrites(int colour, const std::function<int(int)>& valueAt);
