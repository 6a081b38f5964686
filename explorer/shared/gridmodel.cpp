/*
 * Keeps grid text in one row-major vector indexed row * cols + col, with a separate width for each
 * column. Counts are raised to at least 1, and reads and writes outside the grid are ignored
 * rather than failing.
 */
#include "explorer/shared/gridmodel.h"

namespace {
// The width a new column gets, as the grid controls of the programs default it.
constexpr int DefaultColWidth = 64;
} // namespace

GridModel::GridModel(int cols, int rows)
    : m_cols(qMax(1, cols)), m_rows(qMax(1, rows))
{
    // Converting to qsizetype before multiplying keeps a large grid's cell count from overflowing
    // int.
    m_cells.resize(qsizetype(m_cols) * m_rows);
    m_widths.fill(DefaultColWidth, m_cols);
}

void GridModel::setColCount(int cols)
{
    cols = qMax(1, cols);
    if (cols == m_cols)
        return;
    // A new column count changes the row stride, so cells are moved into a new vector at their new
    // indexes. Going from 3 to 2 columns drops each row's third cell.
    QVector<QString> cells(qsizetype(cols) * m_rows);
    const int keep = qMin(cols, m_cols);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < keep; ++c)
            cells[qsizetype(r) * cols + c] = std::move(m_cells[qsizetype(r) * m_cols + c]);
    m_cells = std::move(cells);
    m_widths.resize(cols, DefaultColWidth);
    m_cols = cols;
}

void GridModel::setRowCount(int rows)
{
    rows = qMax(1, rows);
    // Rows sit last in the index, so resizing the vector adds empty rows at the end or cuts the
    // last ones without moving any cell.
    m_cells.resize(qsizetype(m_cols) * rows);
    m_rows = rows;
}

QString GridModel::cell(int col, int row) const
{
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return {};
    return m_cells.at(qsizetype(row) * m_cols + col);
}

void GridModel::setCell(int col, int row, const QString &text)
{
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return;
    m_cells[qsizetype(row) * m_cols + col] = text;
}

int GridModel::colWidth(int col) const
{
    return col >= 0 && col < m_cols ? m_widths.at(col) : DefaultColWidth;
}

void GridModel::setColWidth(int col, int width)
{
    if (col >= 0 && col < m_cols)
        m_widths[col] = width;
}

void GridModel::clearCells()
{
    for (QString &s : m_cells)
        s.clear();
}

void GridModel::removeRow(int row)
{
    if (row < 0 || row >= m_rows || m_rows < 2)
        return;
    // A row's cells are contiguous, so removing m_cols entries from row * m_cols moves every later
    // row up by one.
    m_cells.remove(qsizetype(row) * m_cols, m_cols);
    --m_rows;
}
