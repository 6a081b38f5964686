#pragma once
// The contents index builder: finds the Office documents under a start folder, reads
// the chosen tags of each, groups them by the classification tag in a check tree and
// writes HTML contents pages for the checked ones.
#include "explorer/contentsindex/categoryindex.h"
#include "explorer/contentsindex/indexentrywriter.h"
#include "explorer/contentsindex/indexreadpass.h"
#include "explorer/contentsindex/indexsettings.h"
#include "explorer/contentsindex/tagselection.h"

#include <QDialog>
#include <QSet>
#include <QStringList>
#include <functional>

class FolderWalker;
struct FoundFile;
class ProgressSink;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;

class TmetaIdxForm : public QDialog {
    Q_OBJECT
public:
    explicit TmetaIdxForm(QWidget *parent = nullptr);
    ~TmetaIdxForm() override;

    // The private message the window posts itself when the file search has finished.
    static const int ListBuildCompleteMessage; // QEvent::User + 12

    // Toolbar and menu commands.
    QAction *HelpButton = nullptr;
    QAction *DefProfButton = nullptr;
    QAction *newButton = nullptr;
    QAction *StopButton = nullptr;
    QAction *FindButton = nullptr;
    QAction *SaveProfile1 = nullptr;
    QAction *SaveSettings1 = nullptr;
    QAction *OutputSettings1 = nullptr;

    QTabWidget *SearchPageControl = nullptr;
    QWidget *SimpleTabSheet = nullptr;
    QWidget *FoundTabSheet = nullptr;
    QComboBox *FileTypeComboBox = nullptr;
    QLineEdit *StartingLocBrowseEdit = nullptr;
    QToolButton *RzToolbarButton1 = nullptr;
    QCheckBox *cbIncSubDirs = nullptr;
    QCheckBox *cbUsePath = nullptr;
    QComboBox *ProfilesComboBox = nullptr; // never shown
    QComboBox *dtagcmb = nullptr;
    QComboBox *ctagcmb = nullptr;
    QListWidget *atagclst = nullptr;
    QPushButton *btnSelAll = nullptr;
    QPushButton *btnClrAll = nullptr;
    QProgressBar *SrchAnimate = nullptr;
    QPlainTextEdit *p1Memo = nullptr;
    QPlainTextEdit *p2Memo = nullptr;
    QTreeWidget *fftv = nullptr;
    QPushButton *IndexBtn = nullptr;

    // State of the window.
    QStringList FoundFiles;
    QStringList DisplayTags;
    CategoryIndex categoryIndex;
    QString ProfileDir;
    QString DefaultProfileName;
    QString CurrentProfileName;
    bool BuildRunning = false;
    bool UseDrivePath = true;
    TagSelection tags;
    IndexSettings settings; // the output options live in settings.output
    IndexReadReport lastRead;

    static bool MultiPageMode;

    QString DescriptionTag() const { return tags.DescriptionTag; }
    QString ClassificationTag() const { return tags.ClassificationTag; }
    bool foundTabShown() const;
    bool reading() const { return m_reading; }

    // Hooks: the folder dialog (start -> chosen folder or ""), opening the index page,
    // and the progress of the reading pass (the progress window when unset).
    std::function<QString(const QString &)> chooseFolder;
    std::function<void(const QString &)> openPage; // says itself when the page cannot be shown
    ProgressSink *progressSink = nullptr;

    void FormCreate();
    void FormClose();
    void FindButtonClick();
    void StopButtonClick();
    void DefProfButtonClick();
    void newButtonClick();
    void Contents1Click();
    void About1Click();
    void Close1Click();
    void RzToolbarButton1Click();
    void StartingLocBrowseEditExit();
    void cbUsePathClick();
    void OutputSettings1Click();
    void dtagcmbChange(int index);
    void ctagcmbChange(int index);
    void atagclstClickCheck(int index);
    void btnSelAllClick();
    void btnClrAllClick();
    void IndexBtnClick();
    void SrchAnimateStart();
    void SrchAnimateStop();
    void metaFileGrepFound(const QList<FoundFile> &batch);
    void metaFileGrepFinished();
    void metaFileGrepCancel();
    void ListBuildComplete(quint64 run);

    bool LoadIndexProfile(const QString &name);
    void SaveIndexProfile();
    void GetIndexSettings();
    void SaveIndexSettings(bool all);
    void FillFileTypes();
    QString FileMaskOfType() const;
    static bool IsDirectory(const QString &path);

    // Takes the tag editor's names into the tag list, as its "&Update" does.
    void applyProfileEdit(const QStringList &names);
    // The dialog the edit command runs; replaced by tests.
    std::function<bool(QStringList &)> runTagEditor;
    std::function<bool(IndexOutputSettings &)> runOutputSettings;

    void done(int result) override;

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildUi();
    void applySettingsToControls();
    void takeSettingsFromControls();
    void refreshTagControls();
    void setFoundTabShown(bool shown);
    QList<IndexTreeNode> treeNodes() const;
    bool mayClose();

    FolderWalker *m_walker = nullptr;
    QSet<QString> m_found;
    QString m_masks;
    quint64 m_run = 0;
    bool m_reading = false;
    bool m_closing = false;
    IndexEntrySettings m_readSettings; // taken when the list build started
};

extern TmetaIdxForm *metaIdxForm;
