/*
 * Builds the text of one user-gamma block write: code and block number, each value in at least
 * four digits, then a checksum in two hex digits.
 */
#include "Stellwarden/calibration/engine/UserGammaBlocks.h"

#include <cstdio>
#include <numeric>

int UserGammaBlockChecksum(int block, const UserGammaBlock& values) {
    // The sum starts at the block number, so the same values give different checksums in blocks 1
    // and 2.
    return std::accumulate(values.begin(), values.end(), block) % 256;
}

std::string UserGammaBlockText(const char* code, int block, const UserGammaBlock& values) {
    char part[16];
    std::snprintf(part, sizeof part, "%.4s%02d", code, block);
    std::string text = part;
    for (int value : values) {
        std::snprintf(part, sizeof part, "%04d", value);
        text += part;
    }
    std::snprintf(part, sizeof part, "%02X", UserGammaBlockChecksum(block, values) & 0xFF);
    return text + part;
}
