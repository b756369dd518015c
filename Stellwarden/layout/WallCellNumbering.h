#pragma once
// Row and column of a video wall cell. The divisor D is the number of columns in landscape and the number of
// rows in portrait (where the roles of rows and columns swap): row = cell div D, column = cell mod D.

struct WALL_CELL_POSITION {
    int row = -1;
    int column = -1;
    bool operator==(const WALL_CELL_POSITION&) const = default;
};

// D of a columns x rows wall; 0 for an empty wall.
int WallCellDivisor(int columns, int rows, bool portrait);
// The cell's row and column; -1 and -1 for a cell outside the wall.
WALL_CELL_POSITION WallCellPosition(int cell, int columns, int rows, bool portrait);
// The cell of a row and column; -1 outside the wall.
int WallCellIndex(int row, int column, int columns, int rows, bool portrait);
// (columns x rows / D) - 1 and D - 1; -1 for an empty wall.
int WallLastRow(int columns, int rows, bool portrait);
int WallLastColumn(int columns, int rows, bool portrait);
