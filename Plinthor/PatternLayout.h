// The numbers of the adjustment pattern: cell grid of the screen and the places of its figures.
#pragma once

#include <vector>

namespace plinthor {

// Grid of one screen. Recomputed from the screen's size and depth at every paint.
struct PatternLayout {
    int width = 0;          // W, pixels
    int height = 0;         // H, pixels
    bool landscape = true;  // W >= H
    int depth = 32;         // bits per pixel of the display
    int cols = 0;           // cells across
    int rows = 0;           // cells down
    int cellWidth = 0;      // cw = W / cols
    int cellHeight = 0;     // ch = H / rows
    int shortSideCells = 0; // n: rows in landscape, cols in portrait
    int bandCell = 0;       // k: the cell line at which the line band begins

    bool operator==(const PatternLayout&) const = default;
};

// The grid of a W x H screen of the given depth.
PatternLayout ComputePatternLayout(int width, int height, int depth);

// The landscape screen on which the turned figures of a portrait screen are placed: width and height, cell counts
// and cell sizes exchanged, the band cell kept. A landscape layout is returned unchanged.
PatternLayout FigureLayout(const PatternLayout& screen);

// A run of pixels begin <= x < end.
struct PixelSpan {
    int begin = 0;
    int end = 0;
    bool operator==(const PixelSpan&) const = default;
};

// Horizontal span of grey step bar or colour bar j (0..7) on a landscape figure layout.
PixelSpan BarSpan(const PatternLayout& figures, int bar);

// Cell row of the falling grey steps (2, or 1 on fewer than 14 rows).
int UpperGreyRow(const PatternLayout& figures);

// Cell row at which the ramps begin (3, or 2 on fewer than 14 rows).
int RampTopRow(const PatternLayout& figures);

// Number of ramp levels: 32 at 8 bits per pixel or less, otherwise 256.
int RampLevels(int depth);

struct RampStep {
    PixelSpan span;
    int level = 0;
    bool operator==(const RampStep&) const = default;
};

// The ramp steps from left to right; later steps paint over the earlier ones where they overlap.
std::vector<RampStep> RampSteps(const PatternLayout& figures);

// Full width A and height B of the logo ellipses around the corner circles' centres.
struct EllipseSize {
    int width = 0;
    int height = 0;
    bool operator==(const EllipseSize&) const = default;
};
EllipseSize LogoEllipseSize(const PatternLayout& screen);

} // namespace plinthor
