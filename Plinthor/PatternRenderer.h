// The whole adjustment pattern of one screen, as a picture.
#pragma once

#include "Plinthor/PatternLayout.h"

#include <QImage>

namespace plinthor {

// The pattern of a width x height screen of the given bits per pixel: a function of these three alone. At 8 bits
// or less the ramps have 32 levels and the grey steps, band fill and ramps take the nearest ramp palette colour.
QImage RenderPattern(int width, int height, int depth);

// The same for a layout already computed.
QImage RenderPattern(const PatternLayout& layout);

} // namespace plinthor
