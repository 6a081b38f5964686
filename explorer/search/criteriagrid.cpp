/*
 * Provides a two-column editable table of search criteria, with a profile's captions in the header
 * and name/value pairs in its rows. toModel and setModel convert to and from a GridModel, where
 * row 0 carries the captions and the data rows follow. The widths a profile declares are kept in
 * m_declaredWidths, so saving writes them back even after the user drags columns. The delegate
 * records each editor it creates so that commitEdit can flush it, and currentChanged reopens an
 * editor on the new cell when the always-show option is on.
 */
#include "explorer/search/criteriagrid.h"

#include "platform/windowsizes.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

// m_editor is a QPointer, so an editor that has been closed and deleted reads as null in
// commitEdit.
class CriteriaGridDelegate : public QStyledItemDelegate {
public:
    explicit CriteriaGridDelegate(CriteriaGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_grid->m_editor = editor;
        return editor;
    }

private:
    CriteriaGrid *m_grid;
};

CriteriaGrid::CriteriaGrid(QWidget *parent) : QTableWidget(1, 2, parent)
{
    setItemDelegate(new CriteriaGridDelegate(this));
    setHorizontalHeaderLabels({QStringLiteral("Meta Name"), QStringLiteral("Search Value")});
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    // Captions start at their column's left edge, so a column wider than the view shows its caption.
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setColumnWidth(0, 120);
    setColumnWidth(1, 256);
    // These are kept apart from the on-screen widths so that toModel saves what the profile
    // declared, not what the user dragged.
    m_declaredWidths = {120, 256};
    setTabKeyNavigation(true);
    // AnyKeyPressed lets typing into a selected cell start an edit without a double-click first.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QString CriteriaGrid::cellText(int col, int dataRow) const
{
    const QTableWidgetItem *it = item(dataRow, col);
    return it ? it->text() : QString();
}

void CriteriaGrid::setCellText(int col, int dataRow, const QString &text)
{
    // Cells out of range are ignored, and empty text for a cell that has no item creates none.
    if (dataRow < 0 || dataRow >= rowCount() || col < 0 || col >= columnCount())
        return;
    if (QTableWidgetItem *it = item(dataRow, col))
        it->setText(text);
    else if (!text.isEmpty())
        setItem(dataRow, col, new QTableWidgetItem(text));
}

GridModel CriteriaGrid::toModel() const
{
    // The model has one row more than the table: row 0 takes the header captions and table row r
    // goes to model row r + 1.
    GridModel g(columnCount(), rowCount() + 1);
    g.setMultiLine(true);
    for (int c = 0; c < columnCount(); ++c) {
        // Columns beyond the declared list fall back to their current on-screen width.
        g.setColWidth(c, c < m_declaredWidths.size() ? m_declaredWidths.at(c) : columnWidth(c));
        if (const QTableWidgetItem *header = horizontalHeaderItem(c))
            g.setCell(c, 0, header->text());
        for (int r = 0; r < rowCount(); ++r)
            g.setCell(c, r + 1, cellText(c, r));
    }
    return g;
}

void CriteriaGrid::setModel(const GridModel &grid)
{
    clearContents();
    setColumnCount(grid.colCount());
    // A model with no rows at all would give -1, so the clamp keeps the table at zero rows.
    setRowCount(qMax(0, grid.rowCount() - 1));
    m_declaredWidths.clear();
    QStringList captions;
    for (int c = 0; c < grid.colCount(); ++c) {
        captions << grid.cell(c, 0);
        m_declaredWidths << grid.colWidth(c);
        setColumnWidth(c, grid.colWidth(c));
    }
    setHorizontalHeaderLabels(captions);
    updateGeometry();
    // Wider columns of a profile widen the window so that their captions show.
    if (window() != this)
        growToNeeds(window());
    // Model row r fills table row r - 1, which mirrors toModel.
    for (int r = 1; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c)
            setCellText(c, r - 1, grid.cell(c, r));
}

QSize CriteriaGrid::minimumSizeHint() const
{
    // A profile's width is bounded here: a wild one must not make the window wider than a screen.
    constexpr int WidestColumn = 400;
    // With declared widths 120 and 256, the hint is frame, row header and scroll bar plus 120,
    // plus the last column's caption width rather than 256. A declared 900 would count only as
    // 400.
    int width = 2 * frameWidth() + verticalHeader()->sizeHint().width() + verticalScrollBar()->sizeHint().width();
    for (int c = 0; c + 1 < columnCount(); ++c)
        width += std::min(c < m_declaredWidths.size() ? m_declaredWidths.at(c) : columnWidth(c), WidestColumn);
    if (columnCount() > 0)
        width += captionWidth(horizontalHeader(), columnCount() - 1);
    return {width, QTableWidget::minimumSizeHint().height()};
}

void CriteriaGrid::setAlwaysShowEditor(bool on)
{
    m_alwaysShowEditor = on;
}

void CriteriaGrid::commitEdit()
{
    // Only an editor that still exists and is open is committed; NoHint moves the cursor to no
    // other cell.
    if (m_editor && state() == EditingState) {
        QWidget *editor = m_editor;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void CriteriaGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableWidget::currentChanged(current, previous);
    if (current.isValid() && state() != EditingState) {
        // Decided once the change of cell has settled: the previous editor has closed and the
        // window has set the option for the new cell.
        QTimer::singleShot(0, this, [this, index = QPersistentModelIndex(current)] {
            // The persistent index and the currentIndex comparison drop the edit when the cell was
            // removed or the current cell moved again before the timer fired.
            if (m_alwaysShowEditor && index.isValid() && index == currentIndex() && state() != EditingState)
                edit(index);
        });
    }
}
