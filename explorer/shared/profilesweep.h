#pragma once
// Row edits on a search profile grid: the profile builder's blank-row sweep before a save,
// and the search window's drop of nameless rows after a load.
#include "explorer/shared/gridmodel.h"

namespace ProfileSweep {
// Removes `row` (cells below move up); ignored outside the grid.
void removeRow(GridModel &grid, int row);

// True when every cell of `row` is empty after trimming.
bool isBlankRow(const GridModel &grid, int row);

// From the last row down to row 2 drops every blank row; row 1 goes too when blank,
// unless it is the only data row. Cell texts are left as they are.
void sweepBlankRows(GridModel &grid);

// True when the name cell (column 0) of `row` is empty after trimming.
bool isNamelessRow(const GridModel &grid, int row);

// From the last row down to row 2 drops every row without a name; then a nameless row 1
// is emptied when it is the only data row, else dropped. A value without a name goes too.
void dropNamelessRows(GridModel &grid);
} // namespace ProfileSweep
