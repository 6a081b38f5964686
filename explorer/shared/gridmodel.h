#pragma once
// A grid of text cells with column widths, without any widget: what grid text files hold.
#include <QList>
#include <QString>
#include <QVector>

class GridModel {
public:
    GridModel(int cols = 1, int rows = 1);

    int colCount() const { return m_cols; }
    int rowCount() const { return m_rows; }
    void setColCount(int cols); // below 1 gives 1; keeps the cells that still fit
    void setRowCount(int rows);

    QString cell(int col, int row) const;   // "" outside the grid
    void setCell(int col, int row, const QString &text); // ignored outside the grid
    int colWidth(int col) const;
    void setColWidth(int col, int width);

    bool multiLine() const { return m_multiLine; }
    void setMultiLine(bool on) { m_multiLine = on; }

    void clearCells(); // every cell empty; size and widths kept
    void removeRow(int row); // the rows below move up; ignored outside the grid or for the only row

private:
    int m_cols, m_rows;
    QVector<QString> m_cells; // row-major
    QVector<int> m_widths;
    bool m_multiLine = false;
};
