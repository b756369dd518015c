/*
 * Builds the ramp palette on first use and matches colours to it by comparing every entry.
 */
#include "Plinthor/RampPalette.h"

namespace plinthor {
namespace {

constexpr int kRampLevels = 32;

RampPalette BuildRampPalette() {
    RampPalette palette{};
    palette.fill(qRgb(0, 0, 0));
    for (int j = 0; j < kRampLevels; ++j) {
        // Multiplied before dividing, so the levels climb from 0 to 247 (7905 / 32) and never
        // reach 255.
        const int v = 255 * j / kRampLevels;
        palette[j] = qRgb(v, 0, 0);
        palette[kRampLevels + j] = qRgb(0, v, 0);
        palette[2 * kRampLevels + j] = qRgb(0, 0, v);
        palette[3 * kRampLevels + j] = qRgb(v, v, v);
    }
    return palette;
}

int SquaredDistance(QRgb a, QRgb b) {
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

} // namespace

const RampPalette& CreateRampPalette() {
    static const RampPalette palette = BuildRampPalette();
    return palette;
}

// Alpha plays no part in the match. Grey 250 becomes entry 127, grey 247, at distance 3 * 9 = 27;
// an exact match has distance 0.
QRgb NearestPaletteColour(QRgb colour) {
    const RampPalette& palette = CreateRampPalette();
    QRgb best = palette[0];
    int bestDistance = SquaredDistance(colour, best);
    for (QRgb entry : palette) {
        const int distance = SquaredDistance(colour, entry);
        if (distance < bestDistance) {
            best = entry;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace plinthor
