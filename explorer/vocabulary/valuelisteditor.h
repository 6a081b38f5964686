#pragma once
// What the List Editor and the Custom Field Data Editor share: a memo of values, one
// a line, under a toolbar with Cut, Copy, Paste, Save, Exit and Help.
#include <QDialog>
#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QToolBar;
class QVBoxLayout;

class ValueListEditor : public QDialog {
    Q_OBJECT
public:
    QPlainTextEdit *terms1 = nullptr;

    // The memo's values: its lines, the empty line after a final line end not counted.
    QStringList values() const;
    void setValues(const QStringList &values);
    // Loads a value list file into the memo; throws FileError and leaves the memo as it was.
    void loadValues(const QString &path);

    void ctClick();
    void cpClick();
    void ptClick();
    void RzToolbarButton1Click(); // Save
    void RzToolbarButton2Click(); // Exit
    void RzToolbarButton3Click(); // Help

protected:
    ValueListEditor(int helpContext, const QString &saveErrorPrefix, QWidget *parent);
    // Builds the toolbar with `chooser` (the window's ComboBox1) at its left.
    void buildLayout(QWidget *chooser);
    // The file Save writes; "N" when none is chosen.
    virtual QString currentFile() const = 0;
    // Called when Save finds no file: a window may say more than the default message.
    virtual void reportNoFile();

private:
    int m_helpContext;
    QString m_saveErrorPrefix;
};
