#pragma once
// Cell editors of the builder's custom-property grid: the normal editor, a drop-down list
// that only offers its values, or a date editor, as the schema's field types choose.
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

class CustomGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Editor { Normal, DropDown, Date };
    struct Choice {
        Editor editor = Editor::Normal;
        QStringList values; // DropDown
    };
    using ChoiceFunction = std::function<Choice(int col, int row)>;
    using PermissionFunction = std::function<bool(int col, int row)>;

    CustomGridDelegate(ChoiceFunction choice, PermissionFunction canEdit, QObject *parent = nullptr);

    // The text form in which the date editor writes a date.
    static QString dateFormat() { return QStringLiteral("yyyy-MM-dd"); }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    ChoiceFunction m_choice;
    PermissionFunction m_canEdit;
};
