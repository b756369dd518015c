#include "Plinthor/PatternLayout.h"

#include <algorithm>
#include <array>
#include <utility>

namespace plinthor {
namespace {

struct FixedGrid {
    int width;
    int height;
    int cols;
    int rows;
};

// Screens whose reduced grid would look wrong get their cell counts from this table.
constexpr std::array<FixedGrid, 6> kFixedGrids{{
    {1360, 768, 28, 16},
    {768, 1360, 16, 28},
    {848, 480, 20, 12},
    {480, 848, 12, 20},
    {1280, 720, 28, 16},
    {720, 1280, 16, 28},
}};

constexpr int kCellCountLimit = 30;
constexpr int kLongSideCells = 32;
constexpr int kShortSideCells = 18;

// Logo bitmaps: the small one sits in the corner ellipses, the large one's width scales them.
constexpr int kSmallLogoWidth = 66;
constexpr int kLargeLogoWidth = 134;

} // namespace

PatternLayout ComputePatternLayout(int width, int height, int depth) {
    PatternLayout layout;
    layout.width = std::max(width, 1);
    layout.height = std::max(height, 1);
    layout.landscape = layout.width >= layout.height;
    layout.depth = depth;

    int a = layout.width;
    int b = layout.height;
    for (int i = 2; i <= 16; ++i) {
        while (a % i == 0 && b % i == 0) {
            a /= i;
            b /= i;
        }
    }
    layout.cols = 4 * a;
    layout.rows = 4 * b;
    if (layout.rows > kCellCountLimit)
        layout.rows = layout.landscape ? kShortSideCells : kLongSideCells;
    if (layout.cols > kCellCountLimit)
        layout.cols = layout.landscape ? kLongSideCells : kShortSideCells;
    for (const FixedGrid& fixed : kFixedGrids) {
        if (fixed.width == layout.width && fixed.height == layout.height) {
            layout.cols = fixed.cols;
            layout.rows = fixed.rows;
        }
    }

    // A screen only a few pixels across would give empty cells; every figure steps by whole cells.
    layout.cellWidth = std::max(layout.width / layout.cols, 1);
    layout.cellHeight = std::max(layout.height / layout.rows, 1);
    layout.shortSideCells = layout.landscape ? layout.rows : layout.cols;
    layout.bandCell = static_cast<int>(0.6 * layout.shortSideCells + 0.5);
    return layout;
}

PatternLayout FigureLayout(const PatternLayout& screen) {
    if (screen.landscape)
        return screen;
    PatternLayout turned = screen;
    std::swap(turned.width, turned.height);
    std::swap(turned.cols, turned.rows);
    std::swap(turned.cellWidth, turned.cellHeight);
    turned.landscape = true;
    turned.shortSideCells = turned.rows;
    return turned;
}

PixelSpan BarSpan(const PatternLayout& figures, int bar) {
    const double firstCell = figures.cols / 2.0 - 3.0;
    return {static_cast<int>(figures.cellWidth * (firstCell + 0.75 * bar)),
            static_cast<int>(figures.cellWidth * (firstCell + 0.75 * (bar + 1)))};
}

int UpperGreyRow(const PatternLayout& figures) {
    return figures.rows >= 14 ? 2 : 1;
}

int RampTopRow(const PatternLayout& figures) {
    return figures.rows >= 14 ? 3 : 2;
}

int RampLevels(int depth) {
    return depth <= 8 ? 32 : 256;
}

std::vector<RampStep> RampSteps(const PatternLayout& figures) {
    const int levels = RampLevels(figures.depth);
    const int begin = 4 * figures.cellWidth;
    const int end = (figures.cols - 4) * figures.cellWidth;
    const double width = static_cast<double>((figures.cols - 8) * figures.cellWidth) / levels;
    // A ramp narrower than its number of levels would have a pitch of 0 and never reach its end, and steps of
    // less than a pixel would show nothing: such a ramp shows one pixel a step.
    const int pitch = std::max(static_cast<int>(width), 1);

    std::vector<RampStep> steps;
    for (int i = 0;; ++i) {
        const int x = begin + i * pitch;
        if (x >= end)
            break;
        const int stepEnd = std::max(static_cast<int>(std::min(x + width, static_cast<double>(end))), x + 1);
        const int level = std::min(255, static_cast<int>(255.0 * i / levels));
        steps.push_back({{x, stepEnd}, level});
    }
    return steps;
}

EllipseSize LogoEllipseSize(const PatternLayout& screen) {
    auto extent = [](int cell) { return static_cast<int>(kSmallLogoWidth + 0.8 * (3 * cell - kLargeLogoWidth)); };
    EllipseSize size{extent(screen.cellWidth), extent(screen.cellHeight)};
    double scale = 1.0;
    if ((screen.width == 640 || screen.width == 848) && screen.height == 480)
        scale = 1.5;
    else if (screen.width == 1280 && screen.height == 720)
        scale = 1.3;
    size.width = static_cast<int>(size.width * scale);
    size.height = static_cast<int>(size.height * scale);
    return size;
}

} // namespace plinthor
