/*
 * Converts cell text between the CR LF line breaks the grid stores and the LF text a plain-text
 * editor works in. displayText shows cells in LF form. createEditor builds a frameless, wrapping
 * QTextEdit, keeps it in m_editor and reports its height through editorHeightWanted as the text
 * changes. setEditorData and setModelData convert on the way in and out. eventFilter makes plain
 * Enter commit, close and emit enterPressed, and makes Ctrl or Shift with Enter start a new line.
 */
#include "profilebuilder/celltextdelegate.h"

#include <QKeyEvent>
#include <QTextEdit>

CellTextDelegate::CellTextDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QString CellTextDelegate::toEditorText(const QString &cell)
{
    QString text = cell;
    // CR LF must go first: for "a\r\nb", replacing lone CRs first would give "a\n\nb" instead of
    // "a\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString CellTextDelegate::toCellText(const QString &edited)
{
    QString text = edited;
    // Works on a copy, so `edited` stays as it was: "a\nb" becomes "a\r\nb".
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QString CellTextDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // The cell is shown with LF breaks so that CR LF and lone CR both show as one line break.
    return QStyledItemDelegate::displayText(toEditorText(value.toString()), locale);
}

QWidget *CellTextDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &index) const
{
    auto *editor = new QTextEdit(parent);
    editor->setAcceptRichText(false);
    editor->setFrameShape(QFrame::NoFrame);
    // With no scroll bars and wrapping at the widget's width, long text makes the row taller
    // instead of scrolling inside the cell.
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setLineWrapMode(QTextEdit::WidgetWidth);
    // Tab moves focus instead of being typed into the cell.
    editor->setTabChangesFocus(true);
    editor->document()->setDocumentMargin(1);
    // m_editor is a QPointer, so openEditor returns null once this editor is destroyed.
    m_editor = editor;
    // The row is captured when the editor is made, so the grid must check it is still in range
    // before using it.
    const int row = index.row();
    connect(editor->document(), &QTextDocument::contentsChanged, this, [this, editor, row] {
        // The height is the document's height truncated to int, plus 2: a document 34.6 pixels
        // high asks for 36.
        emit editorHeightWanted(row, int(editor->document()->size().height()) + 2);
    });
    return editor;
}

void CellTextDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = static_cast<QTextEdit *>(editor);
    edit->setPlainText(toEditorText(index.data(Qt::EditRole).toString()));
    // The cursor is put at the end so typing adds to the existing text.
    edit->moveCursor(QTextCursor::End);
}

void CellTextDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QString edited = static_cast<QTextEdit *>(editor)->toPlainText();
    // An untouched cell keeps its exact text (a lone CR, say) instead of a normalised one.
    if (edited == toEditorText(index.data(Qt::EditRole).toString()))
        return;
    model->setData(index, toCellText(edited), Qt::EditRole);
}

void CellTextDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

bool CellTextDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *editor = qobject_cast<QTextEdit *>(object);
        if (editor && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter moves on; Ctrl+Enter or Shift+Enter starts a new line in the cell.
            if (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
                editor->insertPlainText(QStringLiteral("\n"));
                return true;
            }
            // The commit comes before the close so the typed text reaches the model before the
            // editor goes. enterPressed comes last, so the grid moves on from the cell that was
            // just closed.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            emit enterPressed();
            return true;
        }
    }
    // Other keys, including Enter with only the keypad modifier held, go to the base filter, which
    // handles Tab and Escape for the editor.
    return QStyledItemDelegate::eventFilter(object, event);
}
