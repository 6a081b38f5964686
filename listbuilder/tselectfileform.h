#pragma once
// The list builder's one window: browse folders, collect full file paths and save
// them as a path list file (.bdq).
#include <QMainWindow>
#include <QElapsedTimer>
#include <QStringList>

#include <functional>

class CollectedList;
struct WalkResult;
class QAction;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QTreeView;

class TSelectFileForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TSelectFileForm(QWidget *parent = nullptr);
    ~TSelectFileForm() override;

    // The file dialogs; each returns the chosen file or an empty text when cancelled.
    // Tests replace them.
    std::function<QString()> chooseLoadFile;
    std::function<QString()> chooseSaveFile;

    CollectedList *collected() const { return m_list; }
    const QStringList &includeList() const { return m_inc; }
    QString folder() const { return m_folder; }
    // Selects `folder` in the directory list, which refills the explorer file list.
    void setCurrentFolder(const QString &folder);
    QString statusText() const;
    QStringList explorerFiles() const;

public slots:
    void bbLoadClick();
    void bbSaveClick();
    void Button1Click();
    void bbIncludeClick();
    void bbCloseClick();
    void RzToolbarButton4Click();
    void About1Click();
    void RzToolbarButton10Click();
    void FileListBoxKeyUp();
    void bbAddFilesClick();
    void RzToolbarButton11Click();
    void ListView1DragDrop();
    void bbAddDirectoryClick();
    void ListView1KeyUp();
    void DirectoryListBox1Change();
    void btnAddToListClick();
    void RzToolbarButton6Click();
    void IncLstKeyUp();
    void IncLstDblClick();
    void btnDoneClick();
    void RzToolbarButton8Click();
    void ShowHideEditPnl(bool show);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void FormCreate();
    void updateStatus();
    void showIncludeList();
    void addToCollected(const QStringList &batch);
    void deleteSelectedExplorerFiles();
    void deleteSelectedExtensions();
    void reportLeftOut(const WalkResult &walk);
    void fillDriveCombo();
    bool writeList(const QString &path);
    QString listTempFolder() const;

    QString AppDir;
    QString m_helpFile;
    QString m_folder;
    QStringList m_inc;   // the include list in use (IncLst shows it)
    QStringList ListBox1; // the hidden batch list: the batch one command adds
    QElapsedTimer m_followCurrent; // set when a folder is chosen
    bool m_settingFolder = false;

    CollectedList *m_list = nullptr;
    QFileSystemModel *m_dirModel = nullptr;
    QComboBox *DriveComboBox1 = nullptr;
    QTreeView *DirectoryListBox1 = nullptr;
    QListWidget *FileListBox = nullptr;
    QWidget *m_explorerBar = nullptr;
    QCheckBox *m_subdirs = nullptr;
    QListView *ListView1 = nullptr;
    QLabel *m_status = nullptr;
    QWidget *EditPnl = nullptr;
    QLineEdit *edIncLst = nullptr;
    QListWidget *IncLst = nullptr;

    QAction *m_load = nullptr, *m_loadMenu = nullptr;
    QAction *m_save = nullptr, *m_saveMenu = nullptr;
    QAction *m_clear = nullptr, *m_clearMenu = nullptr;
    QAction *m_include = nullptr, *m_includeMenu = nullptr;
    QAction *m_addFilesMenu = nullptr, *m_addDirMenu = nullptr;
};
