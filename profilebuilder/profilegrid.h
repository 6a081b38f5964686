#pragma once
// The profile grid grid1: row 0 of the profile (the captions) is the header, the data rows
// are the table's rows. Multi-line cells, rows that grow while typed into, Enter moving
// through the cells, Insert and Delete for rows, and clipboard commands for cells.
#include "explorer/shared/gridmodel.h"

#include <QTableWidget>
#include <QVector>

class CellTextDelegate;

class ProfileGrid : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int DefaultRowHeight = 18;

    explicit ProfileGrid(QWidget *parent = nullptr);

    // The whole profile, captions as row 0. The stretched last column is given the width
    // the profile declared for it, not whatever the window's width makes of it.
    GridModel toModel() const;
    void setModel(const GridModel &grid);

    // The profile's row of the current cell: 1 for the first data row; 1 when there is none.
    int currentProfileRow() const;

    // Puts the text of an open cell editor into its cell and closes the editor.
    void commitEdit();

    void insertDataRow(int tableRow); // an empty row at that position
    void advance();                   // Enter: next cell left to right, a new row after the last
    void copyCells();
    void cutCells();
    void pasteCells();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fitRow(int row);
    void fitAllRows();
    void blankRowLabels(int first, int last);
    QList<QTableWidgetSelectionRange> selectionOrCurrent() const;

    CellTextDelegate *m_delegate;
    QVector<int> m_declaredWidths;
};
