// User-gamma tables: identity, block texts with their checksum, point writes; white-balance point defaults.
#pragma once

#include "tools/monitor-sim/sim_types.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using GammaChannel = std::array<int, 512>;

GammaChannel IdentityGamma();

// The 128-digit text of block b (1-16): 32 entries as "%04d".
std::string GammaBlockText(const GammaChannel& table, int block);

// Checksum of a block write: (b + sum of its 32 values) mod 256.
int GammaBlockChecksum(int block, const int* values);

struct GammaBlock {
    int block = 0;
    std::array<int, 32> values{};
};

// Parses "%02d" + 128 digits + "%02X" (136-character write without its code). nullopt when malformed,
// a value exceeds 1023, the block is outside 1-16 or (with verify) the checksum differs.
std::optional<GammaBlock> ParseGammaBlock(std::string_view param, bool verifyChecksum);

// Point write "%03d%04d%03d": T[p] := v, entries between p and next interpolated towards T[next],
// entries 1 .. p-1 on the line from (0, T[0]) to (p, v). False when malformed or out of range.
bool ApplyGammaPoint(GammaChannel& table, std::string_view param);

std::vector<WbPoint> DefaultWbPoints(int count);

} // namespace sim
