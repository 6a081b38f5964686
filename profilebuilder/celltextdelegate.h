#pragma once
// Shows and edits the multi-line cells of the profile grid. Cells keep line breaks as
// CR LF, the form the grid text file and the Windows programs use; the editor works in LF.
#include <QPointer>
#include <QStyledItemDelegate>

class CellTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellTextDelegate(QObject *parent = nullptr);

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // The editor open now, if any.
    QWidget *openEditor() const { return m_editor; }

    static QString toEditorText(const QString &cell); // CR LF and lone CR become LF
    static QString toCellText(const QString &edited); // LF becomes CR LF

signals:
    // Enter without a modifier in the editor: the edit is committed and closed.
    void enterPressed();
    // The text being typed needs this many pixels of row height.
    void editorHeightWanted(int row, int height) const;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    mutable QPointer<QWidget> m_editor;
};
