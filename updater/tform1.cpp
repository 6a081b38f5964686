/*
 * Builds and runs the updater's main window: a toolbar, a product list and a progress panel. At
 * start it fills the list from the settings store. Each command copies the rows into m_products
 * and hands them to UpdateCheck, UpdateDownload or UpdateInstall, with this window serving as
 * their UpdaterView. The results come back into the rows through productChanged. m_running stops a
 * second command from starting and makes closeEvent wait. getverFTP serves checks and getupdateFTP
 * serves downloads; both report transfers and errors through slots connected in the constructor.
 */
#include "updater/tform1.h"

#include "platform/dataprotection.h"
#include "platform/ftpclient.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "platform/settingsstore.h"
#include "platform/textfile.h"
#include "platform/windowsizes.h"
#include "updater/productcatalog.h"
#include "updater/tsettings.h"
#include "updater/updatecheck.h"
#include "updater/updatedownload.h"
#include "updater/updateinstall.h"
#include "updater/updatersettings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {
const QString AppCaption = QStringLiteral("Brindlecote Freshmoor");
const QString HelpFile = QStringLiteral("updrift.hlp");

// Columns of the list: the caption, then sub-items 0 to 6.
enum Column { ColName, ColCurrent, ColAvailable, ColFolder, ColVersionFile, ColPackage, ColCode, ColSize, ColCount };

// Runs a command with every button off and gives them back as they were, however it ends.
class ButtonsOff {
public:
    // m_was gets one flag per action, in the same order as m_buttons. The destructor relies on
    // that pairing to put each button back.
    explicit ButtonsOff(const QList<QAction *> &buttons) : m_buttons(buttons)
    {
        for (QAction *b : m_buttons) {
            m_was << b->isEnabled();
            b->setEnabled(false);
        }
    }
    ~ButtonsOff()
    {
        for (int i = 0; i < m_buttons.size(); ++i)
            m_buttons[i]->setEnabled(m_was[i]);
    }

private:
    QList<QAction *> m_buttons;
    QList<bool> m_was;
};
} // namespace

// The window flags leave out a maximize button. Together with the fixed size set in buildWindow,
// the window cannot be resized.
TForm1::TForm1(SettingsStore &store, const DataProtection &protection, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint),
      m_store(store), m_protection(protection)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(AppCaption);
    getverFTP = new FtpClient(this);
    getverFTP->setObjectName(QStringLiteral("getverFTP"));
    getupdateFTP = new FtpClient(this);
    getupdateFTP->setObjectName(QStringLiteral("getupdateFTP"));
    connect(getverFTP, &FtpClient::StartTransfer, this, &TForm1::getverStartTransfer);
    connect(getverFTP, &FtpClient::Transfer, this, &TForm1::getverFTPTransfer);
    connect(getverFTP, &FtpClient::EndTransfer, this, &TForm1::getverEndTransfer);
    // Errors from both clients go to the one handler, getupdateFTPError.
    connect(getverFTP, &FtpClient::Error, this, &TForm1::getupdateFTPError);
    connect(getupdateFTP, &FtpClient::StartTransfer, this, &TForm1::getupdateStartTransfer);
    connect(getupdateFTP, &FtpClient::Transfer, this, &TForm1::getupdateTransfer);
    connect(getupdateFTP, &FtpClient::EndTransfer, this, &TForm1::getupdateEndTransfer);
    connect(getupdateFTP, &FtpClient::Error, this, &TForm1::getupdateFTPError);
    buildWindow();
    // FormCreate uses produpd and the actions, so it must run after buildWindow.
    FormCreate();
    // The window is centred after buildWindow has fixed its size, so rect() holds the final size.
    // When there is no screen, it is not moved.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TForm1::~TForm1()
{
    // This releases an override cursor still set by a command, so the application is not left with
    // the wait cursor.
    setBusyCursor(false);
}

void TForm1::buildWindow()
{
    QToolBar *bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Builds one toolbar action: a standard style icon, the hint as both tooltip and status tip,
    // and a connection to its slot. It returns the action so it can be kept in a member.
    auto action = [this, bar](const char *name, const QString &text, const QString &hint, QStyle::StandardPixmap icon,
                              void (TForm1::*slot)()) {
        auto *a = new QAction(style()->standardIcon(icon), text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        a->setStatusTip(hint);
        connect(a, &QAction::triggered, this, slot);
        bar->addAction(a);
        return a;
    };
    BtnAccept = action("BtnAccept", QStringLiteral("&Check"), QStringLiteral("Check for Updates"),
                       QStyle::SP_BrowserReload, &TForm1::BtnAcceptClick);
    BtnExecute = action("BtnExecute", QStringLiteral("&Get Update"),
                        QStringLiteral("Get the available update for the selected product."), QStyle::SP_ArrowDown,
                        &TForm1::BtnExecuteClick);
    BtnFinish = action("BtnFinish", QStringLiteral("&Install"), QStringLiteral("Install an update"),
                       QStyle::SP_DialogApplyButton, &TForm1::BtnFinishClick);
    BtnSettings = action("BtnSettings", QStringLiteral("&Settings"),
                         QStringLiteral("Select this to set proxy server settings."), QStyle::SP_FileDialogDetailedView,
                         &TForm1::BtnSettingsClick);
    BtnNote = action("BtnNote", QStringLiteral("&About"), QStringLiteral("About this software"),
                     QStyle::SP_MessageBoxInformation, &TForm1::BtnNoteClick);
    bar->addSeparator();
    // Exit and Help are image buttons: the text serves only as the accessible name.
    BtnExit = action("BtnExit", QStringLiteral("Exit"), QStringLiteral("Close Freshmoor"),
                     QStyle::SP_DialogCloseButton, &TForm1::BtnExitClick);
    BtnHelp = action("BtnHelp", QStringLiteral("Help"), QStringLiteral("Help with Freshmoor"),
                     QStyle::SP_DialogHelpButton, &TForm1::BtnHelpClick);
    // The platform's help key triggers Help anywhere in this window.
    BtnHelp->setShortcut(QKeySequence::HelpContents);
    BtnHelp->setShortcutContext(Qt::WindowShortcut);
    // qobject_cast gives null when the widget is not a tool button, and such an action is then
    // left alone.
    for (QAction *imageOnly : {BtnExit, BtnHelp})
        if (auto *w = qobject_cast<QToolButton *>(bar->widgetForAction(imageOnly)))
            w->setToolButtonStyle(Qt::ToolButtonIconOnly);

    auto *group = new QGroupBox(QStringLiteral(" Update Information "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *intro = new QLabel(QStringLiteral("This program is used to check for periodic updates from Brindlecote.  "
                                            "Products supporting this feature are listed below."),
                             group);
    intro->setWordWrap(true);
    produpd = new QTreeWidget(group);
    produpd->setObjectName(QStringLiteral("produpd"));
    // Only the first three columns get captions. The rest hold the other Product fields in hidden
    // columns, so the rows carry all the data that products() reads back.
    produpd->setColumnCount(ColCount);
    produpd->setHeaderLabels({QStringLiteral("Product"), QStringLiteral("Current Version"),
                              QStringLiteral("Available Version")});
    for (int c = ColFolder; c < ColCount; ++c)
        produpd->setColumnHidden(c, true);
    produpd->setRootIsDecorated(false);
    produpd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Product takes the spare width. The two version columns get at least 90 and 109 pixels, or
    // the width captionWidth gives for their caption when that is larger.
    produpd->header()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    // The last column is hidden, so stretching it would do nothing; ColName stretches instead.
    produpd->header()->setStretchLastSection(false);
    produpd->header()->resizeSection(ColCurrent, std::max(90, captionWidth(produpd->header(), ColCurrent)));
    produpd->header()->resizeSection(ColAvailable, std::max(109, captionWidth(produpd->header(), ColAvailable)));

    m_progressPanel = new QWidget(group);
    ProgressBar = new QProgressBar(m_progressPanel);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar->setTextVisible(false);
    DownloadedLabel = new QLabel(QStringLiteral("Downloaded"), m_progressPanel);
    DownloadedBytes = new QLabel(m_progressPanel);
    DownloadedBytes->setObjectName(QStringLiteral("DownloadedBytes"));
    TotalLabel = new QLabel(QStringLiteral("Total Bytes"), m_progressPanel);
    TotalBytes = new QLabel(m_progressPanel);
    TotalBytes->setObjectName(QStringLiteral("TotalBytes"));
    auto *progress = new QHBoxLayout(m_progressPanel);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(ProgressBar, 1);
    progress->addWidget(DownloadedLabel);
    progress->addWidget(DownloadedBytes);
    progress->addWidget(TotalLabel);
    progress->addWidget(TotalBytes);

    auto *inner = new QVBoxLayout(group);
    inner->addWidget(intro);
    inner->addWidget(produpd, 1);
    inner->addWidget(m_progressPanel);
    setCentralWidget(group);
    // This hides the panel and also clears its numbers and DownloadTotal, so the window opens with
    // no progress shown.
    HideProgBar();
    // The size is the layout's preferred size, but never smaller than 422 by 212.
    setFixedSize(sizeHint().expandedTo(QSize(422, 212)));
}

QList<QAction *> TForm1::buttons() const
{
    // DisableAllButtons, EnableAllButtons and ButtonsOff all use this list, so a new toolbar
    // action must be added here too.
    return {BtnAccept, BtnExecute, BtnFinish, BtnSettings, BtnNote, BtnExit, BtnHelp};
}

// Install is enabled only when some product has a package name (its fn value), and Get Update
// starts off. If the versions file cannot be written, the error is shown and the list is emptied.
// No rows then appear, and Install stays off.
void TForm1::FormCreate()
{
    BtnFinish->setEnabled(false);
    BtnExecute->setEnabled(false);
    readProxy();
    QList<Product> list = ProductCatalog::read(m_store);
    try {
        // The file goes into the current working directory, not the program folder.
        ProductCatalog::writeVersionInfo(QDir::currentPath(), list);
    } catch (const FileError &e) {
        appMessages().error(e.text());
        list.clear();
    }
    fillList(list);
    BtnFinish->setEnabled(std::any_of(list.cbegin(), list.cend(), [](const Product &p) { return !p.package.isEmpty(); }));
}

void TForm1::readProxy()
{
    // Only the proxy fields are kept. serverSettings reads host, user and password again for each
    // command.
    const ServerSettings s = UpdaterSettings(m_store, m_protection).read();
    ProxyAddress = s.proxyAddress;
    ProxyUser = s.proxyUser;
    ProxyPassword = s.proxyPassword;
}

void TForm1::fillList(const QList<Product> &list)
{
    produpd->clear();
    for (const Product &p : list) {
        auto *item = new QTreeWidgetItem(produpd);
        // Each row gets a check box, but its text cannot be edited.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        item->setCheckState(ColName, p.checked ? Qt::Checked : Qt::Unchecked);
        item->setText(ColName, p.name);
        item->setText(ColCurrent, p.current);
        item->setText(ColAvailable, p.available);
        item->setText(ColFolder, p.folder);
        item->setText(ColVersionFile, p.versionFile);
        item->setText(ColPackage, p.package);
        item->setText(ColCode, p.productCode);
        item->setText(ColSize, p.size);
    }
}

// This rebuilds Product values from the row texts, hidden columns included. The check mark comes
// from the name column.
QList<Product> TForm1::products() const
{
    QList<Product> list;
    for (int i = 0; i < produpd->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = produpd->topLevelItem(i);
        Product p;
        p.name = item->text(ColName);
        p.current = item->text(ColCurrent);
        p.available = item->text(ColAvailable);
        p.folder = item->text(ColFolder);
        p.versionFile = item->text(ColVersionFile);
        p.package = item->text(ColPackage);
        p.productCode = item->text(ColCode);
        p.size = item->text(ColSize);
        p.checked = item->checkState(ColName) == Qt::Checked;
        list << p;
    }
    return list;
}

// Only the three fields a command changes are written back. A row that has no item, or no entry in
// m_products, is skipped.
void TForm1::productChanged(int row)
{
    QTreeWidgetItem *item = produpd->topLevelItem(row);
    if (!item || row >= m_products.size())
        return;
    const Product &p = m_products[row];
    item->setText(ColAvailable, p.available);
    item->setText(ColPackage, p.package);
    item->setText(ColSize, p.size);
}

void TForm1::storeProducts(const QList<Product> &list)
{
    m_products = list;
    for (int row = 0; row < list.size(); ++row)
        productChanged(row);
}

void TForm1::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

// QApplication keeps a stack of override cursors. Every transfer signal asks for the busy cursor,
// so without m_busy each call would push another cursor that a single restore could not undo.
void TForm1::setBusyCursor(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TForm1::setDownloadTotal(qint64 total)
{
    DownloadTotal = total;
}

void TForm1::setTransferState(int row, int phase)
{
    DownloadIndex = row;
    // The phase is kept as text; "0" is the value it is reset to after a download.
    TransferPhase = QString::number(phase);
}

// Pending events run, but mouse and keyboard input waits. The window can repaint and handle FTP
// signals during a command, and clicks are not acted on until the command returns.
void TForm1::letEventsRun()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm1::DisableAllButtons()
{
    for (QAction *b : buttons())
        b->setEnabled(false);
}

// This turns on every action, Get Update and Install included, whatever state FormCreate left them
// in.
void TForm1::EnableAllButtons()
{
    for (QAction *b : buttons())
        b->setEnabled(true);
}

void TForm1::ShowProgBar()
{
    m_progressPanel->setVisible(true);
}

void TForm1::HideProgBar()
{
    m_progressPanel->setVisible(false);
    ProgressBar->setRange(0, 0);
    ProgressBar->setValue(0);
    ProgressBar->setRange(0, 1);
    DownloadedBytes->clear();
    TotalBytes->clear();
    // DownloadTotal is reset so that a later transfer without a new total shows an empty bar, not
    // the old one.
    DownloadTotal = 0;
}

// stopRequested is cleared and both clients are resumed, so a stop asked for during an earlier run
// does not carry into this one.
void TForm1::beginRun(Command command)
{
    m_running = true;
    m_command = command;
    m_stopRequested = false;
    getverFTP->resume();
    getupdateFTP->resume();
}

// m_running is cleared before close(), so closeEvent accepts the close instead of deferring it
// again.
void TForm1::endRun()
{
    m_running = false;
    m_command = Command::None;
    if (m_closeWhenDone) {
        m_closeWhenDone = false;
        close();
    }
}

// The proxy values read from the store are replaced by the window's copies, which readProxy keeps
// up to date. usable is true whenever m_products is empty, even when server.problem is set. The
// callers therefore fill m_products before calling this.
ServerSettings TForm1::serverSettings(bool &usable)
{
    ServerSettings server = UpdaterSettings(m_store, m_protection).read();
    server.proxyAddress = ProxyAddress;
    server.proxyUser = ProxyUser;
    server.proxyPassword = ProxyPassword;
    // A password that cannot be read would only end in a refused log-on; say why instead.
    usable = m_products.isEmpty() || server.problem.isEmpty();
    if (!usable)
        appMessages().error(server.problem);
    return server;
}

// Check runs to completion inside this call. The busy cursor is cleared at the end because
// transfer signals may have left it set.
void TForm1::BtnAcceptClick()
{
    if (m_running)
        return;
    beginRun(Command::Check);
    DisableAllButtons();
    m_products = products();
    bool usable = false;
    const ServerSettings server = serverSettings(usable);
    if (usable) {
        // The check uses getverFTP, whose transfer signals only toggle the busy cursor.
        UpdateCheck check(*getverFTP, appMessages(), *this);
        check.run(m_products, server, ProgramFolder());
        storeProducts(m_products);
    }
    EnableAllButtons();
    setBusyCursor(false);
    endRun();
}

// Unlike Check, Get Update rereads the stored proxy values first.
void TForm1::BtnExecuteClick()
{
    if (m_running)
        return;
    beginRun(Command::Download);
    DisableAllButtons();
    readProxy();
    m_products = products();
    bool usable = false;
    const ServerSettings server = serverSettings(usable);
    if (usable) {
        UpdateDownload download(*getupdateFTP, appMessages(), m_store, *this);
        download.run(m_products, server, ProgramFolder(),
                     UpdaterSettings(m_store, m_protection).publicKeyPath(ProgramFolder()));
        storeProducts(m_products);
    }
    // After the run the phase is reset, the progress panel is hidden and the title is restored,
    // since getupdateStartTransfer changed it to a wait message.
    TransferPhase = QStringLiteral("0");
    EnableAllButtons();
    HideProgBar();
    setBusyCursor(false);
    setWindowTitle(AppCaption);
    endRun();
}

// Install needs no server settings. With the default fields, the uninstall wait allows up to 360
// polls 500 ms apart, which is 180 seconds in all.
void TForm1::BtnFinishClick()
{
    if (m_running)
        return;
    beginRun(Command::Install);
    // Unlike the other commands, this returns each button to the state it had before, so Get
    // Update stays off here if it was off.
    const ButtonsOff off(buttons());
    m_products = products();
    UpdaterSettings settings(m_store, m_protection);
    InstallOptions options;
    options.programFolder = ProgramFolder();
    options.systemFolder = settings.systemFolder();
    options.publicKeyPath = settings.publicKeyPath(options.programFolder);
    options.pollMilliseconds = UninstallPollMilliseconds;
    options.polls = UninstallPolls;
    UpdateInstall(appMessages(), m_store, *this).run(m_products, options);
    setBusyCursor(false);
    endRun();
}

void TForm1::BtnSettingsClick()
{
    TSettings dialog(m_store, m_protection, this);
    dialog.exec();
    // The proxy values are reread whether the dialog was accepted or cancelled.
    readProxy();
}

void TForm1::BtnNoteClick()
{
    appMessages().information(AppCaption + QStringLiteral("\nVersion 1.1"));
}

void TForm1::BtnExitClick()
{
    close();
}

void TForm1::BtnHelpClick()
{
    showHelp(HelpFile, 1, this);
}

// During a check or download, the first close request asks whether to stop. Either answer sets
// m_closeWhenDone, so the window still closes when the run ends even after No. After a Yes,
// further close requests are ignored without a question. During Install the user is only told.
void TForm1::closeEvent(QCloseEvent *event)
{
    if (!m_running) {
        QMainWindow::closeEvent(event);
        return;
    }
    // A command in progress owns the FTP clients and the list: the window closes when it
    // ends, and a check or download can be stopped at once.
    event->ignore();
    if (m_stopRequested)
        return;
    m_closeWhenDone = true;
    if (m_command == Command::Install) {
        appMessages().information(QStringLiteral("Freshmoor closes when the installation step ends."));
        return;
    }
    const QString question = m_command == Command::Check
        ? QStringLiteral("Freshmoor is still checking for updates and closes when the check ends.  Do you want "
                         "to stop the check now?")
        : QStringLiteral("Freshmoor is still getting updates and closes when the download ends.  Do you want "
                         "to stop the download now?");
    if (appMessages().ask(Messages::Kind::Confirmation, question, Messages::Yes | Messages::No) == Messages::Yes) {
        m_stopRequested = true;
        // Both clients are stopped, whichever one the current command uses.
        getverFTP->stop();
        getupdateFTP->stop();
    }
}

// Both FTP clients report errors here. The title, cursor and progress panel are put back whichever
// client failed.
void TForm1::getupdateFTPError(int, const QString &description)
{
    setWindowTitle(AppCaption);
    setBusyCursor(false);
    HideProgBar();
    appMessages().error(QStringLiteral("An error has occurred. ") + description);
    // The command that failed gives back the buttons when it ends; none may start meanwhile.
    if (!m_running)
        EnableAllButtons();
}

void TForm1::getverStartTransfer()
{
    setBusyCursor(true);
}

// This is called for every transfer update; setBusyCursor ignores repeats, so the cursor stack
// does not grow.
void TForm1::getverFTPTransfer()
{
    setBusyCursor(true);
}

void TForm1::getverEndTransfer()
{
    setBusyCursor(false);
}

void TForm1::getupdateStartTransfer()
{
    setBusyCursor(true);
    setWindowTitle(QStringLiteral("Getting Update, Please wait"));
}

// The bar's range must fit an int, so large totals are divided down. Example: a total of
// 5,000,000,000 gives scale 5,000,000,000 / 2,147,483,647 + 1 = 3, a range of 0 to 1,666,666,666,
// and 3,000,000,000 bytes shows as 1,000,000,000. Bytes beyond the total are clamped to it.
void TForm1::getupdateTransfer(qint64 bytesTransferred)
{
    setBusyCursor(true);
    ShowProgBar();
    // A total of 0 (nothing listed) shows the numbers with an empty bar; nothing divides by it.
    const qint64 total = qMax<qint64>(DownloadTotal, 0);
    const int scale = total > INT_MAX ? int(total / INT_MAX + 1) : 1;
    ProgressBar->setRange(0, qMax(1, int(total / scale)));
    ProgressBar->setValue(int(qMin(bytesTransferred, total) / scale));
    TotalBytes->setText(QString::number(DownloadTotal));
    DownloadedBytes->setText(QString::number(bytesTransferred));
}

// The panel stays visible but is emptied; the command that started the download hides it when it
// ends.
void TForm1::getupdateEndTransfer()
{
    setWindowTitle(AppCaption);
    setBusyCursor(false);
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    DownloadedBytes->clear();
    TotalBytes->clear();
}
