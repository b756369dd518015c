/*
 * Formats the two kinds of user-gamma write command, the channel number picking the letter or
 * block code; a channel outside 0 to 2 gives an empty string.
 */
#include "Stellwarden/calibration/engine/UserGammaCommands.h"

#include <cstdio>

namespace {

constexpr char kChannelLetters[] = {'R', 'G', 'B'};
constexpr const char* kBlockCodes[] = {"UGRW", "UGGW", "UGBW"};

bool ValidChannel(int channel) {
    return channel >= 0 && channel < 3;
}

} // namespace

std::string FormatUserGammaBlock(int channel, int block, std::span<const short> entries) {
    if (!ValidChannel(channel) || block < 1 || block > kUserGammaBlocks ||
        entries.size() < static_cast<std::size_t>(kUserGammaBlocks * kUserGammaBlockValues))
        return {};
    UserGammaBlock values{};
    // Blocks count from 1 and table entries from 0, so block 2 starts at entry 32.
    const std::size_t first = static_cast<std::size_t>((block - 1) * kUserGammaBlockValues);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = entries[first + i];
    return UserGammaBlockText(kBlockCodes[channel], block, values);
}

std::string FormatUserGammaPoint(int channel, int index, int value, int nextIndex) {
    if (!ValidChannel(channel))
        return {};
    // The widths in the format are minimums; three ints of 11 characters still fit.
    char text[40];
    std::snprintf(text, sizeof text, "UGF%c%03d%04d%03d", kChannelLetters[channel], index, value, nextIndex);
    return text;
}
