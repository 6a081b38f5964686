#pragma once
// Two-column profile grids written as rows of "name|value" in tests; row 0 is the captions.
#include "explorer/shared/gridmodel.h"

#include <QStringList>

inline GridModel profileGrid(const QStringList &rows)
{
    GridModel g(2, int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows[r].split(QLatin1Char('|'));
        g.setCell(0, r, cells.value(0));
        g.setCell(1, r, cells.value(1));
    }
    return g;
}

inline QStringList profileRows(const GridModel &g)
{
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.cell(0, r) + QLatin1Char('|') + g.cell(1, r);
    return out;
}
