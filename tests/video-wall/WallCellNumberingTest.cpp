// Row and column of wall cells: landscape and portrait walls of several sizes, and cells outside the wall.
#include "Stellwarden/layout/WallCellNumbering.h"

#include <gtest/gtest.h>

namespace {

struct NumberingCase {
    const char* name;
    int columns;
    int rows;
    bool portrait;
    int divisor;
    int lastRow;
    int lastColumn;
    // Cell -> row, column, in cell order.
    std::vector<WALL_CELL_POSITION> cells;
};

TEST(WallCellNumbering, RowsAndColumnsFollowTheDivisor) {
    const NumberingCase cases[] = {
        {"2x2 landscape", 2, 2, false, 2, 1, 1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {"2x2 portrait", 2, 2, true, 2, 1, 1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {"3x2 landscape", 3, 2, false, 3, 1, 2, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}},
        // Portrait swaps the roles: D = rows = 2, rows run 0..2 and columns 0..1.
        {"3x2 portrait", 3, 2, true, 2, 2, 1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}},
        {"1x4 landscape", 1, 4, false, 1, 3, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"1x4 portrait", 1, 4, true, 4, 0, 3, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {"empty wall", 0, 3, false, 0, -1, -1, {}},
    };
    for (const NumberingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.divisor, WallCellDivisor(c.columns, c.rows, c.portrait));
        EXPECT_EQ(c.lastRow, WallLastRow(c.columns, c.rows, c.portrait));
        EXPECT_EQ(c.lastColumn, WallLastColumn(c.columns, c.rows, c.portrait));
        for (int cell = 0; cell < static_cast<int>(c.cells.size()); ++cell) {
            const WALL_CELL_POSITION expected = c.cells[static_cast<size_t>(cell)];
            EXPECT_EQ(expected, WallCellPosition(cell, c.columns, c.rows, c.portrait)) << "cell " << cell;
            EXPECT_EQ(cell, WallCellIndex(expected.row, expected.column, c.columns, c.rows, c.portrait));
        }
        // Just past the wall and before it.
        const int count = static_cast<int>(c.cells.size());
        EXPECT_EQ(WALL_CELL_POSITION{}, WallCellPosition(count, c.columns, c.rows, c.portrait));
        EXPECT_EQ(WALL_CELL_POSITION{}, WallCellPosition(-1, c.columns, c.rows, c.portrait));
    }
}

TEST(WallCellNumbering, RowsAndColumnsOutsideTheWallHaveNoCell) {
    struct Case {
        int row, column, columns, rows;
        bool portrait;
    };
    const Case cases[] = {
        {0, 2, 2, 2, false},  // column past D
        {2, 0, 2, 2, false},  // row past the last
        {-1, 0, 2, 2, false}, // negative row
        {0, -1, 2, 2, true},  // negative column
        {3, 0, 3, 2, true},   // portrait 3x2: rows end at 2
        {0, 2, 3, 2, true},   // portrait 3x2: columns end at 1
        {0, 0, 0, 0, false},  // empty wall
    };
    for (const Case& c : cases) {
        EXPECT_EQ(-1, WallCellIndex(c.row, c.column, c.columns, c.rows, c.portrait))
            << c.row << "," << c.column << " in " << c.columns << "x" << c.rows << (c.portrait ? " portrait" : "");
    }
}

} // namespace
