/*
 * An editable two-column table of rules whose hidden row 0 holds the captions that the header
 * displays. RuleCellDelegate edits a cell with a multi-line text box or a single line, following
 * the grid's multiLine flag, and turns Enter into commit, close and moveNext. Outside an edit,
 * keys add and remove rows and copy, cut or paste a rectangle through CellClipboard. toModel and
 * fromModel move the contents to and from GridModel through GridTextFile, with fromModel restoring
 * the captions, the hidden row and the row heights.
 */
#include "explorer/verify/rulegrid.h"

#include "explorer/shared/cellclipboard.h"
#include "explorer/shared/gridmodel.h"
#include "explorer/shared/gridtextfile.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>

namespace {

qsizetype firstBreak(const QString &text)
{
    // The earliest line break of either kind, or -1: "a\r\nb" gives 1, "ab" gives -1.
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    if (cr < 0)
        return lf;
    return lf < 0 ? cr : qMin(cr, lf);
}

// Edits a cell as one line or as several.
class RuleCellDelegate : public QStyledItemDelegate {
public:
    explicit RuleCellDelegate(RuleGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return RuleGrid::shownText(value.toString(), m_grid->multiLine());
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Returning no editor refuses the edit: the caption row, and column 0 while names are
        // protected.
        if (!m_grid->canEditCell(index.column(), index.row()))
            return nullptr;
        QWidget *editor = nullptr;
        if (m_grid->multiLine()) {
            auto *memo = new QPlainTextEdit(parent);
            // Tab moves to the next widget instead of typing a tab into the cell.
            memo->setTabChangesFocus(true);
            editor = memo;
        } else {
            editor = new QLineEdit(parent);
        }
        // The filter sees Enter before the editor does; const_cast is needed because createEditor
        // is const and installEventFilter takes a non-const object.
        editor->installEventFilter(const_cast<RuleCellDelegate *>(this));
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Stored line ends are CR LF; the text box gets LF and setModelData turns LF back into CR
        // LF, so "a\r\nb" survives an edit unchanged.
        const QString text = index.data(Qt::EditRole).toString();
        if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
            memo->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        else if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(RuleGrid::shownText(text, false));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
            model->setData(index, memo->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
        } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            // Only the first line was shown. What the user sees is what is kept: a changed line
            // replaces the whole value; one left as it was keeps the lines it hid.
            const QString old = index.data(Qt::EditRole).toString();
            if (line->text() != RuleGrid::shownText(old, false))
                model->setData(index, line->text());
        }
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Enter without Ctrl commits, closes and moves on; with Ctrl the key goes on to the
            // editor.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ControlModifier)) {
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_grid->moveNext();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    RuleGrid *m_grid;
};

} // namespace

RuleGrid::RuleGrid(QWidget *parent)
    : QTableWidget(5, 2, parent)
{
    // Row 0 keeps the captions for the file; the header shows them, so columns can be
    // resized with the mouse.
    setRowHidden(0, true);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    // Column 1 fills the remaining width; setAutoSize turns this off, and fromModel reads it as
    // the auto-size flag.
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(0, 300);
    setColumnWidth(1, 258);
    setWordWrap(true);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new RuleCellDelegate(this));
    // A click starts editing the cell.
    connect(this, &QTableWidget::clicked, this, [this](const QModelIndex &index) {
        // Skipped while an editor is open, so a click does not restart an edit already in
        // progress.
        if (index.isValid() && state() != QAbstractItemView::EditingState)
            edit(index);
    });
}

QString RuleGrid::shownText(const QString &text, bool multiLine)
{
    if (multiLine)
        return text;
    // Single-line text ends at the first break: "x\ny" is shown as "x".
    const qsizetype cut = firstBreak(text);
    return cut < 0 ? text : text.left(cut);
}

void RuleGrid::setMultiLine(bool on)
{
    m_multiLine = on;
    // Taller rows for multi-line text; the repaint makes displayText run again in the new mode.
    setDefaultRowHeight(on ? 30 : 18);
    viewport()->update();
}

void RuleGrid::setDefaultRowHeight(int height)
{
    m_rowHeight = height;
    verticalHeader()->setDefaultSectionSize(height);
    for (int r = 1; r < rowCount(); ++r)
        setRowHeight(r, height);
}

void RuleGrid::setAutoSize(bool on)
{
    horizontalHeader()->setStretchLastSection(!on);
    // With auto size on, column widths follow the contents instead of the last column stretching.
    if (on)
        resizeColumnsToContents();
}

bool RuleGrid::canEditCell(int col, int row) const
{
    if (row < 1)
        return false; // the captions
    return !(m_protectName && col == 0);
}

QString RuleGrid::cellText(int row, int col) const
{
    // A cell that never held text has no item and reads as empty.
    const QTableWidgetItem *it = item(row, col);
    return it ? it->text() : QString();
}

void RuleGrid::setCellText(int row, int col, const QString &text)
{
    if (QTableWidgetItem *it = item(row, col))
        it->setText(text);
    else
        setItem(row, col, new QTableWidgetItem(text)); // owned by the table
}

GridModel RuleGrid::toModel() const
{
    GridModel grid = GridTextFile::fromTable(*this);
    // The model is marked multi-line whatever the grid's own display mode is.
    grid.setMultiLine(true);
    return grid;
}

void RuleGrid::fromModel(const GridModel &grid)
{
    // Rows are sized to the model before its cells are copied in.
    setRowCount(grid.rowCount());
    GridTextFile::toTable(grid, *this);
    QStringList captions;
    for (int c = 0; c < columnCount(); ++c)
        captions << grid.cell(c, 0);
    // The header shows row 0's captions, and row 0 is hidden again because its text is now in the
    // table.
    setHorizontalHeaderLabels(captions);
    setRowHidden(0, true);
    for (int r = 1; r < rowCount(); ++r)
        setRowHeight(r, m_rowHeight);
    // A stretched last section means auto size is off; otherwise the new contents set the widths.
    if (!horizontalHeader()->stretchLastSection())
        resizeColumnsToContents();
}

void RuleGrid::endCellEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // The open editor is the visible line or text box on the viewport.
    QWidget *editor = nullptr;
    for (QWidget *child : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if ((qobject_cast<QLineEdit *>(child) || qobject_cast<QPlainTextEdit *>(child)) && child->isVisible())
            editor = child;
    if (!editor)
        return;
    QAbstractItemDelegate *delegate = itemDelegate();
    // Commit before close: closing the editor alone does not store the typed text, so a caller
    // reading the cells next would miss it.
    Q_EMIT delegate->commitData(editor);
    Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void RuleGrid::insertRuleRow()
{
    // With no current row (-1) the row goes in at 1; otherwise it goes above the current row,
    // never above the captions. Example: with five rows and current row 3, the new row is 3 and
    // the old row 3 becomes 4.
    const int row = qBound(1, currentRow(), rowCount());
    insertRow(row);
    setRowHeight(row, m_rowHeight);
    setCurrentCell(row, qMax(0, currentColumn()));
}

void RuleGrid::removeRuleRow()
{
    const int row = currentRow();
    // Only rule rows are removed; the caption row and an invalid current row are ignored.
    if (row >= 1 && row < rowCount())
        removeRow(row);
}

void RuleGrid::moveNext()
{
    // From the caption row or no row, moving starts in row 1. Example: five rows at (4, 1): column
    // 2 wraps to 0 in row 5, which is appended, giving (5, 0).
    int row = qMax(1, currentRow());
    int col = currentColumn() + 1;
    if (col >= columnCount()) {
        col = 0;
        ++row;
    }
    if (row >= rowCount()) {
        insertRow(rowCount());
        setRowHeight(rowCount() - 1, m_rowHeight);
        row = rowCount() - 1;
    }
    setCurrentCell(row, col);
}

void RuleGrid::keyPressEvent(QKeyEvent *event)
{
    if (state() != QAbstractItemView::EditingState) {
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            moveNext();
            return;
        case Qt::Key_Insert:
            // Only the plain key acts here; Insert or Delete with a modifier falls through to the
            // table.
            if (!event->modifiers()) {
                insertRuleRow();
                return;
            }
            break;
        case Qt::Key_Delete:
            if (!event->modifiers()) {
                // The only rule row is emptied instead, so the grid keeps one.
                if (rowCount() == 2 && currentRow() == 1) {
                    for (int c = 0; c < columnCount(); ++c)
                        setCellText(1, c, QString());
                } else {
                    removeRuleRow();
                }
                return;
            }
            break;
        case Qt::Key_C:
            if (ctrl) {
                copyCells(false);
                return;
            }
            break;
        case Qt::Key_X:
            if (ctrl) {
                copyCells(true);
                return;
            }
            break;
        case Qt::Key_V:
            if (ctrl) {
                pasteCells();
                return;
            }
            break;
        default:
            break;
        }
    }
    // Other keys reach the table, where the AnyKeyPressed trigger starts an edit.
    QTableWidget::keyPressEvent(event);
}

void RuleGrid::copyCells(bool cut)
{
    QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    // Without a selection, the current cell is copied alone.
    if (ranges.isEmpty() && currentRow() >= 0 && currentColumn() >= 0)
        ranges << QTableWidgetSelectionRange(currentRow(), currentColumn(), currentRow(), currentColumn());
    if (ranges.isEmpty())
        return;
    // Only the first selected range is copied.
    const QTableWidgetSelectionRange range = ranges.first();
    QList<QStringList> rows;
    for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
        QStringList cells;
        for (int c = range.leftColumn(); c <= range.rightColumn(); ++c)
            cells << cellText(r, c);
        rows << cells;
    }
    QApplication::clipboard()->setText(CellClipboard::encode(rows));
    if (!cut)
        return;
    // Cut empties only cells that may be edited, so captions and protected names stay.
    for (int r = range.topRow(); r <= range.bottomRow(); ++r)
        for (int c = range.leftColumn(); c <= range.rightColumn(); ++c)
            if (canEditCell(c, r))
                setCellText(r, c, QString());
}

void RuleGrid::pasteCells()
{
    const int top = currentRow();
    const int left = currentColumn();
    // Paste starts at the current cell; nothing is pasted without one.
    if (top < 0 || left < 0)
        return;
    const QList<QStringList> rows = CellClipboard::decode(QApplication::clipboard()->text());
    // Text past the last row or column is dropped: no rows are added, and refused cells are
    // skipped.
    for (int i = 0; i < rows.size() && top + i < rowCount(); ++i)
        for (int j = 0; j < rows.at(i).size() && left + j < columnCount(); ++j)
            if (canEditCell(left + j, top + i))
                setCellText(top + i, left + j, rows.at(i).at(j));
}
