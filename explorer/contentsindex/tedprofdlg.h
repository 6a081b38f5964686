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

private:
    void editCurrent();
    void commitEditor();
};
