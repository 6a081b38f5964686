#pragma once
// The verify tool window: gathers documents (picked, from path lists, or handed over by
// the explorer or the search window), checks them against the current rule base, and
// shows, saves, opens, prints, mails and copies the passed and failed results.
#include "explorer/common/filechoice.h"
#include "explorer/shared/gridmodel.h"

#include <QDialog>
#include <functional>
#include <memory>

class PropertyReader;
class QAction;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPrinter;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;

class TKVForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TKVForm1(QWidget *parent = nullptr);
    ~TKVForm1() override;

    // The rule base name last read from the registry, kept from one window to the next.
    static QString SchemaName();

    QSplitter *sp1 = nullptr;
    QPlainTextEdit *SubmitReady = nullptr; // passed
    QPlainTextEdit *failedurls = nullptr;  // failed
    QStatusBar *StatusBar1 = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    GridModel Grid1;               // the rule grid
    struct {
        QStringList Files;          // the documents of the next run
    } flsopen;

    // Dialogs go through this; tests replace it.
    FileChooser chooseFiles;
    // The pause before the progress window closes at the end of a run (1000 ms).
    std::function<void()> endPause;
    // The pause windows created from now on start with; empty restores the 1000 ms wait.
    static void setDefaultEndPause(std::function<void()> pause);
    QPrinter *printer() const { return m_printer.get(); }
    // Asks for a printer or a file to print to (the print dialog); tests replace it.
    std::function<bool(QWidget *parent, QPrinter *printer)> choosePrinter;
    bool isRunning() const { return m_running; }

    // Runs the verify pass over `files` into the panes; refused while a run is under way.
    void VerifyDocuments(const QStringList &files);

    void GetDefaults();

    // Commands.
    void RzMenuToolbarButton1Click(); // Select Files
    void SelectList1Click();
    void RunBatchVerify1Click();
    void RzToolbarButton1Click(); // Open results
    void RzToolbarButton2Click(); // Save results
    void RzMenuToolbarButton5Click(); // mail all
    void FilesThatpassed4Click();     // mail passed
    void FilesThatFailed4Click();     // mail failed
    void AllResults3Click();          // print all
    void FilesThatPassed3Click();     // print passed
    void FilesThatFailed3Click();     // print failed
    void RzToolbarButton8Click();     // printer setup
    void SpeedButton8Click();         // printer setup
    void RzMenuToolbarButton2Click(); // copy selection
    void FilesthatPassed2Click();     // copy passed
    void FilesthatFailed2Click();     // copy failed
    void AllResults2Click();          // copy all
    void SpeedButton13Click();        // cut selection
    void pastebClick();               // paste
    void RzMenuToolbarButton4Click(); // clear all
    void FilesthatPassed1Click();     // clear passed
    void FilesthatFailed1Click();     // clear failed
    void SpeedButton2Click();         // rules
    void SpeedButton11Click();        // exit
    void RzToolbarButton3Click();     // help 23
    void About1Click();

    // Pane contents as lines ("empty" is no line at all), and the joined text of both.
    static QStringList paneLines(const QPlainTextEdit *pane);
    static void setPaneLines(QPlainTextEdit *pane, const QStringList &lines);
    QStringList joinedLines() const;
    // The panes a results file's lines give: split before the failed pane's heading line.
    static QPair<QStringList, QStringList> splitResults(const QStringList &lines);

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildMenus();
    void FormCreate();
    void SetDefaults();
    void runLists(bool several);
    struct Report {
        QPlainTextEdit *pane;
        QString title;
        QString emptyText;
    };
    bool ensurePrinter();
    Report passedReport() const;
    Report failedReport() const;
    // Prints the reports that are not empty as one job (each under its title when there
    // are several); an empty one gets its own message.
    void printReports(const QList<Report> &reports);
    void mailLines(const QStringList &lines);
    QPlainTextEdit *focusedPane() const;
    int splitterPercent() const;
    void setCommandsEnabled(bool on);
    void help(int context);

    std::unique_ptr<PropertyReader> m_reader;
    std::unique_ptr<QPrinter> m_printer;
    QList<QAction *> m_commands;
    QList<QToolButton *> m_buttons;
    bool m_running = false;
};
