#include "Stellwarden/calibration/engine/UserGammaCommands.h"

#include <cstdio>

namespace {

constexpr char kChannelLetters[] = {'R', 'G', 'B'};

bool ValidChannel(int channel) {
    return channel >= 0 && channel < 3;
}

} // namespace

std::string FormatUserGammaBlock(int channel, int block, std::span<const short> entries) {
    if (!ValidChannel(channel) || block < 1 || block > kUserGammaBlocks ||
        entries.size() < static_cast<std::size_t>(kUserGammaBlocks * kUserGammaBlockEntries))
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "UG%cW%02d", kChannelLetters[channel], block);
    std::string command = text;
    int sum = block;
    const std::size_t first = static_cast<std::size_t>((block - 1) * kUserGammaBlockEntries);
    for (std::size_t i = first; i < first + kUserGammaBlockEntries; ++i) {
        std::snprintf(text, sizeof text, "%04d", entries[i]);
        command += text;
        sum += entries[i];
    }
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(sum) & 0xFFu);
    return command + text;
}

std::string FormatUserGammaPoint(int channel, int index, int value, int nextIndex) {
    if (!ValidChannel(channel))
        return {};
    char text[40];
    std::snprintf(text, sizeof text, "UGF%c%03d%04d%03d", kChannelLetters[channel], index, value, nextIndex);
    return text;
}
