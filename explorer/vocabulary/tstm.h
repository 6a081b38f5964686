#pragma once
// The Subject Tree Manager: creates and edits subject tree files (.bstf).
#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QPlainTextEdit;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

class Tstm : public QDialog {
    Q_OBJECT
public:
    explicit Tstm(QWidget *parent = nullptr);

    // The file dialogs as the manager keeps them: the current file is OpenDialog.FileName.
    struct FileDialog {
        QString FileName;
        QString InitialDir;
    };
    FileDialog OpenDialog1, SaveDialog1;
    // Run a dialog: return the chosen path, or an empty text when cancelled.
    std::function<QString(const FileDialog &)> chooseOpenFile, chooseSaveFile;

    QTreeWidget *TreeView1 = nullptr;
    QPlainTextEdit *Note = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QAction *Save1 = nullptr; // enabled state = the tree's changed flag
    QAction *Autosort1 = nullptr;
    QAction *FullDescription1 = nullptr;
    const QString CreationCaption = QStringLiteral("Brindlecote Subject Tree Manager");

    bool changed() const;
    QString statusText() const;

    void New1Click();
    void Open1Click();
    bool Save1Click(); // true when the tree was written
    bool SaveAs1Click();
    void Exit1Click();
    void AddItemClick();
    void AddSubItemClick();
    void RenameClick();
    void DeleteClick();
    void Autosort1Click();
    void FullDescription1Click();
    void HelpClick();
    void AboutClick();
    // The user accepted an in-place edit of `item`.
    void TreeView1Edited(QTreeWidgetItem *item);
    bool holds(const QTreeWidgetItem *item) const;

    // Yes saves (and stops when saving does not happen), No goes on, Cancel stops.
    bool savePrompt();

    // Closing by Exit or the close box runs the save prompt first.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setChanged(bool on);
    void refreshStatus();
    void startEditing(QTreeWidgetItem *item);
    bool writeTree(const QString &path);
    void sortTree(QTreeWidgetItem *parent, bool recursive);
    void updateCaption();

    bool m_shown = false;
    bool m_editCommitted = false;
    QTreeWidgetItem *m_lastChanged = nullptr; // the node whose text the last edit set
    QTreeWidgetItem *m_editedItem = nullptr;
};
