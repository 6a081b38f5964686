#pragma once
// Row edits on a profile grid, and the blank-row sweep that runs before a profile is saved.
#include "explorer/shared/gridmodel.h"

namespace ProfileSweep {
// Removes `row` (cells below move up); ignored outside the grid.
void removeRow(GridModel &grid, int row);

// True when every cell of `row` is empty after trimming.
bool isBlankRow(const GridModel &grid, int row);

// From the last row down to row 2 drops every blank row; row 1 goes too when blank,
// unless it is the only data row. Cell texts are left as they are.
void sweepBlankRows(GridModel &grid);
} // namespace ProfileSweep
