/*
 * A dialog that edits one column of tag names. setNames fills the column and names reads it back.
 * The toolbar actions and the key filter add rows, remove rows and move between them, and most of
 * these open the editor on the current cell so typing can go on at once. A cell editor may still
 * be open when a button or key is pressed, so commitEditor writes its text into the model before a
 * delete, before Enter moves to the next row, and before the Update close. That way names also
 * sees the text being typed.
 */
#include "explorer/contentsindex/tedprofdlg.h"

#include "platform/help.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

Tedprofdlg::Tedprofdlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Edit Profile Tag Names"));
    auto *text = new QLabel(QStringLiteral("Use this utility to add, remove and edit the meta tag names used in the index profile"));
    text->setWordWrap(true);

    // The grid starts with one row, and setNames also keeps at least one.
    edgrid = new QTableWidget(1, 1, this);
    edgrid->horizontalHeader()->hide();
    edgrid->verticalHeader()->hide();
    edgrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    edgrid->verticalHeader()->setDefaultSectionSize(21);
    // Any trigger, including typing, opens the cell editor.
    edgrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    edgrid->setTabKeyNavigation(true);
    // eventFilter sees the grid's key presses before the grid handles them.
    edgrid->installEventFilter(this);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const QString &caption, const QString &hint, void (Tedprofdlg::*handler)()) {
        QAction *action = bar->addAction(caption);
        if (!hint.isEmpty())
            action->setToolTip(hint);
        connect(action, &QAction::triggered, this, handler);
    };
    add(QStringLiteral("&Help"), {}, &Tedprofdlg::BtnHelpClick);
    add(QStringLiteral("&Delete"), QStringLiteral("Delete the current entry"), &Tedprofdlg::BtnDeleteClick);
    add(QStringLiteral("&Add"), QStringLiteral("Add a new entry"), &Tedprofdlg::BtnAddClick);
    add(QStringLiteral("&Cancel"), QStringLiteral("Close without saving changes "), &Tedprofdlg::BtnRejectClick);
    add(QStringLiteral("&Update"), QStringLiteral("Close and save changes"), &Tedprofdlg::BtnFinishClick);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(edgrid, 1);
    layout->addWidget(bar);
    setFixedSize(458, 259);
}

void Tedprofdlg::setNames(const QStringList &names)
{
    // Even an empty list gives one blank row, so there is always a cell to type into.
    edgrid->setRowCount(std::max<int>(1, int(names.size())));
    for (int r = 0; r < edgrid->rowCount(); ++r)
        edgrid->setItem(r, 0, new QTableWidgetItem(r < names.size() ? names.at(r) : QString()));
    edgrid->setCurrentCell(0, 0);
}

QStringList Tedprofdlg::names() const
{
    QStringList out;
    for (int r = 0; r < edgrid->rowCount(); ++r) {
        const QTableWidgetItem *item = edgrid->item(r, 0);
        // A row without an item reads as empty text.
        out << (item ? item->text() : QString());
    }
    return out;
}

void Tedprofdlg::commitEditor()
{
    // What was typed into the open cell editor counts.
    const QModelIndex current = edgrid->currentIndex();
    // When no editor is open on the current cell, nothing is written.
    if (QWidget *editor = current.isValid() ? edgrid->indexWidget(current) : nullptr)
        edgrid->itemDelegate()->setModelData(editor, edgrid->model(), current);
}

void Tedprofdlg::editCurrent()
{
    if (QTableWidgetItem *item = edgrid->currentItem())
        edgrid->editItem(item);
}

bool Tedprofdlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != edgrid || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
        // The new row goes above the current one, or at the top when there is no current row.
        const int row = std::max(0, edgrid->currentRow());
        edgrid->insertRow(row);
        edgrid->setItem(row, 0, new QTableWidgetItem);
        edgrid->setCurrentCell(row, 0);
        editCurrent();
        return true;
    }
    // Only Ctrl+Delete removes a row. A plain Delete is left to the grid.
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
        BtnDeleteClick();
        return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
        commitEditor();
        // On the last row Enter stays there. For example, with 3 rows, row 2 goes to min(3, 2) =
        // 2.
        edgrid->setCurrentCell(std::min(edgrid->currentRow() + 1, edgrid->rowCount() - 1), 0);
        editCurrent();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tedprofdlg::BtnHelpClick()
{
    showHelp(QStringLiteral("fscout.hlp"), 672, this);
}

void Tedprofdlg::BtnDeleteClick()
{
    commitEditor();
    const int row = edgrid->currentRow();
    if (row < 0)
        return;
    // The only row is blanked rather than removed, so the grid keeps one row.
    if (edgrid->rowCount() == 1) {
        edgrid->setItem(0, 0, new QTableWidgetItem);
    } else {
        edgrid->removeRow(row);
        // Removing the last row, for example row 2 of 3, moves the current cell to row 1.
        edgrid->setCurrentCell(std::min(row, edgrid->rowCount() - 1), 0);
    }
    editCurrent();
}

void Tedprofdlg::BtnAddClick()
{
    // Add appends at the end, while the Insert key puts the row above the current one.
    const int row = edgrid->rowCount();
    edgrid->insertRow(row);
    edgrid->setItem(row, 0, new QTableWidgetItem);
    edgrid->setCurrentCell(row, 0);
    editCurrent();
}

void Tedprofdlg::BtnRejectClick()
{
    // Cancel closes without committing the open editor.
    reject();
}

void Tedprofdlg::BtnFinishClick()
{
    commitEditor();
    accept();
}
