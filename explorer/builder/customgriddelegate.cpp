/*
 * Chooses each grid cell's editor through two callbacks given at construction: canEdit can refuse
 * a cell, and choice picks a normal, drop-down or date editor along with its values. setEditorData
 * and setModelData recognise the custom editors by widget type. Dates cross between the model and
 * the editor as text in dateFormat, in both directions.
 */
#include "explorer/builder/customgriddelegate.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>

CustomGridDelegate::CustomGridDelegate(ChoiceFunction choice, PermissionFunction canEdit, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_choice(std::move(choice))
    , m_canEdit(std::move(canEdit))
{
}

QWidget *CustomGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    // A null canEdit allows every cell. Returning nullptr means no editor opens for that cell.
    if (m_canEdit && !m_canEdit(index.column(), index.row()))
        return nullptr;
    // Without a choice callback, the default Choice, a normal editor, is used.
    const Choice choice = m_choice ? m_choice(index.column(), index.row()) : Choice {};
    switch (choice.editor) {
    case Editor::DropDown: {
        auto *combo = new QComboBox(parent);
        // The combo is not editable, so only the listed values can be picked.
        combo->setEditable(false);
        combo->addItems(choice.values);
        combo->setProperty("brctEditor", QStringLiteral("DropDown"));
        return combo;
    }
    case Editor::Date: {
        auto *edit = new QDateEdit(parent);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(dateFormat());
        edit->setProperty("brctEditor", QStringLiteral("Date"));
        return edit;
    }
    case Editor::Normal:
        break;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void CustomGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // findText gives -1 for a cell value not in the list, which leaves the combo with no
        // selection.
        combo->setCurrentIndex(combo->findText(text));
        return;
    }
    if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        QDate d = QDate::fromString(text, dateFormat());
        // Text that does not parse in dateFormat, such as "soon", opens the editor on the current
        // date instead.
        date->setDate(d.isValid() ? d : QDate::currentDate());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CustomGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // With no item selected nothing is written, so a value not in the list survives opening
        // and closing the drop-down.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        // Dates are stored as text in dateFormat, the same form that setEditorData parses back.
        model->setData(index, date->date().toString(dateFormat()), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
