// The 255-entry palette of 8-bit displays: 32 levels each of red, green, blue and grey.
#pragma once

#include <QRgb>
#include <array>

namespace plinthor {

using RampPalette = std::array<QRgb, 255>;

// Entries 0-31 red, 32-63 green, 64-95 blue, 96-127 grey, each at levels trunc(255 * j / 32); 128-254 black.
const RampPalette& CreateRampPalette();

// The palette entry nearest to colour (least squared distance; the lowest entry on a tie).
QRgb NearestPaletteColour(QRgb colour);

} // namespace plinthor
