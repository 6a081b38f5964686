#pragma once
// The search window: finds Office documents under a folder whose properties match the
// criteria of a search profile, and hands the found documents to the builder or the desktop.
#include "explorer/search/matchpass.h"
#include "explorer/search/resulthandover.h"

#include <QDialog>
#include <QEvent>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class CriteriaGrid;
class FileSearch;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class SearchAnimation;
class UrlLabel;

class TmetaSrchForm : public QDialog {
    Q_OBJECT
public:
    // The window's private message: the file search has ended and the reading pass may start.
    static constexpr QEvent::Type SearchCompleteEvent = QEvent::Type(QEvent::User + 11);
    static constexpr int HelpContext = 7999;
    static const QString NoFilesFound;     // "No Files Found..."
    static const QString NothingOpened;    // every found document failed to open

    explicit TmetaSrchForm(QWidget *parent = nullptr);
    ~TmetaSrchForm() override;

    // How the builder and the verify window are shown; tests replace it to look at them instead.
    static std::function<void(QDialog &)> runModal;
    // The folder dialog; returns the chosen folder or "" when cancelled.
    static std::function<QString(QWidget *parent, const QString &title, const QString &start)> chooseFolder;

    // Profiles and settings.
    QString ProfileDir;
    QString DefaultProfileName;
    QString CurrentProfileName;
    void ListProfiles();
    void LoadProfile(const QString &name); // throws FileError; the grid and current profile then stay
    void SaveProfile();
    void GetSettings();
    void SaveSettings(bool all);

    // Search state.
    QStringList FoundFiles() const;
    QList<SearchCriterion> SearchCriteria;
    QStringList MatchedFiles;
    bool SearchRunning = false;
    bool ExactMatchOnly = false;
    bool reading() const { return m_reading; }
    bool busy() const; // a walk, a posted end or a reading pass has not returned yet
    bool handingOver() const { return m_handingOver; }

    // The result list's items, in list order.
    QList<ResultItem> resultItems(bool selectedOnly) const;

    // Controls.
    QToolButton *HelpButton = nullptr;
    QToolButton *DefProfButton = nullptr;
    QToolButton *newSrchButton = nullptr;
    QToolButton *StopButton = nullptr;
    QToolButton *FindButton = nullptr;
    SearchAnimation *SrchAnimate = nullptr;
    QMenuBar *MainMenu = nullptr;
    QAction *Close1 = nullptr;
    QAction *SaveProfile1 = nullptr;
    QAction *SaveSettings1 = nullptr;
    QAction *Contents1 = nullptr;
    QTabWidget *SearchPageControl = nullptr;
    QWidget *SimpleTabSheet = nullptr;
    QWidget *AdvancedTabSheet = nullptr;
    QWidget *FoundTabSheet = nullptr;
    QComboBox *FileTypeComboBox = nullptr;
    QLineEdit *StartingLocBrowseEdit = nullptr;
    QToolButton *getdir = nullptr;
    QCheckBox *cbIncSubDirs = nullptr;
    QCheckBox *cbExactMatch = nullptr;
    QComboBox *ProfilesComboBox = nullptr;
    CriteriaGrid *SrchProfGrid = nullptr;
    QPlainTextEdit *p1Memo = nullptr;
    QPlainTextEdit *p2Memo = nullptr;
    QTreeWidget *FoundFileListView = nullptr;
    QToolButton *metadataButton = nullptr;
    QToolButton *extractButton = nullptr;
    QToolButton *openButton = nullptr;
    UrlLabel *openfilelbl = nullptr;

public Q_SLOTS:
    void FindButtonClick();
    void StopButtonClick();
    void newSrchButtonClick();
    void DefProfButtonClick();
    void Contents1Click();
    void Close1Click();
    void SaveProfile1Click();
    void SaveSettings1Click();
    void getdirClick();
    void cbExactMatchClick();
    void ProfilesComboBoxChange();
    void SearchPageControlChange();
    void SrchProfGridSelectCell(int row, int col);
    void metadataButtonClick();
    void extractButtonClick();
    void openButtonClick();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    // Marks a hand-over's reading pass; commands are disabled meanwhile.
    struct HandingOver {
        explicit HandingOver(TmetaSrchForm &form);
        ~HandingOver();
        TmetaSrchForm &form;
    };

    void FormCreate();
    void FormClose();
    void closing(); // once, however the window closes
    bool deferClose(); // during the reading pass: stop it and close when it returns
    void metaFileGrepFinished();
    void metaFileGrepCancel();
    void SearchComplete(quint64 run);
    void canonicaliseGrid();
    void updateCommands();
    void setSaveAllowed(bool allowed);
    bool closedAfterHandOver(); // closing was asked for during the hand-over: close now
    bool idle() const { return !m_reading && !m_handingOver; } // no reading pass, no hand-over
    void showResults(const MatchReport &report);
    void chooseProfileEntry(const QString &name);

    FileSearch *m_search = nullptr;
    quint64 m_run = 0; // numbers the searches, so a late end of an old one is ignored
    bool m_completePending = false;
    bool m_reading = false;
    bool m_closeAsked = false;
    bool m_closed = false;
    bool m_handingOver = false; // the builder or verify window reads before it is shown
    bool m_saveAllowed = false; // "Sav&e" as the profile list and the pages leave it
};
