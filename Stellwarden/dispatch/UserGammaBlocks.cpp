/*
 * Cuts one colour's 512-entry table into 16 blocks and turns each into a write text that ends in
 * the checksum of that same block.
 */
#include "Stellwarden/dispatch/UserGammaBlocks.h"

#include <cstdio>
#include <numeric>

int UserGammaBlockChecksum(int block, const UserGammaBlock& values) {
    // The block number is the sum's starting value, so equal values in another block give another
    // checksum. Block 2 with 32 values of 1023: 2 + 32736 = 32738, modulo 256 = 226, sent as "E2".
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

std::vector<std::string> UserGammaColourWrites(int colour, const std::function<int(int)>& valueAt) {
    static constexpr const char* kBlockCodes[3] = {"UGRW", "UGGW", "UGBW"};
    // A colour outside 0-2 uses the red code.
    const char* code = kBlockCodes[colour < 0 || colour > 2 ? 0 : colour];
    std::vector<std::string> texts;
    for (int block = 1; block <= kUserGammaBlocks; ++block) {
        UserGammaBlock values{};
        for (int i = 0; i < kUserGammaBlockValues; ++i)
            values[static_cast<std::size_t>(i)] = valueAt(kUserGammaBlockValues * (block - 1) + i);
        texts.push_back(UserGammaBlockText(code, block, values));
    }
    return texts;
}
