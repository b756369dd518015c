// The two logo pictures of the pattern: the red word "LCD" above a red rule and the red word "monitor" on a
// light grey ground, drawn with a small block letter set of our own so that they look the same everywhere.
#pragma once

#include <QImage>

namespace plinthor {

inline constexpr QRgb kLogoGround = 0xFFC0C0C0; // (192,192,192)
inline constexpr QRgb kLogoInk = 0xFFFF0000;    // (255,0,0)

// The centre logo, 134 x 67 pixels.
QImage LargeLogo();

// The corner logo, 66 x 36 pixels.
QImage SmallLogo();

} // namespace plinthor
