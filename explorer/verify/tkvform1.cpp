/*
 * Main verification window: builds the menu bar and toolbar, whose entries call the handler slots
 * below, and at creation loads the rule grid of the schema saved in the settings store.
 * Verification runs over documents picked directly or read from list files, and `VerifyPass`
 * writes each file's line into the passed or the failed result pane. The other commands save,
 * open, copy, mail, print or clear those pane lines. `m_running` is the shared guard:
 * `VerifyDocuments` sets it and disables the recorded commands, and the clearing, opening,
 * rule-editing and closing paths refuse to act while it is set. The schema name lives at file
 * scope, and the splitter share is written back when the window ends.
 */
#include "explorer/verify/tkvform1.h"

#include "explorer/common/aboutbox.h"
#include "explorer/common/upbfprogress.h"
#include "explorer/common/workingwindow.h"
#include "explorer/shared/gridtextfile.h"
#include "explorer/shared/pathlist.h"
#include "explorer/shared/rulebase.h"
#include "explorer/verify/panesink.h"
#include "explorer/verify/tkvprerepform.h"
#include "explorer/verify/tpoledit.h"
#include "explorer/verify/verifypass.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "platform/propertystore/propertystore.h"
#include "platform/settingsstore.h"
#include "platform/shellopen.h"
#include "platform/plaintext.h"
#include "platform/textfile.h"
#include "platform/waitcursor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// File scope, so `SchemaName()` returns the name last read by any window's `GetDefaults`; it
// changes only when the settings store holds a schema value.
QString g_schemaName; // kept from one window to the next
// When set through `setDefaultEndPause` before a window is built, the constructor copies it
// instead of the one-second pause; windows built earlier keep the pause they already copied.
std::function<void()> g_defaultEndPause;

const QString HelpFile = QStringLiteral("fscout.hlp");
// `splitResults` sends every line from the first one starting with this text to the failed pane,
// so it must match the start of the failed heading.
const QString FailedHeadingStart = QStringLiteral("Listing of files that failed the checks - based on schema: ");
const QString OfficeFilter = QStringLiteral("Office Documents|*.doc;*.xls;*.ppt|All Files|*.*");
const QString ListFilter = QStringLiteral("Brindlecote File List *.bdq|*.bdq");
const QString ResultsFilter = QStringLiteral("Results List *.rls|*.rls|All Files|*.*");

// Percent of the splitter's height given to the upper (passed) pane: 47 at start, and a drag below
// 8 or above 95 is pulled back into that range.
constexpr int StartPercent = 47, MinPercent = 8, MaxPercent = 95;

// Lines of a result pane; a value holding line breaks spreads over several lines. Lines
// reach the text box in batches (one edit of the document each), often enough for the
// pane to follow the run.
class TextPane : public PaneSink {
public:
    // The elapsed timer starts here, so the first batch flushes on time only after 100 ms, or
    // sooner once 500 lines are waiting.
    explicit TextPane(QPlainTextEdit *pane)
        : m_pane(pane)
    {
        m_sinceFlush.start();
    }
    // Lines still pending when the pane object ends are written out, so none are lost if a run
    // leaves early.
    ~TextPane() override { flush(); }
    void clear() override
    {
        m_pending.clear();
        m_pane->clear();
        m_hasLines = false;
    }
    // Example: 300 lines arrive 40 ms after the last flush and stay pending; 250 more bring the
    // total to 550, which is at least 500, so all 550 are written in one edit.
    void addLines(const QStringList &lines) override
    {
        m_pending += lines;
        if (m_pending.size() >= 500 || m_sinceFlush.elapsed() >= 100)
            flush();
    }
    void flush()
    {
        // Restarted even when nothing is pending, so the 100 ms limit counts from the last check
        // and not from the last write.
        m_sinceFlush.restart();
        if (m_pending.isEmpty())
            return;
        QString text = m_pending.join(QLatin1Char('\n'));
        m_pending.clear();
        // Both Windows and lone carriage-return breaks become `\n`, which `insertText` turns into
        // new blocks, so a value "a\r\nb" shows as two lines.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QTextCursor cursor(m_pane->document());
        cursor.movePosition(QTextCursor::End);
        // The first batch goes into the document's last block as it stands; each later batch
        // starts a new block so it does not join the previous batch's last line.
        if (m_hasLines)
            cursor.insertBlock();
        cursor.insertText(text);
        m_hasLines = true;
    }

private:
    QPlainTextEdit *m_pane;
    QStringList m_pending;
    QElapsedTimer m_sinceFlush;
    bool m_hasLines = false;
};

// The progress window, letting pending events run at most every 20 ms: often enough for
// the window to stay responsive, seldom enough not to slow a run of many small documents.
class PacedProgress : public UpbfProgress {
public:
    explicit PacedProgress(QWidget *owner) : UpbfProgress(nullptr, owner) { m_sincePump.start(); }
    void processEvents() override
    {
        // Example: calls at 5 ms and 12 ms after the last pump do nothing; a call at 21 ms runs
        // the events and restarts the count.
        if (m_sincePump.elapsed() < 20)
            return;
        UpbfProgress::processEvents();
        m_sincePump.restart();
    }
    void showWindow() override
    {
        UpbfProgress::showWindow();
        // Showing or hiding pumps at once, regardless of the 20 ms pace, so the window appears or
        // disappears without waiting for the next progress call.
        pumpNow();
    }
    void hideWindow() override
    {
        UpbfProgress::hideWindow();
        pumpNow();
    }

private:
    void pumpNow()
    {
        UpbfProgress::processEvents();
        m_sincePump.restart();
    }
    QElapsedTimer m_sincePump;
};

// With no wrapping and both scroll bars always shown, each result line stays on one screen line
// however long its path.
QPlainTextEdit *resultPane()
{
    auto *pane = new QPlainTextEdit;
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return pane;
}

} // namespace

// `chooseFiles`, `choosePrinter` and `endPause` are replaceable function members given their
// defaults here. `FormCreate` runs last, after the status bar and menus exist, because it writes
// to the status bar.
TKVForm1::TKVForm1(QWidget *parent)
    : QDialog(parent)
    , Grid1(RuleBase::emptyGrid())
    , m_printer(std::make_unique<QPrinter>())
{
    setObjectName(QStringLiteral("KVForm1"));
    keepOpenOnEscape(this);
    setWindowTitle(QStringLiteral("KOVA Verify"));
    resize(634, 457);
    chooseFiles = &FileChoice::run;
    choosePrinter = [](QWidget *owner, QPrinter *printer) {
        QPrintDialog dialog(printer, owner);
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        return dialog.exec() == QDialog::Accepted;
    };
    // The default pause runs a local event loop for one second that excludes user input, so the
    // window keeps repainting while clicks and keys wait.
    endPause = g_defaultEndPause ? g_defaultEndPause : [] {
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MainMenu1 = new QMenuBar;
    layout->setMenuBar(MainMenu1);
    ToolBar1 = new QToolBar;
    layout->addWidget(ToolBar1);

    sp1 = new QSplitter(Qt::Vertical);
    sp1->setChildrenCollapsible(false);
    auto *upper = new QGroupBox(QStringLiteral(" Files that passed the Policy Check "));
    auto *upperLayout = new QVBoxLayout(upper);
    SubmitReady = resultPane();
    SubmitReady->setObjectName(QStringLiteral("SubmitReady"));
    upperLayout->addWidget(SubmitReady);
    auto *lower = new QGroupBox(QStringLiteral(" Files that failed the Policy Check "));
    auto *lowerLayout = new QVBoxLayout(lower);
    failedurls = resultPane();
    failedurls->setObjectName(QStringLiteral("failedurls"));
    lowerLayout->addWidget(failedurls);
    sp1->addWidget(upper);
    sp1->addWidget(lower);
    // Before layout these act as weights, so the two panes start in the proportion 47 to 53.
    sp1->setSizes({StartPercent, 100 - StartPercent});
    // Example: total height 400 and the upper pane dragged to 20 gives a share of 5 percent, which
    // is bounded to 8; the upper pane becomes 32 and the lower 368.
    connect(sp1, &QSplitter::splitterMoved, this, [this] {
        const int percent = splitterPercent();
        if (percent < MinPercent || percent > MaxPercent) {
            const int total = sp1->sizes().value(0) + sp1->sizes().value(1);
            const int upperSize = total * qBound(MinPercent, percent, MaxPercent) / 100;
            sp1->setSizes({upperSize, total - upperSize});
        }
    });
    layout->addWidget(sp1, 1);

    StatusBar1 = new QStatusBar;
    layout->addWidget(StatusBar1);

    buildMenus();
    FormCreate();
}

TKVForm1::~TKVForm1() = default;

void TKVForm1::setDefaultEndPause(std::function<void()> pause)
{
    g_defaultEndPause = std::move(pause);
}

QString TKVForm1::SchemaName()
{
    return g_schemaName;
}

void TKVForm1::buildMenus()
{
    // Each command action is owned by the form and recorded in `m_commands`, so
    // `setCommandsEnabled` can switch it off during a run.
    const auto action = [this](const QString &text, void (TKVForm1::*handler)(), const QKeySequence &key = {}) {
        auto *a = new QAction(text, this);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, handler);
        m_commands << a;
        return a;
    };

    QMenu *file = MainMenu1->addMenu(QStringLiteral("&File"));
    QMenu *check = file->addMenu(QStringLiteral("Chec&k Office Documents ..."));
    // Several menu entries share their handler with a toolbar button, so the menu entry and the
    // button act the same.
    check->addAction(action(QStringLiteral("Select Files ..."), &TKVForm1::RzMenuToolbarButton1Click));
    check->addAction(action(QStringLiteral("Select List ..."), &TKVForm1::SelectList1Click));
    check->addAction(action(QStringLiteral("Run Batch Verify"), &TKVForm1::RunBatchVerify1Click));
    file->addAction(action(QStringLiteral("Open Results File ..."), &TKVForm1::RzToolbarButton1Click));
    file->addAction(action(QStringLiteral("Save Current Results ..."), &TKVForm1::RzToolbarButton2Click));
    QMenu *mail = file->addMenu(QStringLiteral("Mail Results"));
    mail->addAction(action(QStringLiteral("All Results to Mail Recipient ..."), &TKVForm1::RzMenuToolbarButton5Click));
    mail->addAction(action(QStringLiteral("Passed Results to Mail Recipient ..."), &TKVForm1::FilesThatpassed4Click));
    mail->addAction(action(QStringLiteral("Failed Results to Mail Recipient ..."), &TKVForm1::FilesThatFailed4Click));
    QMenu *print = file->addMenu(QStringLiteral("Print"));
    print->addAction(action(QStringLiteral("&Print"), &TKVForm1::AllResults3Click, QKeySequence(Qt::CTRL | Qt::Key_P)));
    print->addAction(action(QStringLiteral("Print Passed Report"), &TKVForm1::FilesThatPassed3Click));
    print->addAction(action(QStringLiteral("Print Failed Report"), &TKVForm1::FilesThatFailed3Click));
    file->addAction(action(QStringLiteral("Printer &Setup ..."), &TKVForm1::SpeedButton8Click));
    file->addSeparator();
    file->addAction(action(QStringLiteral("E&xit"), &TKVForm1::SpeedButton11Click));

    QMenu *edit = MainMenu1->addMenu(QStringLiteral("&Edit"));
    QMenu *copy = edit->addMenu(QStringLiteral("&Copy"));
    copy->addAction(action(QStringLiteral("&Copy"), &TKVForm1::RzMenuToolbarButton2Click, QKeySequence(Qt::CTRL | Qt::Key_C)));
    copy->addAction(action(QStringLiteral("Copy Files that Passed"), &TKVForm1::FilesthatPassed2Click));
    copy->addAction(action(QStringLiteral("Copy Files that Failed"), &TKVForm1::FilesthatFailed2Click));
    copy->addAction(action(QStringLiteral("Copy All Results"), &TKVForm1::AllResults2Click));
    edit->addAction(action(QStringLiteral("Cu&t"), &TKVForm1::SpeedButton13Click, QKeySequence(Qt::CTRL | Qt::Key_X)));
    edit->addAction(action(QStringLiteral("&Paste"), &TKVForm1::pastebClick, QKeySequence(Qt::CTRL | Qt::Key_V)));
    edit->addSeparator();
    edit->addAction(action(QStringLiteral("&Rule Base ..."), &TKVForm1::SpeedButton2Click));

    QMenu *special = MainMenu1->addMenu(QStringLiteral("Specia&l"));
    special->addAction(action(QStringLiteral("Batch Check ..."), &TKVForm1::RunBatchVerify1Click));

    QMenu *clear = MainMenu1->addMenu(QStringLiteral("Clea&r"));
    clear->addAction(action(QStringLiteral("All Results"), &TKVForm1::RzMenuToolbarButton4Click));
    clear->addAction(action(QStringLiteral("Files That Passed"), &TKVForm1::FilesthatPassed1Click));
    clear->addAction(action(QStringLiteral("Files That Failed"), &TKVForm1::FilesthatFailed1Click));

    QMenu *helpMenu = MainMenu1->addMenu(QStringLiteral("&Help"));
    // Help entries and About are not added to `m_commands`, so they stay usable while a run
    // disables the other commands.
    const auto helpItem = [&](const QString &text, int context, const QKeySequence &key = {}) {
        auto *a = new QAction(text, this);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, context] { help(context); });
        helpMenu->addAction(a);
    };
    helpItem(QStringLiteral("Contents"), 1201, QKeySequence(Qt::Key_F1)); // Contents1Click
    helpItem(QStringLiteral("Overview"), 8);                               // Overview1Click
    helpItem(QStringLiteral("Checking Files"), 11);                        // CheckingLocalFiles1Click
    helpItem(QStringLiteral("Mailing the Results"), 16);                   // Mailingtheresults1Click
    helpItem(QStringLiteral("Setting Up Values in the Rule Base"), 3);     // SettingUpValuesintheRuleBase1Click
    helpItem(QStringLiteral("Getting Started"), 1240);                     // GettingStartedQA1Click
    helpMenu->addSeparator();
    auto *about = new QAction(QStringLiteral("&About ..."), this);
    connect(about, &QAction::triggered, this, &TKVForm1::About1Click);
    helpMenu->addAction(about);

    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A click on the button's face runs `handler`. With drop-down entries, `MenuButtonPopup` adds
    // an arrow part that opens the menu. Disabling the button through `m_buttons` also blocks that
    // menu.
    const auto button = [this](const QString &text, QStyle::StandardPixmap icon, const QString &hint,
                               void (TKVForm1::*handler)(), const QList<QPair<QString, void (TKVForm1::*)()>> &dropDown = {}) {
        auto *b = new QToolButton;
        b->setText(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        connect(b, &QToolButton::clicked, this, handler);
        if (!dropDown.isEmpty()) {
            auto *menu = new QMenu(b);
            for (const auto &entry : dropDown) {
                QAction *a = menu->addAction(entry.first);
                connect(a, &QAction::triggered, this, entry.second);
            }
            b->setMenu(menu);
            b->setPopupMode(QToolButton::MenuButtonPopup);
        }
        ToolBar1->addWidget(b);
        m_buttons << b;
        return b;
    };
    button(QStringLiteral("Verify"), QStyle::SP_DialogApplyButton, QStringLiteral("Check File(s)"), &TKVForm1::RzMenuToolbarButton1Click,
           {{QStringLiteral("Select Files ..."), &TKVForm1::RzMenuToolbarButton1Click},
            {QStringLiteral("Select List ..."), &TKVForm1::SelectList1Click},
            {QStringLiteral("Run Batch Verify ..."), &TKVForm1::RunBatchVerify1Click}});
    button(QStringLiteral("Open"), QStyle::SP_DialogOpenButton, QStringLiteral("Open results file"), &TKVForm1::RzToolbarButton1Click);
    button(QStringLiteral("Save"), QStyle::SP_DialogSaveButton, QStringLiteral("Save current results"), &TKVForm1::RzToolbarButton2Click);
    button(QStringLiteral("Send "), QStyle::SP_ArrowRight, QStringLiteral("Send results to mail recipient"),
           &TKVForm1::RzMenuToolbarButton5Click,
           {{QStringLiteral("All Results"), &TKVForm1::RzMenuToolbarButton5Click},
            {QStringLiteral("Files That Passed"), &TKVForm1::FilesThatpassed4Click},
            {QStringLiteral("Files That Failed"), &TKVForm1::FilesThatFailed4Click}});
    button(QStringLiteral("Print"), QStyle::SP_FileIcon, QStringLiteral("Print results"), &TKVForm1::AllResults3Click,
           {{QStringLiteral("All Results"), &TKVForm1::AllResults3Click},
            {QStringLiteral("Files That Passed"), &TKVForm1::FilesThatPassed3Click},
            {QStringLiteral("Files That Failed"), &TKVForm1::FilesThatFailed3Click}});
    button(QStringLiteral("Settings"), QStyle::SP_ComputerIcon, QStringLiteral("Edit printer settings"), &TKVForm1::RzToolbarButton8Click);
    button(QStringLiteral("Copy"), QStyle::SP_FileDialogContentsView, QStringLiteral("Copy"), &TKVForm1::RzMenuToolbarButton2Click,
           {{QStringLiteral("Files that Passed"), &TKVForm1::FilesthatPassed2Click},
            {QStringLiteral("Files that Failed"), &TKVForm1::FilesthatFailed2Click},
            {QStringLiteral("All Results"), &TKVForm1::AllResults2Click}});
    button(QStringLiteral("Clear"), QStyle::SP_DialogResetButton, QStringLiteral("Clear results"), &TKVForm1::RzMenuToolbarButton4Click,
           {{QStringLiteral("All Results"), &TKVForm1::RzMenuToolbarButton4Click},
            {QStringLiteral("Files that Passed"), &TKVForm1::FilesthatPassed1Click},
            {QStringLiteral("Files that Failed"), &TKVForm1::FilesthatFailed1Click}});
    button(QStringLiteral("Rules"), QStyle::SP_FileDialogDetailedView, QStringLiteral("Edit Rule Base"), &TKVForm1::SpeedButton2Click);
    button(QStringLiteral("Exit"), QStyle::SP_DialogCloseButton, QStringLiteral("Exit"), &TKVForm1::SpeedButton11Click);
    button(QStringLiteral("&Help"), QStyle::SP_DialogHelpButton, QStringLiteral("Help"), &TKVForm1::RzToolbarButton3Click);
}

// The wait cursor lives in the inner block, so it ends before "Ready" is shown; an exception from
// `GetDefaults` becomes a message instead of leaving the constructor.
void TKVForm1::FormCreate()
{
    {
        WaitCursor hourglass;
        StatusBar1->showMessage(QStringLiteral("Launching Process and Getting File, Please wait..."));
        try {
            GetDefaults();
        } catch (const std::exception &e) {
            appMessages().show(QString::fromUtf8(e.what()));
        }
    }
    StatusBar1->showMessage(QStringLiteral("Ready"));
}

void TKVForm1::GetDefaults()
{
    SettingsStore &store = appSettings();
    // The key is created first, so a first start without settings finds the key and returns at the
    // value check.
    store.createKey(RuleBase::keyPath);
    if (!store.valueExists(RuleBase::keyPath, QStringLiteral("schema")))
        return;
    // A read that gives nothing yields an empty name, and the later name check decides whether the
    // file can be loaded.
    g_schemaName = store.readString(RuleBase::keyPath, QStringLiteral("schema")).value_or(QString());
    const QString path = RuleBase::filePath(g_schemaName);
    try {
        // An unusable name is reported through the same `FileError` message as a failed load; in
        // both cases the grid keeps what it held.
        if (!RuleBase::isUsableName(g_schemaName))
            throw FileError(QStringLiteral("Cannot open file ") + path);
        // Required values keep every line they were saved with.
        Grid1.setMultiLine(true);
        GridTextFile::loadFromFile(Grid1, path);
    } catch (const FileError &e) {
        appMessages().show(e.text());
    }
}

// Rounds to the nearest percent. Example: sizes 150 and 250 give (15000 + 200) / 400 = 38. Before
// layout the total is 0, and the start share is returned instead of dividing by zero.
int TKVForm1::splitterPercent() const
{
    const QList<int> sizes = sp1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    return total > 0 ? (sizes.value(0) * 100 + total / 2) / total : StartPercent;
}

// Settings errors end here as a message, so closing the window goes ahead.
void TKVForm1::SetDefaults()
{
    try {
        SettingsStore &store = appSettings();
        // Only a value that is there already is kept up to date.
        if (store.valueExists(RuleBase::keyPath, QStringLiteral("win-p")))
            store.writeString(RuleBase::keyPath, QStringLiteral("win-p"), QString::number(splitterPercent()));
    } catch (const SettingsError &e) {
        appMessages().show(e.text());
    }
}

void TKVForm1::setCommandsEnabled(bool on)
{
    for (QAction *a : m_commands)
        a->setEnabled(on);
    for (QToolButton *b : m_buttons)
        b->setEnabled(on);
}

void TKVForm1::VerifyDocuments(const QStringList &files)
{
    // The panes, the report buffer and the reader belong to one run at a time.
    if (m_running)
        return;
    m_running = true;
    setCommandsEnabled(false);
    // The destructor runs on every exit from this method, including an exception from `pass.run`,
    // so the guard is cleared and the commands come back.
    struct EndRun {
        TKVForm1 *form;
        ~EndRun()
        {
            form->m_running = false;
            form->setCommandsEnabled(true);
        }
    } endRun {this};

    // Declared after `endRun`, so these panes are destroyed, and flush, before the commands are
    // enabled again.
    TextPane passed(SubmitReady), failed(failedurls);
    PacedProgress progress(this);
    VerifyPass pass(Grid1, g_schemaName, progress, appMessages(), passed, failed);
    // Reads `endPause` when the pause comes, so a function assigned after construction is the one
    // used.
    pass.setEndPause([this] {
        if (endPause)
            endPause();
    });
    const VerifyReport report = pass.run(files, m_reader);
    // The last batches are written before the report and status text, so the panes are complete
    // when "Verification Complete" appears.
    passed.flush();
    failed.flush();
    if (kvPreRepForm)
        kvPreRepForm->Memo1->setPlainText(report.lastBuffer.join(QLatin1Char('\n')));
    // Any other stop reason leaves the status bar as the run left it.
    if (report.stop == VerifyReport::Stop::None)
        StatusBar1->showMessage(QStringLiteral("Verification Complete"));
}

// The panes are not cleared here, so a run's lines are added after the results already shown.
void TKVForm1::RzMenuToolbarButton1Click()
{
    FileChoice choice;
    choice.objectName = QStringLiteral("flsopen");
    choice.title = QStringLiteral("Select Files to Verify");
    choice.filter = OfficeFilter;
    choice.folder = ProgramFolder() + QStringLiteral("List Temp");
    choice.multiple = true;
    const QStringList chosen = chooseFiles(this, choice);
    if (chosen.isEmpty()) {
        appMessages().information(QStringLiteral("There are no files selected for Verification!"));
        return;
    }
    flsopen.Files = chosen;
    VerifyDocuments(flsopen.Files);
}

// Refuses during a run. Otherwise both panes get fresh headings and the preview memo is emptied
// before anything is chosen, so a cancelled choice still leaves reset panes.
void TKVForm1::runLists(bool several)
{
    if (m_running)
        return;
    SubmitReady->setPlainText(VerifyPass::passedHeading(g_schemaName) + QLatin1Char('\n'));
    failedurls->setPlainText(VerifyPass::failedHeading(g_schemaName) + QLatin1Char('\n'));
    if (kvPreRepForm)
        kvPreRepForm->Memo1->clear();
    flsopen.Files.clear();

    FileChoice choice;
    choice.objectName = several ? QStringLiteral("blfls") : QStringLiteral("lfls");
    choice.title = several ? QStringLiteral("Select File List(s) to Verify") : QStringLiteral("Select File List to Verify");
    choice.filter = ListFilter;
    choice.defaultSuffix = QStringLiteral("bdq");
    choice.folder = ProgramFolder() + QStringLiteral("List Temp");
    choice.multiple = several;
    const QStringList lists = chooseFiles(this, choice);
    if (lists.isEmpty()) {
        appMessages().information(QStringLiteral("There are no files selected for Update!"));
        return;
    }
    try {
        // Files from every list are joined in list order, duplicates included. One unreadable list
        // stops the command before any file is verified.
        for (const QString &list : lists)
            flsopen.Files << PathList::read(list);
    } catch (const FileError &e) {
        appMessages().show(e.text());
        return;
    }
    // An exception from the run is dropped here; `EndRun` inside `VerifyDocuments` has already
    // released the guard and commands.
    try {
        VerifyDocuments(flsopen.Files);
    } catch (const std::exception &) {
        // The lists' commands go on whatever the run met.
    }
}

void TKVForm1::SelectList1Click()
{
    runLists(false);
}

void TKVForm1::RunBatchVerify1Click()
{
    runLists(true);
}

// An empty pane gives an empty list, not a list with one empty line. Example: "a\nb\n" gives "a",
// "b" and a final empty line.
QStringList TKVForm1::paneLines(const QPlainTextEdit *pane)
{
    // Paths keep their no-break spaces when saved, mailed or copied.
    const QString text = plainTextOf(pane->document());
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

void TKVForm1::setPaneLines(QPlainTextEdit *pane, const QStringList &lines)
{
    pane->setPlainText(lines.join(QLatin1Char('\n')));
}

// Passed lines, a blank line, failed lines, a blank line. With both panes empty the result has two
// items, which is why callers test for fewer than 3. Example: an empty passed pane and failed pane
// "x" give "", "x", "", size 3.
QStringList TKVForm1::joinedLines() const
{
    return paneLines(SubmitReady) + QStringList {QString()} + paneLines(failedurls) + QStringList {QString()};
}

// Example: lines h1, a, F…, b (where F… starts with the failed heading) split into h1, a and F…,
// b. With no such line, everything belongs to the passed pane.
QPair<QStringList, QStringList> TKVForm1::splitResults(const QStringList &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith(FailedHeadingStart))
            return {lines.mid(0, i), lines.mid(i)};
    return {lines, {}};
}

void TKVForm1::RzToolbarButton2Click()
{
    // Unlike `joinedLines`, no blank line is put between the panes; the failed heading marks the
    // boundary when the file is opened again.
    const QStringList lines = paneLines(SubmitReady) + paneLines(failedurls);
    FileChoice choice;
    choice.objectName = QStringLiteral("ResSave");
    choice.filter = QStringLiteral("Results List|*.rls");
    choice.defaultSuffix = QStringLiteral("rls");
    choice.folder = ProgramFolder() + QStringLiteral("my results");
    choice.fileName = QStringLiteral("Results");
    choice.save = true;
    const QStringList chosen = chooseFiles(this, choice);
    if (chosen.isEmpty())
        return;
    try {
        // The file gets CR LF line ends and is written whole through `writeFileAtomic`.
        writeFileAtomic(chosen.first(), joinLinesCrLf(lines));
    } catch (const FileError &e) {
        appMessages().show(e.text());
        return;
    }
    appMessages().information(QStringLiteral("Results Saved to: ") + chosen.first());
}

void TKVForm1::RzToolbarButton1Click()
{
    if (m_running)
        return;
    FileChoice choice;
    choice.objectName = QStringLiteral("getres");
    choice.title = QStringLiteral("Open Results List");
    choice.filter = ResultsFilter;
    choice.defaultSuffix = QStringLiteral("rls");
    choice.folder = ProgramFolder() + QStringLiteral("my results");
    const QStringList chosen = chooseFiles(this, choice);
    if (chosen.isEmpty())
        return;
    // The panes are cleared before the file is read, so a read error leaves them empty.
    SubmitReady->clear();
    failedurls->clear();
    QStringList lines;
    try {
        lines = splitLines(readTextFile(chosen.first()));
    } catch (const FileError &e) {
        appMessages().show(e.text());
        return;
    }
    const auto [passed, failed] = splitResults(lines);
    setPaneLines(SubmitReady, passed);
    setPaneLines(failedurls, failed);
}

// Returns null when focus is on neither pane, so copy, cut and paste then do nothing.
QPlainTextEdit *TKVForm1::focusedPane() const
{
    QWidget *focus = focusWidget();
    if (focus == SubmitReady)
        return SubmitReady;
    if (focus == failedurls)
        return failedurls;
    return nullptr;
}

void TKVForm1::RzMenuToolbarButton2Click()
{
    if (QPlainTextEdit *pane = focusedPane())
        pane->copy();
}

void TKVForm1::SpeedButton13Click()
{
    if (QPlainTextEdit *pane = focusedPane())
        pane->cut();
}

void TKVForm1::pastebClick()
{
    if (QPlainTextEdit *pane = focusedPane())
        pane->paste();
}

void TKVForm1::FilesthatPassed2Click()
{
    if (paneLines(SubmitReady).isEmpty()) {
        appMessages().information(QStringLiteral("There is no Passed Files report to copy"));
        return;
    }
    // The whole pane goes to the clipboard through a selection, which stays visible afterwards.
    SubmitReady->selectAll();
    SubmitReady->copy();
}

void TKVForm1::FilesthatFailed2Click()
{
    if (paneLines(failedurls).isEmpty()) {
        appMessages().information(QStringLiteral("There is no Failed Files report to copy"));
        return;
    }
    failedurls->selectAll();
    failedurls->copy();
}

void TKVForm1::AllResults2Click()
{
    const QStringList joined = joinedLines();
    if (joined.size() < 3) {
        appMessages().information(QStringLiteral("There is no current report to copy"));
        return;
    }
    // The copied text ends with a line break after the final blank line.
    QApplication::clipboard()->setText(joined.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

namespace {

// A printer that has somewhere to print to. Without a printer installed Qt offers a PDF
// printer with no file, which prints nothing and then stays "active" for good.
bool hasTarget(const QPrinter &printer)
{
    // The print dialog can hand back a folder (the home folder) as the file to print to.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty() && !printer.outputFileName().endsWith(QLatin1Char('/'))
            && !QFileInfo(printer.outputFileName()).isDir();
    // For a printer that is not a PDF target, only a non-empty printer name counts as somewhere to
    // print.
    return !printer.printerName().isEmpty();
}

// Names the PDF file with native separators, or the printer, for the failure message.
QString targetName(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat ? QDir::toNativeSeparators(printer.outputFileName())
                                                         : printer.printerName();
}

} // namespace

// The dialog is offered at most once per call; if the user accepts it without a usable target, the
// error is shown and nothing is printed.
bool TKVForm1::ensurePrinter()
{
    if (hasTarget(*m_printer))
        return true;
    // Nothing chosen yet (or no printer installed): the user picks a printer or a file first.
    if (!choosePrinter(this, m_printer.get()))
        return false;
    if (hasTarget(*m_printer))
        return true;
    appMessages().error(QStringLiteral("The report was not printed: no printer is installed and no file to print to "
                                       "was chosen. Choose \"Print to File\" in the print dialog, or install a printer."));
    return false;
}

// Each empty report gets its own message and is left out. Example: Print All with an empty passed
// pane shows the passed message and prints the failed report alone, through the single-report
// branch.
void TKVForm1::printReports(const QList<Report> &reports)
{
    QList<Report> printable;
    for (const Report &report : reports) {
        if (paneLines(report.pane).isEmpty())
            appMessages().information(report.emptyText);
        else
            printable << report;
    }
    if (printable.isEmpty() || !ensurePrinter())
        return;
    if (printable.size() == 1) {
        m_printer->setDocName(printable.first().title);
        printable.first().pane->document()->print(m_printer.get());
    } else {
        // One document, so one job: two jobs to one file would leave only the last.
        QTextDocument document;
        document.setDefaultFont(printable.first().pane->font());
        QTextCursor cursor(&document);
        QTextCharFormat heading;
        heading.setFontWeight(QFont::Bold);
        for (int i = 0; i < printable.size(); ++i) {
            QTextBlockFormat title;
            // Each title after the first starts on a new page; the first uses the document's
            // existing first block, so the output starts without an empty line.
            if (i > 0) {
                title.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                cursor.insertBlock(title, heading);
            } else {
                cursor.setBlockFormat(title);
                cursor.setCharFormat(heading);
            }
            cursor.insertText(printable.at(i).title, heading);
            // The body goes into a new block with a plain format, so the bold heading format does
            // not carry into the pane text.
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            cursor.insertText(printable.at(i).pane->toPlainText(), QTextCharFormat());
        }
        m_printer->setDocName(QStringLiteral("Verification Report"));
        document.print(m_printer.get());
    }
    // Idle means the job finished. Any other state replaces the printer, which discards the chosen
    // printer and its settings.
    if (m_printer->printerState() == QPrinter::Idle)
        return;
    // A print that could not start leaves the printer unusable: start again with a new one.
    const QString target = targetName(*m_printer);
    m_printer = std::make_unique<QPrinter>();
    appMessages().error(QStringLiteral("The report could not be printed to %1.").arg(target.isEmpty() ? QStringLiteral("the printer") : target));
}

TKVForm1::Report TKVForm1::passedReport() const
{
    return {SubmitReady, QStringLiteral("Verification Passed Report"), QStringLiteral("There is no Passed Files report to print")};
}

TKVForm1::Report TKVForm1::failedReport() const
{
    return {failedurls, QStringLiteral("Verification Failed Report"), QStringLiteral("There is no Failed Files report to print")};
}

void TKVForm1::FilesThatPassed3Click()
{
    printReports({passedReport()});
}

void TKVForm1::FilesThatFailed3Click()
{
    printReports({failedReport()});
}

void TKVForm1::AllResults3Click()
{
    printReports({passedReport(), failedReport()});
}

// The dialog's result is not used; settings chosen and accepted in it stay with `m_printer` for
// later prints.
void TKVForm1::RzToolbarButton8Click()
{
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    dialog.exec();
}

void TKVForm1::SpeedButton8Click()
{
    RzToolbarButton8Click();
}

// Lines are joined with CR LF for the mail body; the callback shows a message when the mail
// program cannot be started.
void TKVForm1::mailLines(const QStringList &lines)
{
    shellMail(QStringLiteral("KOVA Verify Report"), lines.join(QStringLiteral("\r\n")),
              [](const QString &) { appMessages().show(QStringLiteral("The mail program could not be started.")); });
}

void TKVForm1::RzMenuToolbarButton5Click()
{
    const QStringList joined = joinedLines();
    if (joined.size() < 3) {
        appMessages().information(QStringLiteral("There is no current report to mail"));
        return;
    }
    mailLines(joined);
}

void TKVForm1::FilesThatpassed4Click()
{
    const QStringList lines = paneLines(SubmitReady);
    if (lines.isEmpty()) {
        appMessages().information(QStringLiteral("There is no Passed Files report to mail"));
        return;
    }
    mailLines(lines);
}

void TKVForm1::FilesThatFailed4Click()
{
    const QStringList lines = paneLines(failedurls);
    if (lines.isEmpty()) {
        appMessages().information(QStringLiteral("There is no Failed Files report to mail"));
        return;
    }
    mailLines(lines);
}

// Clearing is refused during a run, so the pane a running `TextPane` writes to is not emptied
// under it.
void TKVForm1::RzMenuToolbarButton4Click()
{
    if (m_running)
        return;
    SubmitReady->clear();
    failedurls->clear();
}

void TKVForm1::FilesthatPassed1Click()
{
    if (!m_running)
        SubmitReady->clear();
}

void TKVForm1::FilesthatFailed1Click()
{
    if (!m_running)
        failedurls->clear();
}

// The editor runs modally in its own scope and is destroyed before the grid is cleared and
// reloaded from the saved schema. If no schema value is saved, the grid stays empty.
void TKVForm1::SpeedButton2Click()
{
    if (m_running)
        return;
    {
        Tpoledit editor(this);
        editor.exec();
    }
    Grid1.clearCells();
    try {
        GetDefaults();
    } catch (const std::exception &e) {
        appMessages().show(QString::fromUtf8(e.what()));
    }
}

void TKVForm1::SpeedButton11Click()
{
    close();
}

void TKVForm1::help(int context)
{
    showHelp(HelpFile, context, this);
}

void TKVForm1::RzToolbarButton3Click()
{
    help(23);
}

void TKVForm1::About1Click()
{
    if (AboutBox) {
        AboutBox->show();
        AboutBox->raise();
    }
}

// Refusing during a run keeps Exit and the close box from ending the window mid-run; otherwise the
// splitter share is saved once before the dialog ends.
void TKVForm1::done(int result)
{
    // Exit and the close box end here; never inside a run.
    if (m_running)
        return;
    SetDefaults();
    QDialog::done(result);
}

void TKVForm1::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    // A window that is not shown is not ended by its close event.
    if (!isVisible())
        SetDefaults();
    QDialog::closeEvent(event);
}

// Each time the window is shown it is centred on the available area of its current screen.
void TKVForm1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}
