#pragma once
// The geometry and walks of the monitor-grid preview as plain functions of the grid, so that the preview widget
// only places and paints what they compute: where the frame and its cells go inside the owner page, where a cell
// index lies on screen, which cell is the next free one, and the colour a cell is filled with.

#include <functional>

// The pages that embed the preview; the kind decides what a cell click asks of its owner and how portrait
// cells are sized.
enum EnlargeOwnerKind : int {
    kEnlargeOwnerVideoWall = 0,
    kEnlargeOwnerOperation = 1,
    kEnlargeOwnerPip = 2,
    kEnlargeOwnerCalibration = 3,
    kEnlargeOwnerAdjustColor = 4,
};

// The owner page's area for the preview, in its pixels.
struct ENLARGE_RECT {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ENLARGE_RECT&) const = default;
};

// What the layout of the preview gives.
struct ENLARGE_LAYOUT {
    ENLARGE_RECT frame;       // the frame inside the owner page, scroll bars included
    int cellWidth = 0;        //
    int cellHeight = 0;       //
    int visibleColumns = 0;   // columns shown at once
    int visibleRows = 0;      // rows shown at once
    int horizontalExtent = 0; // scroll extent in pixels; 0 = no horizontal bar
    int verticalExtent = 0;   // 0 = no vertical bar
    bool operator==(const ENLARGE_LAYOUT&) const = default;
};

// The system's scroll bar sizes, which the frame reserves when it needs a bar.
struct ENLARGE_SCROLLBARS {
    int verticalWidth = 0;
    int horizontalHeight = 0;
};

// The frame and cell sizes of a columns x rows grid centred in area; cells that would make the frame larger than
// the area are shrunk, keeping their shape, so that the frame lies inside it. A grid without cells gives an empty
// layout.
ENLARGE_LAYOUT LayoutEnlargeCells(const ENLARGE_RECT& area, int columns, int rows, bool portrait, int ownerKind,
                                  const ENLARGE_SCROLLBARS& bars);

// Place of cell on screen, counted from the top-left cell: landscape row by row from the top left; portrait
// column by column from the right-most column, top to bottom. False for a cell outside the grid.
bool EnlargeCellPosition(int cell, int columns, int rows, bool portrait, int* column, int* row);

// The first cell not assigned, walking the display left to right and top to bottom from the current cell
// (landscape: the current cell first; portrait: the current cell last) and wrapping at the end; the current
// cell when every cell is assigned. A current cell outside the grid starts the walk at the display's first cell.
int FindNextFreeEnlargeCell(int columns, int rows, bool portrait, int current,
                            const std::function<bool(int cell)>& assigned);

// An RGB colour.
struct ENLARGE_COLOR {
    int red;
    int green;
    int blue;
    bool operator==(const ENLARGE_COLOR&) const = default;
};

// The ten colours of executed enlarge blocks, picked by the block's group number mod 10.
inline constexpr int kEnlargeGroupColorCount = 10;
inline constexpr ENLARGE_COLOR kEnlargeGroupColors[kEnlargeGroupColorCount] = {
    {180, 180, 255}, {180, 255, 180}, {220, 180, 220}, {255, 255, 180}, {255, 220, 180},
    {220, 255, 180}, {255, 180, 255}, {180, 180, 220}, {220, 255, 220}, {255, 180, 180},
};

// The fill of a cell: the highlight when selected, white when empty, else by colour mode (0 plain, 1 block being
// marked, any other a group colour). A group colour index outside the table gives the plain colour.
ENLARGE_COLOR EnlargeCellColor(bool selected, bool assigned, int colorMode, int colorIndex);
