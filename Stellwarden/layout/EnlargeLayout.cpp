#include "Stellwarden/layout/EnlargeLayout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// value x numerator / denominator as a 64-bit product and a division rounded half away from zero.
int ScaleRounded(int value, int numerator, int denominator) {
    if (denominator == 0)
        return 0;
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

constexpr int kScrollThreshold = 6;        // from this many rows or columns a scroll bar appears
constexpr int kVisibleWhenScrolled = 5;    // rows or columns shown at once with a bar
constexpr int kPageScrollRowThreshold = 4; // portrait on the pages other than the video wall
constexpr int kPageVisibleRows = 3;

// Cells that the stretch of the portrait pages makes too large for the room are shrunk back, keeping their shape,
// so that the whole frame stays inside the owner's area.
void FitCellsInto(int roomWidth, int roomHeight, int columns, int rows, int* cellWidth, int* cellHeight) {
    const int width = columns * *cellWidth;
    const int height = rows * *cellHeight;
    if ((width <= roomWidth && height <= roomHeight) || width <= 0 || height <= 0)
        return;
    const double fit =
        std::max(0.0, std::min(static_cast<double>(roomWidth) / width, static_cast<double>(roomHeight) / height));
    *cellWidth = static_cast<int>(*cellWidth * fit);
    *cellHeight = static_cast<int>(*cellHeight * fit);
}

} // namespace

ENLARGE_LAYOUT LayoutEnlargeCells(const ENLARGE_RECT& area, int columns, int rows, bool portrait, int ownerKind,
                                  const ENLARGE_SCROLLBARS& bars) {
    ENLARGE_LAYOUT layout;
    if (columns < 1 || rows < 1)
        return layout;
    const bool pagePortrait = portrait && ownerKind != kEnlargeOwnerVideoWall;
    int visibleColumns = columns;
    int visibleRows = rows;
    int barWidth = 0;
    int barHeight = 0;
    double stretch = 1.0;
    int w = 0;
    int h = 0;
    if (!portrait) {
        w = area.width;
        h = ScaleRounded(area.width, 9, 16);
    } else if (!pagePortrait) {
        h = area.height;
        w = ScaleRounded(area.height, 3, 4);
    } else {
        h = area.height;
        w = ScaleRounded(area.height, 7, 8);
        stretch = columns >= 5 ? 1.6 : columns == 4 ? 1.35 : 1.0;
    }
    const int rowThreshold = pagePortrait ? kPageScrollRowThreshold : kScrollThreshold;
    if (rows >= rowThreshold) {
        barWidth = bars.verticalWidth;
        visibleRows = pagePortrait ? kPageVisibleRows : kVisibleWhenScrolled;
    }
    if (columns >= kScrollThreshold) {
        barHeight = bars.horizontalHeight;
        visibleColumns = kVisibleWhenScrolled;
    }
    if (visibleColumns < visibleRows)
        w = ScaleRounded(w, visibleColumns, visibleRows);
    else
        h = ScaleRounded(h, visibleRows, visibleColumns);

    layout.cellWidth = static_cast<int>((w / visibleColumns) * stretch);
    layout.cellHeight = static_cast<int>(stretch * (h / visibleRows));
    FitCellsInto(area.width - barWidth, area.height - barHeight, visibleColumns, visibleRows, &layout.cellWidth,
                 &layout.cellHeight);
    layout.visibleColumns = visibleColumns;
    layout.visibleRows = visibleRows;
    layout.frame.width = visibleColumns * layout.cellWidth + barWidth;
    layout.frame.height = visibleRows * layout.cellHeight + barHeight;
    layout.frame.left = area.left + (area.width - barWidth / 2 - visibleColumns * layout.cellWidth) / 2;
    layout.frame.top = area.top + (area.height - visibleRows * layout.cellHeight - barHeight) / 2;
    // The frame never leaves the area: centring with half a bar can push it past the right edge.
    layout.frame.left =
        std::clamp(layout.frame.left, area.left, std::max(area.left, area.left + area.width - layout.frame.width));
    layout.frame.top =
        std::clamp(layout.frame.top, area.top, std::max(area.top, area.top + area.height - layout.frame.height));
    layout.horizontalExtent = columns >= kScrollThreshold ? columns * layout.cellWidth - 1 : 0;
    layout.verticalExtent = rows >= rowThreshold ? rows * layout.cellHeight - 1 : 0;
    return layout;
}

bool EnlargeCellPosition(int cell, int columns, int rows, bool portrait, int* column, int* row) {
    if (columns < 1 || rows < 1 || cell < 0 || cell >= columns * rows)
        return false;
    if (portrait) {
        *row = cell % rows;
        *column = columns - 1 - cell / rows;
    } else {
        *row = cell / columns;
        *column = cell % columns;
    }
    return true;
}

int FindNextFreeEnlargeCell(int columns, int rows, bool portrait, int current,
                            const std::function<bool(int cell)>& assigned) {
    if (columns < 1 || rows < 1)
        return current;
    const int count = columns * rows;
    if (current < 0 || current >= count) {
        // No current cell: the walk starts at the display's top-left cell itself.
        const int first = portrait ? rows * (columns - 1) : 0;
        if (!assigned(first))
            return first;
        const int next = FindNextFreeEnlargeCell(columns, rows, portrait, first, assigned);
        return next == first ? current : next;
    }
    if (!portrait) {
        for (int i = 0; i < count; ++i) {
            const int cell = (current + i) % count;
            if (!assigned(cell))
                return cell;
        }
        return current;
    }
    // Portrait cells run up the columns from the right: the cell to the right on screen is rows lower; past
    // the right edge the walk goes on at the left end of the next row, past the bottom-right at the top left.
    int candidate = current;
    for (int i = 0; i < count; ++i) {
        candidate -= rows;
        if (candidate == -1)
            candidate = rows * (columns - 1);
        else if (candidate < 0)
            candidate += count + 1;
        if (!assigned(candidate))
            return candidate;
    }
    return current;
}

ENLARGE_COLOR EnlargeCellColor(bool selected, bool assigned, int colorMode, int colorIndex) {
    constexpr ENLARGE_COLOR kSelectedAssigned{100, 180, 200};
    constexpr ENLARGE_COLOR kSelectedEmpty{180, 180, 180};
    constexpr ENLARGE_COLOR kEmpty{255, 255, 255};
    constexpr ENLARGE_COLOR kPlain{200, 255, 255};
    constexpr ENLARGE_COLOR kMarking{255, 255, 0};
    if (selected)
        return assigned ? kSelectedAssigned : kSelectedEmpty;
    if (!assigned)
        return kEmpty;
    if (colorMode == 0)
        return kPlain;
    if (colorMode == 1)
        return kMarking;
    if (colorIndex < 0 || colorIndex >= kEnlargeGroupColorCount)
        return kPlain;
    return kEnlargeGroupColors[colorIndex];
}
