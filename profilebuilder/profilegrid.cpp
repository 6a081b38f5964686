/*
 * Shows a GridModel in a QTableWidget. The model's row 0 becomes the horizontal header's captions,
 * and model row r becomes table row r - 1. toModel and setModel convert between the two. Editing
 * goes through CellTextDelegate: its enterPressed signal drives advance, and editorHeightWanted
 * grows the row being typed in. Rows are fitted to their contents, never below DefaultRowHeight,
 * after each item change and column resize. m_declaredWidths keeps the widths the profile gave,
 * because the stretched last column's shown width depends on the window.
 */
#include "profilebuilder/profilegrid.h"

#include "explorer/shared/cellclipboard.h"
#include "profilebuilder/celltextdelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>

ProfileGrid::ProfileGrid(QWidget *parent) : QTableWidget(parent), m_delegate(new CellTextDelegate(this))
{
    setItemDelegate(m_delegate);
    setWordWrap(true);
    setColumnCount(2);
    setRowCount(4);
    setHorizontalHeaderLabels({QString(), QString()});
    // These declared widths must match the widths set just below, so that toModel reports 522 for
    // the stretched column rather than its shown width.
    m_declaredWidths = {71, 522};
    setColumnWidth(0, 71);
    setColumnWidth(1, 522);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A narrow header without numbers: only there so rows can be resized with the mouse.
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setMinimumSectionSize(DefaultRowHeight);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    // Empty labels hide the row numbers. The rowsInserted connection labels rows added later the
    // same way.
    blankRowLabels(0, rowCount() - 1);
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { blankRowLabels(first, last); });

    // A click edits at once (cellClicked below), so no delayed edit on a selected cell.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int col) { edit(model()->index(row, col)); });
    connect(m_delegate, &CellTextDelegate::enterPressed, this, &ProfileGrid::advance);
    // The row may no longer exist if rows were removed while the editor stayed open. The row only
    // ever grows while typing and never shrinks here.
    connect(m_delegate, &CellTextDelegate::editorHeightWanted, this, [this](int row, int height) {
        if (row >= 0 && row < rowCount() && height > rowHeight(row))
            setRowHeight(row, height);
    });
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) { fitRow(item->row()); });
    // A column width change moves the wrapping points in every row, so every row is refitted.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { fitAllRows(); });
}

GridModel ProfileGrid::toModel() const
{
    // There is one more model row than table rows, for the captions: 4 table rows give a 5-row
    // model.
    GridModel grid(columnCount(), rowCount() + 1);
    grid.setMultiLine(true);
    for (int c = 0; c < columnCount(); ++c) {
        if (const QTableWidgetItem *h = horizontalHeaderItem(c))
            grid.setCell(c, 0, h->text());
        const bool stretched = c == columnCount() - 1;
        // Only the last column uses its declared width, and only when one is known. For example,
        // if the window widens the last column to 800, the model still gets 522.
        grid.setColWidth(c, stretched && c < m_declaredWidths.size() ? m_declaredWidths[c] : columnWidth(c));
        for (int r = 0; r < rowCount(); ++r)
            if (const QTableWidgetItem *it = item(r, c))
                grid.setCell(c, r + 1, it->text());
    }
    return grid;
}

void ProfileGrid::setModel(const GridModel &grid)
{
    // An editor left open would later write its text into the new profile.
    if (QWidget *editor = m_delegate->openEditor(); editor && state() == EditingState)
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    // Blocking the table's signals stops itemChanged from refitting a row for every cell set
    // below.
    const QSignalBlocker block(this);
    // Every width set would refit all rows and restretch the last column: both are
    // done once at the end, so a wide or long profile shows at once.
    const QSignalBlocker blockHeader(horizontalHeader());
    horizontalHeader()->setStretchLastSection(false);
    clearContents();
    setColumnCount(grid.colCount());
    // A model with only the caption row gives a table with no rows.
    setRowCount(grid.rowCount() - 1);
    m_declaredWidths.resize(grid.colCount());
    for (int c = 0; c < grid.colCount(); ++c) {
        setHorizontalHeaderItem(c, new QTableWidgetItem(grid.cell(c, 0)));
        m_declaredWidths[c] = grid.colWidth(c);
        setColumnWidth(c, grid.colWidth(c));
        for (int r = 1; r < grid.rowCount(); ++r) {
            const QString text = grid.cell(c, r);
            // Empty cells get no item, which matches how toModel skips cells without one.
            if (!text.isEmpty())
                setItem(r - 1, c, new QTableWidgetItem(text));
        }
    }
    horizontalHeader()->setStretchLastSection(true);
    // Rows added by setRowCount are labelled here no matter what happened while signals were
    // blocked. Rows that already have a label are skipped.
    blankRowLabels(0, rowCount() - 1);
    fitAllRows();
}

void ProfileGrid::commitEdit()
{
    // commitData writes the text into the cell before closeEditor destroys the editor. If the
    // order were reversed, the typed text would be lost.
    if (QWidget *editor = m_delegate->openEditor(); editor && state() == EditingState) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

int ProfileGrid::currentProfileRow() const
{
    // Table row 0 is profile row 1, and when there is no current cell the answer is also 1.
    return currentRow() < 0 ? 1 : currentRow() + 1;
}

void ProfileGrid::insertDataRow(int tableRow)
{
    // The position is clamped: -1 inserts at the top, and anything past the end appends a row.
    insertRow(qBound(0, tableRow, rowCount()));
}

void ProfileGrid::advance()
{
    if (columnCount() == 0)
        return;
    // For example, in a 2-column, 4-row grid, the cell at (3,1) moves to (4,0), and row 4 is
    // inserted first. With no current cell, the move goes to (0,0).
    int row = currentRow(), col = currentColumn();
    if (row < 0 || col < 0) {
        row = 0;
        col = 0;
    } else if (col + 1 < columnCount()) {
        ++col;
    } else {
        ++row;
        col = 0;
    }
    if (row >= rowCount())
        insertRow(rowCount());
    setCurrentCell(row, col);
}

QList<QTableWidgetSelectionRange> ProfileGrid::selectionOrCurrent() const
{
    QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    // With nothing selected, the current cell alone is used, so copy and cut still act on the cell
    // under the cursor.
    if (ranges.isEmpty() && currentRow() >= 0 && currentColumn() >= 0)
        ranges << QTableWidgetSelectionRange(currentRow(), currentColumn(), currentRow(), currentColumn());
    return ranges;
}

void ProfileGrid::copyCells()
{
    const QList<QTableWidgetSelectionRange> ranges = selectionOrCurrent();
    if (ranges.isEmpty())
        return;
    // One rectangle: the first range, as spreadsheets copy a single block.
    const QTableWidgetSelectionRange &range = ranges.first();
    QList<QStringList> rows;
    for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
        QStringList cells;
        for (int c = range.leftColumn(); c <= range.rightColumn(); ++c)
            cells << (item(r, c) ? item(r, c)->text() : QString());
        rows << cells;
    }
    QApplication::clipboard()->setText(CellClipboard::encode(rows));
}

void ProfileGrid::cutCells()
{
    const QList<QTableWidgetSelectionRange> ranges = selectionOrCurrent();
    if (ranges.isEmpty())
        return;
    // Only the first range is copied and then emptied. Cells without an item stay without one.
    copyCells();
    const QTableWidgetSelectionRange &range = ranges.first();
    for (int r = range.topRow(); r <= range.bottomRow(); ++r)
        for (int c = range.leftColumn(); c <= range.rightColumn(); ++c)
            if (QTableWidgetItem *it = item(r, c))
                it->setText(QString());
}

void ProfileGrid::pasteCells()
{
    const QList<QStringList> rows = CellClipboard::decode(QApplication::clipboard()->text());
    if (rows.isEmpty() || columnCount() == 0)
        return;
    // The paste block is anchored at the current cell, or at row 0 or column 0 where there is
    // none.
    const int top = qMax(0, currentRow());
    const int left = qMax(0, currentColumn());
    for (int i = 0; i < rows.size(); ++i) {
        const int r = top + i;
        if (r >= rowCount())
            insertRow(rowCount());
        // Text past the last column is dropped. For example, a 3-wide block pasted at column 1 of
        // a 2-column grid puts only each row's first value into column 1. Missing rows are
        // appended instead.
        for (int j = 0; j < rows[i].size() && left + j < columnCount(); ++j) {
            const int c = left + j;
            if (QTableWidgetItem *it = item(r, c))
                it->setText(rows[i][j]);
            else
                setItem(r, c, new QTableWidgetItem(rows[i][j]));
        }
    }
}

void ProfileGrid::keyPressEvent(QKeyEvent *event)
{
    // Only reached while no cell is being edited: the editor takes its own keys.
    if (event->matches(QKeySequence::Copy)) {
        copyCells();
    } else if (event->matches(QKeySequence::Cut)) {
        cutCells();
    } else if (event->matches(QKeySequence::Paste)) {
        pasteCells();
    } else if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Insert) {
        insertDataRow(currentRow() + 1);
    } else if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Delete) {
        // With more than one row, Delete removes the current row. The last remaining row is
        // emptied instead of removed, so Delete never leaves the table with no rows.
        if (rowCount() > 1) {
            if (currentRow() >= 0)
                removeRow(currentRow());
        } else if (rowCount() == 1) {
            for (int c = 0; c < columnCount(); ++c)
                if (QTableWidgetItem *it = item(0, c))
                    it->setText(QString());
        }
    } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
               && !(event->modifiers() & ~Qt::KeypadModifier)) {
        advance();
    } else {
        QTableWidget::keyPressEvent(event);
    }
}

void ProfileGrid::fitRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // Fits the row to its contents, then raises it back to DefaultRowHeight if the contents are
    // shorter.
    resizeRowToContents(row);
    if (rowHeight(row) < DefaultRowHeight)
        setRowHeight(row, DefaultRowHeight);
}

void ProfileGrid::fitAllRows()
{
    // One pass over the header: fitting row by row moves every later row each time,
    // which a long profile makes quadratic.
    verticalHeader()->resizeSections(QHeaderView::ResizeToContents);
}

void ProfileGrid::blankRowLabels(int first, int last)
{
    // The bound on rowCount guards against a range that runs past the table.
    for (int r = first; r <= last && r < rowCount(); ++r)
        if (!verticalHeaderItem(r))
            setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
}
