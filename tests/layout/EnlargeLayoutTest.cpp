// The monitor-grid preview's geometry and walks as tables of cases: frame and cell sizes for grid sizes,
// landscape and portrait, owner kinds and scroll bars; where each cell lies; the next free cell; cell colours.
#include "Stellwarden/layout/EnlargeLayout.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Every layout call below passes these sizes. They show up in the expected frames: two rows of 45
// with a horizontal bar stand 2 x 45 + 16 = 106 high, two columns of 80 with a vertical bar 2 x 80
// + 16 = 176 wide.
constexpr ENLARGE_SCROLLBARS kBars{16, 16};

// One row of the table. The expected layout is written as frame (left, top, width, height), cell
// width and height, visible columns and rows, then horizontal and vertical extent. An extent of 0
// means no bar in that direction.
struct LayoutCase {
    const char* name;
    ENLARGE_RECT area;
    int columns;
    int rows;
    bool portrait;
    int ownerKind;
    ENLARGE_LAYOUT expected;
};

// Serves the failure message only; the verdict comes from comparing the two layouts with ==.
std::string Describe(const ENLARGE_LAYOUT& l) {
    return "frame " + std::to_string(l.frame.left) + "," + std::to_string(l.frame.top) + " " +
           std::to_string(l.frame.width) + "x" + std::to_string(l.frame.height) + " cell " +
           std::to_string(l.cellWidth) + "x" + std::to_string(l.cellHeight) + " visible " +
           std::to_string(l.visibleColumns) + "x" + std::to_string(l.visibleRows) + " extents " +
           std::to_string(l.horizontalExtent) + "," + std::to_string(l.verticalExtent);
}

TEST(EnlargeLayout, PlacesFrameAndCellsForEachGrid) {
    // Cells take whole pixels and the frame is their multiple: 400 wide gives 225 high, halved to
    // 112, so the frame is 224 high and starts at (300 - 224) / 2 = 38. An extent is the size of
    // all cells less one: 6 x 80 - 1 = 479, or 4 x 133 - 1 = 531. In the cases with a vertical bar
    // the frame stands 4 pixels right of centre, as 116 against (400 - 176) / 2 = 112. A grid with
    // no columns expects a value-initialised layout.
    const LayoutCase cases[] = {
        // Landscape: a 16:9 area as wide as the owner's rectangle, cut to the grid's shape.
        {"2x2 in 400 wide: no bars, cells 200x112",
         {0, 0, 400, 300},
         2,
         2,
         false,
         1,
         {{0, 38, 400, 224}, 200, 112, 2, 2, 0, 0}},
        {"the frame is centred inside the owner's rectangle",
         {10, 20, 400, 300},
         2,
         2,
         false,
         1,
         {{10, 58, 400, 224}, 200, 112, 2, 2, 0, 0}},
        {"16:9 rounds: 410 x 9/16 = 230.6 gives 231",
         {0, 0, 410, 300},
         1,
         1,
         false,
         0,
         {{0, 34, 410, 231}, 410, 231, 1, 1, 0, 0}},
        {"4x3: height cut to three quarters",
         {0, 0, 640, 480},
         4,
         3,
         false,
         0,
         {{0, 105, 640, 270}, 160, 90, 4, 3, 0, 0}},
        {"6 columns: five shown and a horizontal bar over all six",
         {0, 0, 400, 300},
         6,
         2,
         false,
         1,
         {{0, 97, 400, 106}, 80, 45, 5, 2, 479, 0}},
        {"6 rows: five shown and a vertical bar",
         {0, 0, 400, 300},
         2,
         6,
         false,
         1,
         {{116, 37, 176, 225}, 80, 45, 2, 5, 0, 269}},
        {"5 columns: still no bar", {0, 0, 400, 300}, 5, 2, false, 1, {{0, 105, 400, 90}, 80, 45, 5, 2, 0, 0}},
        // Portrait on the video wall page: a 3:4 area as high as the rectangle.
        {"portrait wall page 2x2", {0, 0, 500, 400}, 2, 2, true, 0, {{100, 0, 300, 400}, 150, 200, 2, 2, 0, 0}},
        {"portrait wall page 4x4: no bar below 6 rows",
         {0, 0, 500, 400},
         4,
         4,
         true,
         0,
         {{100, 0, 300, 400}, 75, 100, 4, 4, 0, 0}},
        // Portrait on the other pages: a 7:8 area, three rows from 4 on, cells stretched for 4 and more columns.
        {"portrait page 2x3", {0, 0, 500, 400}, 2, 3, true, 1, {{134, 0, 232, 399}, 116, 133, 2, 3, 0, 0}},
        // Stretched by 1.35 the three rows would stand 405 pixels high: the cells shrink back into the area.
        {"portrait page 4x4: three rows, bar, stretch 1.35 shrunk to fit",
         {0, 0, 500, 400},
         4,
         4,
         true,
         1,
         {{16, 0, 476, 399}, 115, 133, 4, 3, 0, 531}},
        {"portrait page 5x2: stretch 1.6", {0, 0, 600, 400}, 5, 2, true, 2, {{20, 72, 560, 256}, 112, 128, 5, 2, 0, 0}},
        {"portrait page 6x6: both bars",
         {0, 0, 600, 400},
         6,
         6,
         true,
         4,
         {{16, 0, 576, 400}, 112, 128, 5, 3, 671, 767}},
        {"no cells: nothing to place", {0, 0, 400, 300}, 0, 3, false, 1, {}},
    };
    for (const LayoutCase& c : cases) {
        const ENLARGE_LAYOUT got = LayoutEnlargeCells(c.area, c.columns, c.rows, c.portrait, c.ownerKind, kBars);
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, so one run
        // shows every case that a change to the geometry moves.
        EXPECT_EQ(got, c.expected) << c.name << "\n got      " << Describe(got) << "\n expected "
                                   << Describe(c.expected);
    }
}

// Complements the exact table with bounds that must hold whatever the rounding, stretching and
// bars do. It pins no sizes, so a changed ratio can pass here and still fail the table above.
TEST(EnlargeLayout, TheFrameStaysInsideTheAreaForEveryGridOwnerAndShape) {
    // The preview areas of the operation and calibration pages, a square and a flat one.
    const ENLARGE_RECT areas[] = {{25, 217, 287, 189}, {12, 256, 301, 173}, {0, 0, 200, 200}, {5, 5, 400, 120}};
    // The flat 400x120 area is the hard one in landscape: a 16:9 shape as wide as the area would
    // be 225 high, so the height has to limit the size too. The offsets differ from zero in three
    // of the areas, which shows up a frame placed relative to 0,0.
    for (const ENLARGE_RECT& area : areas) {
        // Steps by one from the first constant to the last, so the owner kinds must be consecutive
        // integers; a kind numbered outside this range would not be covered.
        for (int owner = kEnlargeOwnerVideoWall; owner <= kEnlargeOwnerAdjustColor; ++owner) {
            for (const bool portrait : {false, true}) {
                // One to eight crosses the limits seen in the table: a horizontal bar from 6
                // columns, a vertical one from 6 rows, or from 4 rows on the portrait pages. Zero
                // is left out because a grid without cells has no cell size and would fail the
                // checks for more than 0.
                for (int columns = 1; columns <= 8; ++columns) {
                    for (int rows = 1; rows <= 8; ++rows) {
                        const ENLARGE_LAYOUT got = LayoutEnlargeCells(area, columns, rows, portrait, owner, kBars);
                        const std::string name = std::to_string(columns) + "x" + std::to_string(rows) +
                                                 (portrait ? " portrait" : " landscape") + " owner " +
                                                 std::to_string(owner) + " in " + std::to_string(area.width) + "x" +
                                                 std::to_string(area.height);
                        EXPECT_GE(got.frame.left, area.left) << name;
                        EXPECT_GE(got.frame.top, area.top) << name;
                        // The right and bottom edges are compared as left + width and top +
                        // height, so a frame that exactly fills the area passes.
                        EXPECT_LE(got.frame.left + got.frame.width, area.left + area.width) << name;
                        EXPECT_LE(got.frame.top + got.frame.height, area.top + area.height) << name;
                        // Whole-pixel division of a small area by many cells must not reach zero,
                        // or a cell could be neither drawn nor hit.
                        EXPECT_GT(got.cellWidth, 0) << name;
                        EXPECT_GT(got.cellHeight, 0) << name;
                    }
                }
            }
        }
    }
}

// In landscape the column is cell % columns and the row cell / columns: cell 5 of 3x2 lies at
// column 2, row 1. In portrait the cells run down a column from row 0, starting with the
// rightmost: cell 3 of 2x3 has filled column 1 and lies at column 0, row 0.
TEST(EnlargeLayout, CellsLieRowByRowOrUpTheColumnsFromTheRight) {
    struct Case {
        int columns, rows;
        bool portrait;
        int cell;
        bool inside;
        int column, row;
    };
    // The refused cells are -1, the first index past the end (6 in a grid of six) and cell 0 of a
    // grid without columns. Their column and row entries are fillers and are not compared.
    const Case cases[] = {
        {3, 2, false, 0, true, 0, 0},   {3, 2, false, 2, true, 2, 0},  {3, 2, false, 3, true, 0, 1},
        {3, 2, false, 5, true, 2, 1},   {2, 3, true, 0, true, 1, 0},   {2, 3, true, 2, true, 1, 2},
        {2, 3, true, 3, true, 0, 0},    {2, 3, true, 5, true, 0, 2},   {3, 1, true, 2, true, 0, 0},
        {3, 2, false, -1, false, 0, 0}, {3, 2, false, 6, false, 0, 0}, {2, 3, true, 6, false, 0, 0},
        {0, 3, false, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        // No valid column or row is -7, so a value written for a refused cell would be noticed.
        int column = -7;
        int row = -7;
        const bool inside = EnlargeCellPosition(c.cell, c.columns, c.rows, c.portrait, &column, &row);
        const std::string where = std::to_string(c.columns) + "x" + std::to_string(c.rows) +
                                  (c.portrait ? " portrait" : " landscape") + " cell " + std::to_string(c.cell);
        EXPECT_EQ(inside, c.inside) << where;
        if (c.inside) {
            EXPECT_EQ(column, c.column) << where;
            EXPECT_EQ(row, c.row) << where;
        } else {
            EXPECT_EQ(column, -7) << where << ": outputs untouched";
        }
    }
}

// The cells the walk looks at, in order, when every cell is assigned.
std::vector<int> WalkOrder(int columns, int rows, bool portrait, int current) {
    std::vector<int> seen;
    // The predicate returns true for an assigned cell, so answering true each time keeps the walk
    // from stopping early, and the list records the full order. The returned cell is dropped
    // because only the order matters here.
    FindNextFreeEnlargeCell(columns, rows, portrait, current, [&](int cell) {
        seen.push_back(cell);
        return true;
    });
    return seen;
}

// Landscape starts with the current cell, portrait with the one after it and comes to the current
// cell last. Portrait 2x3 shows the rows 3 0, 4 1 and 5 2, so from 0 at the top right the walk
// goes 4, 1, 5, 2, then wraps to 3 and ends on 0.
TEST(EnlargeLayout, NextFreeCellWalksTheDisplayLeftToRightAndTopToBottom) {
    struct Case {
        const char* name;
        int columns, rows;
        bool portrait;
        int current;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"landscape from 4: the current cell first, then on and round", 3, 2, false, 4, {4, 5, 0, 1, 2, 3}},
        {"portrait 2x3 from 0", 2, 3, true, 0, {4, 1, 5, 2, 3, 0}},
        {"portrait 2x3 from the bottom right wraps to the top left", 2, 3, true, 2, {3, 0, 4, 1, 5, 2}},
        {"portrait 3x2 from the top left", 3, 2, true, 4, {2, 0, 5, 3, 1, 4}},
        {"portrait one row", 3, 1, true, 2, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        const std::vector<int> order = WalkOrder(c.columns, c.rows, c.portrait, c.current);
        // Compares order and length together; the set check that follows catches a repeated or
        // left-out cell in the expected list itself.
        EXPECT_EQ(order, c.order) << c.name;
        // Every cell is visited once.
        EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), static_cast<size_t>(c.columns * c.rows)) << c.name;
    }
}

// With no current cell, landscape begins at cell 0 and portrait at the top-left cell, which is
// (columns - 1) x rows, or 3 for 2x3. If no cell is free the current value comes back unchanged,
// even when it is -1.
TEST(EnlargeLayout, NextFreeCellSkipsAssignedCellsAndCopesWithoutACurrentCell) {
    struct Case {
        const char* name;
        int columns, rows;
        bool portrait;
        int current;
        std::set<int> assigned;
        int expected;
    };
    const Case cases[] = {
        {"landscape: the current cell when free", 3, 2, false, 4, {}, 4},
        {"landscape: past the end to the start", 3, 2, false, 4, {4, 5}, 0},
        {"landscape: the one free cell before the current", 3, 2, false, 4, {0, 1, 3, 4, 5}, 2},
        {"landscape: all assigned gives the current cell", 3, 2, false, 4, {0, 1, 2, 3, 4, 5}, 4},
        {"portrait: the current cell comes last", 2, 3, true, 0, {}, 4},
        {"portrait: skips the assigned", 2, 3, true, 0, {4, 1}, 5},
        {"portrait: all assigned gives the current cell", 2, 3, true, 0, {0, 1, 2, 3, 4, 5}, 0},
        {"no current cell, landscape: the first cell", 3, 2, false, -1, {}, 0},
        {"no current cell, landscape: the first free", 3, 2, false, -1, {0}, 1},
        {"no current cell, portrait: the top-left cell", 2, 3, true, -1, {}, 3},
        {"no current cell, portrait: then the display order", 2, 3, true, -1, {3}, 0},
        {"a current cell past the end counts as none", 2, 3, true, 6, {3, 0}, 4},
        {"no current cell and all assigned: still none", 2, 3, true, -1, {0, 1, 2, 3, 4, 5}, -1},
        {"no cells: the current cell", 0, 0, false, 0, {}, 0},
    };
    for (const Case& c : cases) {
        const int total = c.columns * c.rows;
        const int got = FindNextFreeEnlargeCell(c.columns, c.rows, c.portrait, c.current, [&](int cell) {
            // Checks each index the walk asks about, not just its result. In the case without
            // cells total is 0, so a single call of the predicate would fail the test.
            EXPECT_TRUE(cell >= 0 && cell < total) << c.name << ": looked at cell " << cell;
            return c.assigned.count(cell) != 0;
        });
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// Selection is decided first and ignores mode and index. An unassigned cell is then white whatever
// its mode. For an assigned cell mode 0 is plain, mode 1 is the marking colour, and any other
// tested mode looks the index up: 9 still finds a colour, while 10 and -1 fall back to plain.
TEST(EnlargeLayout, CellColourFollowsSelectionAssignmentAndColourMode) {
    struct Case {
        const char* name;
        bool selected, assigned;
        int mode, index;
        ENLARGE_COLOR expected;
    };
    const Case cases[] = {
        {"current with a monitor", true, true, 2, 3, {100, 180, 200}},
        {"current and empty", true, false, 0, -1, {180, 180, 180}},
        {"empty", false, false, 1, -1, {255, 255, 255}},
        {"empty keeps white whatever its mode", false, false, 2, 4, {255, 255, 255}},
        {"plain", false, true, 0, -1, {200, 255, 255}},
        {"block being marked", false, true, 1, -1, {255, 255, 0}},
        {"group colour 0", false, true, 2, 0, {180, 180, 255}},
        {"group colour 3", false, true, 2, 3, {255, 255, 180}},
        {"any other mode is a group colour", false, true, 7, 9, {255, 180, 180}},
        {"a colour index past the table is plain", false, true, 2, 10, {200, 255, 255}},
        {"no colour index is plain", false, true, 2, -1, {200, 255, 255}},
    };
    for (const Case& c : cases) {
        const ENLARGE_COLOR got = EnlargeCellColor(c.selected, c.assigned, c.mode, c.index);
        EXPECT_EQ(got, c.expected) << c.name << ": got " << got.red << "," << got.green << "," << got.blue;
    }
}

} // namespace
