/*
 * Deletes rows of a GridModel by moving the cells below up and shrinking the count. The sweeps
 * walk upward from the last row, so a removal never shifts a row still to be checked, and they
 * treat row 1 last because the grid keeps one data row under the captions in row 0.
 */
#include "explorer/shared/profilesweep.h"

#include "platform/textfile.h"

namespace ProfileSweep {

void removeRow(GridModel &grid, int row)
{
    if (row < 0 || row >= grid.rowCount())
        return;
    for (int r = row; r + 1 < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c)
            grid.setCell(c, r, grid.cell(c, r + 1));
    // The model keeps at least one row; blank it so nothing of the removed row survives.
    if (grid.rowCount() == 1) {
        for (int c = 0; c < grid.colCount(); ++c)
            grid.setCell(c, 0, QString());
        return;
    }
    grid.setRowCount(grid.rowCount() - 1);
}

bool isBlankRow(const GridModel &grid, int row)
{
    for (int c = 0; c < grid.colCount(); ++c)
        if (!trimAnsi(grid.cell(c, row)).isEmpty())
            return false;
    return true;
}

void sweepBlankRows(GridModel &grid)
{
    // Example: rows 0 to 3 with rows 2 and 3 blank remove 3, then 2, leaving two rows; row 1 then
    // stays even when blank.
    for (int r = grid.rowCount() - 1; r >= 2; --r)
        if (isBlankRow(grid, r))
            removeRow(grid, r);
    if (grid.rowCount() > 2 && isBlankRow(grid, 1))
        removeRow(grid, 1);
}

bool isNamelessRow(const GridModel &grid, int row)
{
    return trimAnsi(grid.cell(0, row)).isEmpty();
}

void dropNamelessRows(GridModel &grid)
{
    for (int r = grid.rowCount() - 1; r >= 2; --r)
        if (isNamelessRow(grid, r))
            removeRow(grid, r);
    if (grid.rowCount() < 2 || !isNamelessRow(grid, 1))
        return;
    if (grid.rowCount() < 3) {
        for (int c = 0; c < grid.colCount(); ++c)
            grid.setCell(c, 1, QString());
    } else {
        removeRow(grid, 1);
    }
}

} // namespace ProfileSweep
