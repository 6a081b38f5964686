#pragma once
// "Edit Profile Tag Names": one column of tag names to add, remove and edit.
#include <QDialog>
#include <QStringList>

class QTableWidget;

class Tedprofdlg : public QDialog {
    Q_OBJECT
public:
    explicit Tedprofdlg(QWidget *parent = nullptr);

    QTableWidget *edgrid = nullptr;

    // Fills the column (at least one row).
    void setNames(const QStringList &names);
    // The column's texts, with what is being typed into the current cell.
    QStringList names() const;

    void BtnHelpClick();
    void BtnDeleteClick();
    void BtnAddClick();
    void BtnRejectClick();
    void BtnFinishClick();

protected:
    // Insert adds a row, Ctrl+Delete removes one, Enter moves to the next row.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void editCurrent();
    void commitEditor();
};
