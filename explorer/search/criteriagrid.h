#pragma once
// The criteria grid of the search window: the profile's captions in the header, one table row
// per data row, and the widths the profile declared kept for saving.
#include "explorer/shared/gridmodel.h"

#include <QPointer>
#include <QTableWidget>
#include <QVector>

class CriteriaGrid : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int RowHeight = 21;

    explicit CriteriaGrid(QWidget *parent = nullptr);

    // The whole profile, captions as row 0.
    GridModel toModel() const;
    void setModel(const GridModel &grid);

    QString cellText(int col, int dataRow) const;
    void setCellText(int col, int dataRow, const QString &text);

    // With the option on, entering a cell opens its editor at once.
    void setAlwaysShowEditor(bool on);
    bool alwaysShowEditor() const { return m_alwaysShowEditor; }
    // Puts the text of an open cell editor into its cell and closes the editor.
    void commitEdit();
    bool editing() const { return state() == EditingState; }

    // Room for every column but the last at its declared width and for the last one's caption.
    QSize minimumSizeHint() const override;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    friend class CriteriaGridDelegate;
    QPointer<QWidget> m_editor;
    QVector<int> m_declaredWidths;
    bool m_alwaysShowEditor = false;
};
