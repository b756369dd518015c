/*
 * Numbers wall cells row by row, with one divisor, the row length, behind every conversion;
 * portrait swaps the two dimensions, and an empty wall gives 0.
 */
#include "Stellwarden/layout/WallCellNumbering.h"

namespace {
bool EmptyWall(int columns, int rows) {
    return columns <= 0 || rows <= 0;
}
} // namespace

int WallCellDivisor(int columns, int rows, bool portrait) {
    if (EmptyWall(columns, rows)) {
        return 0;
    }
    return portrait ? rows : columns;
}

int WallLastRow(int columns, int rows, bool portrait) {
    const int d = WallCellDivisor(columns, rows, portrait);
    // The zero test avoids a division by zero. A 3 x 2 wall in portrait has 6 / 2 - 1 = 2 as its
    // last row.
    return d == 0 ? -1 : columns * rows / d - 1;
}

int WallLastColumn(int columns, int rows, bool portrait) {
    return WallCellDivisor(columns, rows, portrait) - 1;
}

WALL_CELL_POSITION WallCellPosition(int cell, int columns, int rows, bool portrait) {
    const int d = WallCellDivisor(columns, rows, portrait);
    if (d == 0 || cell < 0 || cell >= columns * rows) {
        return {};
    }
    // On a 3 x 2 wall, cell 4 is row 1, column 1; in portrait it is row 2, column 0.
    return {cell / d, cell % d};
}

int WallCellIndex(int row, int column, int columns, int rows, bool portrait) {
    const int d = WallCellDivisor(columns, rows, portrait);
    if (d == 0 || row < 0 || column < 0 || column >= d || row > WallLastRow(columns, rows, portrait)) {
        return -1;
    }
    return row * d + column;
}
