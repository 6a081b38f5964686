/*
 * Builds the schema editor dialog: a three-column grid of field name, input type and an edit
 * button, with row 0 as a fixed captions row, loaded and saved through GridTextFile. FieldDelegate
 * supplies an editor per column and turns Enter into a queued advanceCell, while the dialog's own
 * event filter does the same when the grid itself has focus. CurrentFile is the state the file
 * actions share: New sets it at once, Open sets it only after a full load, and Save refuses while
 * it is empty. Moving onto the third column hands the row's field name to the data editor, which
 * loads that field's value file or starts empty.
 */
#include "explorer/vocabulary/tsbld.h"

#include "explorer/shared/gridtextfile.h"
#include "explorer/vocabulary/tsrchfrm2.h"
#include "explorer/shared/vocabularyfiles.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/textfile.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

TSbld *Sbld = nullptr;

namespace {

// Also used as the editor's maximum length, so a typed name can never pass 30 characters, and the
// editor moves on exactly when the name reaches 30.
const int NameLength = 30;
const QString kFilter = QStringLiteral("Schema File (*.sbf);;All Files (*)");

// Column editors: a name of at most 30 characters that moves on when full, a type
// chosen from the three words or typed, and an edit box whose button opens the values.
class FieldDelegate : public QStyledItemDelegate {
public:
    FieldDelegate(TSbld *owner) : QStyledItemDelegate(owner), m_owner(owner) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Column 1 gets an editable combo box. The three words are offered, but any typed text is
        // kept, because setModelData stores currentText rather than an index.
        if (index.column() == 1) {
            auto *box = new QComboBox(parent);
            box->setEditable(true);
            box->addItems({QStringLiteral("DropDown"), QStringLiteral("Date"), QStringLiteral("Normal")});
            return box;
        }
        auto *edit = new QLineEdit(parent);
        if (index.column() == 0) {
            edit->setMaxLength(NameLength);
            // createEditor is const, but emitting the delegate's own signals needs a non-const
            // pointer, which the lambda captures.
            auto *self = const_cast<FieldDelegate *>(this);
            QObject::connect(edit, &QLineEdit::textEdited, edit, [self, edit](const QString &text) {
                // On the keystroke that brings the name to 30 characters, the text is committed
                // and the editor closes with EditNextItem, so typing goes on in the next cell
                // without a further key.
                if (text.size() >= NameLength) {
                    emit self->commitData(edit);
                    emit self->closeEditor(edit, QAbstractItemDelegate::EditNextItem);
                }
            });
        } else if (index.column() == 2) {
            // The trailing action shows as a button inside the line edit. It calls cgridClick,
            // which acts only when the current cell is in column 2 of a field row.
            QAction *open = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
            open->setText(QStringLiteral("..."));
            TSbld *owner = m_owner;
            QObject::connect(open, &QAction::triggered, owner, [owner] { owner->cgridClick(); });
        }
        Q_UNUSED(option);
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Combo editors take and give their text directly; every other editor falls back to the
        // default handling.
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            box->setEditText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && qobject_cast<QWidget *>(object)) {
                auto *editor = static_cast<QWidget *>(object);
                emit commitData(editor);
                // NoHint leaves the move to advanceCell, so the cursor steps once and not twice.
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // Enter goes on to the next cell once the editor has gone.
                QMetaObject::invokeMethod(m_owner, [owner = m_owner] { owner->advanceCell(); }, Qt::QueuedConnection);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TSbld *m_owner;
};

// Returns the one chosen path, or an empty string when the dialog is cancelled. In save mode a new
// name is accepted and .sbf is added when no suffix is typed; in open mode only an existing file
// can be chosen.
QString runDialog(QWidget *parent, const QString &title, const QString &dir, bool save)
{
    QFileDialog dlg(parent, title, dir, kFilter);
    dlg.setDefaultSuffix(QStringLiteral("sbf"));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

} // namespace

TSbld::TSbld(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Custom Field Editor"));
    resize(428, 400);

    // Starts with three rows of three columns. writeCaptions turns row 0 into captions, which
    // leaves two empty field rows.
    cgrid = new QTableWidget(3, 3, this);
    cgrid->setObjectName(QStringLiteral("cgrid"));
    cgrid->horizontalHeader()->hide();
    cgrid->verticalHeader()->hide();
    cgrid->verticalHeader()->setDefaultSectionSize(21);
    cgrid->setColumnWidth(0, 240);
    cgrid->setColumnWidth(1, 138);
    cgrid->setColumnWidth(2, 33);
    cgrid->setItemDelegate(new FieldDelegate(this));
    // AllEditTriggers opens an editor as soon as a cell becomes current, so stepping into column 2
    // shows the button editor at once.
    cgrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // This filter catches Return and Enter when the grid has focus and no editor is open; inside
    // an editor the delegate's filter handles them.
    cgrid->installEventFilter(this);
    writeCaptions();
    // Moving onto column 2, by keyboard or by mouse, opens the data editor straight away;
    // cgridClick itself skips row 0, so the row argument is not needed here.
    connect(cgrid, &QTableWidget::currentCellChanged, this, [this](int, int col) {
        if (col == 2)
            cgridClick();
    });

    auto act = [this](const QString &text, void (TSbld::*slot)()) {
        auto *a = new QAction(text, this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto *menu = new QMenuBar(this);
    QMenu *file = menu->addMenu(QStringLiteral("&File"));
    file->addAction(act(QStringLiteral("New ..."), &TSbld::BtnNewClick));
    file->addAction(act(QStringLiteral("Open ..."), &TSbld::BtnOpenClick));
    file->addAction(act(QStringLiteral("Save ..."), &TSbld::BtnSaveClick));
    file->addAction(act(QStringLiteral("Save As ..."), &TSbld::SaveAs1Click));
    file->addSeparator();
    file->addAction(act(QStringLiteral("E&xit"), &TSbld::BtnExitClick));
    QMenu *help = menu->addMenu(QStringLiteral("&Help"));
    help->addAction(act(QStringLiteral("Using the Custom Field Editor"), &TSbld::BtnHelpClick));
    help->addAction(act(QStringLiteral("About"), &TSbld::About1Click));

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each toolbar button gets its own action, connected to the same slot as the matching menu
    // item.
    const struct {
        const char *text, *hint;
        void (TSbld::*slot)();
    } buttons[] = {
        {"New", "Create New Schema", &TSbld::BtnNewClick},
        {"Open", "Open Existing Schema", &TSbld::BtnOpenClick},
        {"Save", "Save Current Schema", &TSbld::BtnSaveClick},
        {"Delete Row", "Delete Row", &TSbld::BtnDeleteClick},
        {"Add Row", "Add Row", &TSbld::BtnAddClick},
        {"Exit", "Exit the Custom Field Editor", &TSbld::BtnExitClick},
        {"Help", "Help with the custom field editor", &TSbld::BtnHelpClick},
    };
    for (const auto &b : buttons) {
        QAction *a = bar->addAction(QString::fromLatin1(b.text));
        a->setToolTip(QString::fromLatin1(b.hint));
        connect(a, &QAction::triggered, this, b.slot);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu);
    layout->addWidget(bar);
    layout->addWidget(cgrid, 1);

    // Replacing these function members changes how a path is chosen or how the data editor is
    // shown, without touching the slots that call them; the defaults run real modal dialogs.
    chooseOpenFile = [this](const QString &dir) { return runDialog(this, QStringLiteral("Open Schema"), dir, false); };
    chooseSaveFile = [this](const QString &dir) { return runDialog(this, QStringLiteral("Save As"), dir, true); };
    showDataEditor = [](TSrchFrm2 &editor) { editor.exec(); };
}

// An editor set through setDataEditor takes precedence. Otherwise the global SrchFrm2 is used;
// when that is null too, cgridClick returns without doing anything.
TSrchFrm2 *TSbld::dataEditor() const { return m_dataEditor ? m_dataEditor : SrchFrm2; }

void TSbld::writeCaptions()
{
    const QString captions[] = {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Edit")};
    // A grid emptied down to no rows gets its captions row back before the captions are written.
    if (cgrid->rowCount() < 1)
        cgrid->setRowCount(1);
    // Only the first three columns have captions; the second bound keeps captions[] from being
    // read past its end.
    for (int c = 0; c < cgrid->columnCount() && c < 3; ++c) {
        auto *item = new QTableWidgetItem(captions[c]);
        cgrid->setItem(0, c, item);
    }
    styleCaptionRow();
}

void TSbld::styleCaptionRow()
{
    // Row 0 is the fixed captions row.
    for (int c = 0; c < cgrid->columnCount(); ++c) {
        QTableWidgetItem *item = cgrid->item(0, c);
        if (!item) {
            item = new QTableWidgetItem;
            cgrid->setItem(0, c, item);
        }
        // Enabled but neither selectable nor editable, so the captions cannot be typed over; the
        // button colour sets the row apart from the fields.
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
    }
}

void TSbld::BtnNewClick()
{
    // The new file name is set at once, so Save works straight away and writes new.sbf in the
    // schemas folder.
    CurrentFile = VocabularyFiles::schemasFolder() + QStringLiteral("new.sbf");
    // Texts are cleared but the rows are kept, so the grid keeps its current size.
    for (int r = 0; r < cgrid->rowCount(); ++r)
        for (int c = 0; c < cgrid->columnCount(); ++c)
            if (QTableWidgetItem *item = cgrid->item(r, c))
                item->setText(QString());
    writeCaptions();
}

void TSbld::BtnOpenClick()
{
    // Cleared before the dialog opens, so after a cancelled or failed open there is no current
    // file and Save refuses until New, Open or Save As sets one.
    CurrentFile.clear();
    const QString chosen = chooseOpenFile(VocabularyFiles::schemasFolder());
    if (chosen.isEmpty())
        return;
    // Read into an empty grid: the schema on screen is replaced, not overlaid, and a
    // file that failed to load does not become the file a Save writes.
    GridModel grid(3, 3);
    try {
        GridTextFile::loadFromFile(grid, chosen);
    } catch (const FileError &) {
        appMessages().error(QStringLiteral("Error Opening Schema File"));
        return;
    }
    // The old texts go before toTable copies the loaded grid in. styleCaptionRow then makes row 0
    // read-only again, whatever toTable put there.
    cgrid->clearContents();
    GridTextFile::toTable(grid, *cgrid);
    styleCaptionRow();
    CurrentFile = chosen;
}

// The grid is built from the table at save time, so the file holds what is on screen at that
// moment.
void TSbld::saveTo(const QString &path) { GridTextFile::saveToFile(GridTextFile::fromTable(*cgrid), path); }

void TSbld::BtnSaveClick()
{
    if (CurrentFile.isEmpty()) {
        appMessages().error(QStringLiteral("You must open a file or create a new file to save a file"));
        return;
    }
    try {
        saveTo(CurrentFile);
    } catch (const FileError &) {
        appMessages().error(QStringLiteral("Error Saving Schema File"));
        return;
    }
    appMessages().information(CurrentFile + QStringLiteral(" Saved Successfully"));
}

void TSbld::SaveAs1Click()
{
    const QString chosen = chooseSaveFile(VocabularyFiles::schemasFolder());
    if (chosen.isEmpty())
        return;
    // CurrentFile moves to the chosen path before the write. After a failed Save As, a later Save
    // therefore targets that same new path.
    CurrentFile = chosen;
    try {
        saveTo(CurrentFile);
    } catch (const FileError &) {
        appMessages().error(CurrentFile + QStringLiteral(" Error Saving File"));
        return;
    }
    appMessages().information(CurrentFile + QStringLiteral(" Saved Successfully"));
}

void TSbld::BtnAddClick()
{
    const int row = cgrid->currentRow();
    // Never above the captions row.
    const int at = row < 0 ? cgrid->rowCount() : qMax(row, 1);
    cgrid->insertRow(at);
}

void TSbld::BtnDeleteClick()
{
    const int row = cgrid->currentRow();
    // The captions row stays whatever the cursor is on.
    if (row < 1)
        return;
    cgrid->removeRow(row);
}

void TSbld::BtnExitClick() { close(); }

void TSbld::BtnHelpClick() { showHelp(QStringLiteral("fscout.hlp"), 911, this); }

void TSbld::About1Click() { appMessages().information(QStringLiteral("Custom Field Editor\nVersion 1.01")); }

void TSbld::cgridClick()
{
    // The captions row is fixed: it names no field.
    if (cgrid->currentColumn() != 2 || cgrid->currentRow() < 1)
        return;
    TSrchFrm2 *editor = dataEditor();
    if (!editor)
        return;
    // A cell never typed into has no item. The name is then empty and goes to dataFilePath like
    // any other name.
    const QTableWidgetItem *nameItem = cgrid->item(cgrid->currentRow(), 0);
    const QString name = nameItem ? nameItem->text() : QString();
    // The name may come from a shared schema file: it must not reach outside data/.
    const QString path = VocabularyFiles::dataFilePath(name);
    // dataFilePath returns an empty path for a name it rejects, and the error text comes from the
    // same helper.
    if (path.isEmpty()) {
        appMessages().error(VocabularyFiles::unsafeNameText(name));
        return;
    }
    if (QFileInfo::exists(path)) {
        try {
            editor->loadValues(path);
        } catch (const FileError &e) {
            // Opening the editor now would let a Save replace the unread file.
            appMessages().error(e.text());
            return;
        }
    } else {
        // No value file exists yet, so the editor starts with an empty value list for the new
        // field.
        editor->terms1->clear();
    }
    // The path goes into the editor's read-only box. TSrchFrm2 copies it into CurrentDataFile when
    // it is shown, and that is the file its Save writes.
    editor->ComboBox1->setText(path);
    showDataEditor(*editor);
}

void TSbld::advanceCell()
{
    // Enter moves on left to right; in the last cell it opens a new row.
    int row = qMax(cgrid->currentRow(), 0), col = cgrid->currentColumn() + 1;
    if (col >= cgrid->columnCount()) {
        col = 0;
        ++row;
    }
    if (row >= cgrid->rowCount())
        cgrid->insertRow(cgrid->rowCount());
    cgrid->setCurrentCell(row, col);
}

bool TSbld::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the key, so the view does not also act on it.
    if (watched == cgrid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            advanceCell();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
