#pragma once
// The Custom Field Editor: defines custom-field schemas (schemas/<name>.sbf), each a
// list of custom property names with an input type, and opens the drop-down values
// of a field (data/<name>.dat) in the Custom Field Data Editor.
#include <QDialog>
#include <QString>

#include <functional>

class QTableWidget;
class TSrchFrm2;

class TSbld : public QDialog {
    Q_OBJECT
public:
    explicit TSbld(QWidget *parent = nullptr);

    // Row 0 holds the captions "Name", "Type", "Edit"; rows 1.. the fields.
    QTableWidget *cgrid = nullptr;
    // The schema being edited (the Open dialog's file name); empty when none.
    QString CurrentFile;

    // The data editor to fill; the run's SrchFrm2 unless set.
    void setDataEditor(TSrchFrm2 *editor) { m_dataEditor = editor; }
    TSrchFrm2 *dataEditor() const;

    // Dialogs: return the chosen path, or an empty text when cancelled.
    std::function<QString(const QString &initialDir)> chooseOpenFile, chooseSaveFile;
    // Shows the filled data editor modally.
    std::function<void(TSrchFrm2 &)> showDataEditor;

    void BtnNewClick();
    void BtnOpenClick();
    void BtnSaveClick();
    void SaveAs1Click();
    void BtnDeleteClick();
    void BtnAddClick();
    void BtnExitClick();
    void BtnHelpClick();
    void About1Click();
    void cgridClick();
    // Enter: the next cell, left to right; past the last cell a new row.
    void advanceCell();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeCaptions();
    void styleCaptionRow();
    void saveTo(const QString &path); // throws FileError
    TSrchFrm2 *m_dataEditor = nullptr;
};

// The run's instance, created at start-up.
extern TSbld *Sbld;
