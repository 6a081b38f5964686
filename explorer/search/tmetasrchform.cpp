/*
 * Builds the search dialog and drives a search from the Find button to the result list.
 * FindButtonClick checks the inputs, collects the trimmed criteria and starts the FileSearch walk.
 * Its ended signal either cancels or posts a SearchCompleteMessage stamped with the run number,
 * and SearchComplete then runs the MatchPass over the found paths while events keep running. The
 * flags SearchRunning, m_completePending, m_reading and m_handingOver decide through
 * updateCommands which commands are enabled, and closing is deferred while a reading pass or a
 * hand-over is under way. Profiles and options are loaded when the window is created and saved
 * when it closes.
 */
#include "explorer/search/tmetasrchform.h"

#include "explorer/builder/tkbform.h"
#include "explorer/common/loadform.h"
#include "explorer/common/upbfprogress.h"
#include "explorer/common/urllabel.h"
#include "explorer/common/workingwindow.h"
#include "explorer/search/criteriagrid.h"
#include "explorer/search/filesearch.h"
#include "explorer/search/foundfilelist.h"
#include "explorer/search/searchanimation.h"
#include "explorer/search/searchprofiles.h"
#include "explorer/search/searchsettings.h"
#include "explorer/verify/tkvform1.h"
#include "explorer/shared/documentkind.h"
#include "explorer/shared/propertynames.h"
#include "explorer/shared/searchprofilefile.h"
#include "explorer/shared/texttokens.h"
#include "platform/application.h"
#include "platform/fileicons.h"
#include "platform/folderwalker.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "platform/settingsstore.h"
#include "platform/textfile.h"
#include "platform/waitcursor.h"
#include "platform/windowsizes.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

// Texts of the single placeholder row shown when a search ends with no match. showResults marks
// that row with PlaceholderRole, so the result commands leave it out.
const QString TmetaSrchForm::NoFilesFound = QStringLiteral("No Files Found...");
const QString TmetaSrchForm::NothingOpened = QStringLiteral("No Documents Could Be Opened...");

// The result commands show their dialogs through runModal, and getdirClick asks for a folder
// through chooseFolder; both are function objects that can be reassigned.
std::function<void(QDialog &)> TmetaSrchForm::runModal = [](QDialog &dialog) { dialog.exec(); };
std::function<QString(QWidget *, const QString &, const QString &)> TmetaSrchForm::chooseFolder =
    [](QWidget *parent, const QString &title, const QString &start) {
        return QFileDialog::getExistingDirectory(parent, title, start);
    };

namespace {

// Item data role that flags placeholder rows; resultItems reads it back into
// ResultItem::placeholder.
constexpr int PlaceholderRole = Qt::UserRole;

class SearchCompleteMessage : public QEvent {
public:
    // Carries the run number it was posted for, so SearchComplete can drop a completion left over
    // from an earlier search.
    explicit SearchCompleteMessage(quint64 run) : QEvent(TmetaSrchForm::SearchCompleteEvent), run(run) {}
    const quint64 run;
};

// The pictures of the result list, by document kind.
QIcon kindPicture(DocKind kind)
{
    // Any kind other than the three document kinds gets an empty icon.
    switch (kind) {
    case DocKind::Doc: return FileIconProvider::iconOf(FileIconProvider::Kind::Doc);
    case DocKind::Xls: return FileIconProvider::iconOf(FileIconProvider::Kind::Xls);
    case DocKind::Ppt: return FileIconProvider::iconOf(FileIconProvider::Kind::Ppt);
    default: return {};
    }
}

QToolButton *toolButton(QToolBar *bar, const QString &caption, const QString &hint, QStyle::StandardPixmap glyph)
{
    auto *button = new QToolButton(bar);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(bar->style()->standardIcon(glyph));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(button);
    return button;
}

// Puts a page's main pane to the left of a read-only tips pane coloured like a tooltip. The
// created editor is handed back through memo so the caller can fill it later.
QWidget *withTips(QWidget *page, QWidget *main, QPlainTextEdit *&memo)
{
    auto *splitter = new QSplitter(Qt::Horizontal, page);
    splitter->addWidget(main);
    memo = new QPlainTextEdit(splitter);
    memo->setReadOnly(true);
    QPalette tips = memo->palette();
    tips.setColor(QPalette::Base, tips.color(QPalette::ToolTipBase));
    tips.setColor(QPalette::Text, tips.color(QPalette::ToolTipText));
    memo->setPalette(tips);
    keepWordsWhole(memo);
    splitter->addWidget(memo);
    // The stretch factors share out later resizes, and setSizes gives the same 78 to 22 split from
    // the start.
    splitter->setStretchFactor(0, 78);
    splitter->setStretchFactor(1, 22);
    splitter->setSizes({78, 22});
    return splitter;
}

} // namespace

// Creates every widget in code, connects the signals, centres the window on the primary screen and
// then runs FormCreate.
TmetaSrchForm::TmetaSrchForm(QWidget *parent) : QDialog(parent), m_search(new FileSearch(this))
{
    setObjectName(QStringLiteral("metaSrchForm"));
    keepOpenOnEscape(this);
    setWindowTitle(QStringLiteral("KOVA Builder Office - Siftmere"));
    resize(510, 375);
    setMinimumSize(510, 374);

    MainMenu = new QMenuBar(this);
    QMenu *file = MainMenu->addMenu(QStringLiteral("&File"));
    Close1 = file->addAction(QStringLiteral("&Close"), this, &TmetaSrchForm::Close1Click);
    QMenu *settings = MainMenu->addMenu(QStringLiteral("&Settings"));
    SaveProfile1 = settings->addAction(QStringLiteral("Save Profile on close"));
    SaveProfile1->setCheckable(true);
    SaveProfile1->setChecked(true);
    SaveSettings1 = settings->addAction(QStringLiteral("Save Settings on close"));
    SaveSettings1->setCheckable(true);
    SaveSettings1->setChecked(true);
    QMenu *help = MainMenu->addMenu(QStringLiteral("&Help"));
    Contents1 = help->addAction(QStringLiteral("&Contents"), this, &TmetaSrchForm::Contents1Click);

    // The "Search" page.
    SearchPageControl = new QTabWidget(this);
    SimpleTabSheet = new QWidget;
    auto *criteriaPane = new QWidget;
    auto *panel = new QGridLayout;
    FileTypeComboBox = new QComboBox(criteriaPane);
    FileTypeComboBox->addItems(FoundFileList::fileTypeNames());
    // No type is chosen at first; FindButtonClick refuses to search while the index is -1.
    FileTypeComboBox->setCurrentIndex(-1);
    FileTypeComboBox->setToolTip(QStringLiteral("Select Package Type to Search for"));
    auto *typeLabel = new QLabel(QStringLiteral("File &Type(s):"), criteriaPane);
    typeLabel->setBuddy(FileTypeComboBox);
    StartingLocBrowseEdit = new QLineEdit(criteriaPane);
    auto *locLabel = new QLabel(QStringLiteral("&Located In:"), criteriaPane);
    locLabel->setBuddy(StartingLocBrowseEdit);
    getdir = new QToolButton(criteriaPane);
    getdir->setText(QStringLiteral("..."));
    getdir->setToolTip(QStringLiteral("Select Directory ..."));
    cbIncSubDirs = new QCheckBox(QStringLiteral("Include &subfolders"), criteriaPane);
    cbIncSubDirs->setChecked(true);
    cbIncSubDirs->setToolTip(QStringLiteral("Specify whether to traverse sub directories in search"));
    cbExactMatch = new QCheckBox(QStringLiteral("E&xact matches only"), criteriaPane);
    cbExactMatch->setToolTip(QStringLiteral("Specify if only exact matches of all search criteria should be found"));
    ProfilesComboBox = new QComboBox(criteriaPane);
    ProfilesComboBox->setToolTip(QStringLiteral("Select a profile from the list"));
    auto *profLabel = new QLabel(QStringLiteral("S&earch Profile:"), criteriaPane);
    profLabel->setBuddy(ProfilesComboBox);
    panel->addWidget(typeLabel, 0, 0);
    panel->addWidget(FileTypeComboBox, 0, 1, 1, 2);
    panel->addWidget(locLabel, 1, 0);
    panel->addWidget(StartingLocBrowseEdit, 1, 1);
    panel->addWidget(getdir, 1, 2);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(cbIncSubDirs);
    boxes->addWidget(cbExactMatch);
    boxes->addStretch();
    panel->addLayout(boxes, 2, 1, 1, 2);
    panel->addWidget(profLabel, 3, 0);
    panel->addWidget(ProfilesComboBox, 3, 1, 1, 2);
    panel->setColumnStretch(1, 1);
    SrchProfGrid = new CriteriaGrid(criteriaPane);
    auto *criteriaLayout = new QVBoxLayout(criteriaPane);
    criteriaLayout->setContentsMargins(0, 0, 0, 0);
    criteriaLayout->addLayout(panel);
    criteriaLayout->addWidget(SrchProfGrid, 1);
    auto *simpleLayout = new QVBoxLayout(SimpleTabSheet);
    simpleLayout->setContentsMargins(2, 2, 2, 2);
    simpleLayout->addWidget(withTips(SimpleTabSheet, criteriaPane, p1Memo));
    SearchPageControl->addTab(SimpleTabSheet, QStringLiteral("Search"));

    // The "Advanced Search" page, whose tab never shows.
    AdvancedTabSheet = new QWidget;
    auto *advancedLayout = new QVBoxLayout(AdvancedTabSheet);
    auto *notAvailable = new QLabel(QStringLiteral("Not available at this time..."), AdvancedTabSheet);
    notAvailable->setAlignment(Qt::AlignCenter);
    advancedLayout->addWidget(notAvailable);
    SearchPageControl->addTab(AdvancedTabSheet, QStringLiteral("Advanced Search"));
    // Hiding a tab keeps the tab indices as they are, so index 2 still names the results page
    // below.
    SearchPageControl->setTabVisible(1, false);

    // The "Files Found" page, its tab hidden until a search completes.
    FoundTabSheet = new QWidget;
    auto *resultPane = new QWidget;
    FoundFileListView = new QTreeWidget(resultPane);
    FoundFileListView->setColumnCount(1);
    FoundFileListView->setHeaderLabels({QStringLiteral("Documents that matched search criteria")});
    FoundFileListView->setRootIsDecorated(false);
    FoundFileListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FoundFileListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FoundFileListView->setIconSize(QSize(16, 16));
    FoundFileListView->header()->setStretchLastSection(true);
    auto *resultBar = new QToolBar(resultPane);
    metadataButton = toolButton(resultBar, QStringLiteral("&Properties"), QStringLiteral("Edit Document Properties"), QStyle::SP_FileDialogDetailedView);
    extractButton = toolButton(resultBar, QStringLiteral("&Verify"), QStringLiteral("Verify Document"), QStyle::SP_DialogApplyButton);
    openButton = toolButton(resultBar, QStringLiteral("&Open"), QStringLiteral("Open Document"), QStyle::SP_DialogOpenButton);
    auto *resultLayout = new QVBoxLayout(resultPane);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->addWidget(FoundFileListView, 1);
    resultLayout->addWidget(resultBar);
    auto *foundLayout = new QVBoxLayout(FoundTabSheet);
    foundLayout->setContentsMargins(2, 2, 2, 2);
    foundLayout->addWidget(withTips(FoundTabSheet, resultPane, p2Memo));
    SearchPageControl->addTab(FoundTabSheet, QStringLiteral("Files Found"));
    // Shown by showResults once a search completes, and hidden again by newSrchButtonClick.
    SearchPageControl->setTabVisible(2, false);

    // The toolbar along the bottom edge.
    auto *bar = new QToolBar(this);
    HelpButton = toolButton(bar, QStringLiteral("He&lp"), QStringLiteral("Help"), QStyle::SP_DialogHelpButton);
    DefProfButton = toolButton(bar, QStringLiteral("Sav&e"), QStringLiteral("Save the currently selected search profile"), QStyle::SP_DialogSaveButton);
    // Enabled later only through updateCommands, once setSaveAllowed records that a profile is
    // selected on the search page.
    DefProfButton->setEnabled(false);
    newSrchButton = toolButton(bar, QStringLiteral("Ne&w Search"), QStringLiteral("Clear all criteria and start a new search"), QStyle::SP_FileIcon);
    StopButton = toolButton(bar, QStringLiteral("Sto&p"), QStringLiteral("Stop the current search"), QStyle::SP_BrowserStop);
    StopButton->setEnabled(false);
    FindButton = toolButton(bar, QStringLiteral("F&ind Now"), QStringLiteral("Find files that match the specified criteria"), QStyle::SP_FileDialogContentsView);
    SrchAnimate = new SearchAnimation(bar);
    bar->addWidget(SrchAnimate);

    // Hidden label that openButtonClick uses to open a document by its path.
    openfilelbl = new UrlLabel(this);
    openfilelbl->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu);
    layout->addWidget(SearchPageControl, 1);
    layout->addWidget(bar);
    growToNeeds(this); // the first size, grown to what the texts need

    connect(FindButton, &QToolButton::clicked, this, &TmetaSrchForm::FindButtonClick);
    connect(StopButton, &QToolButton::clicked, this, &TmetaSrchForm::StopButtonClick);
    connect(newSrchButton, &QToolButton::clicked, this, &TmetaSrchForm::newSrchButtonClick);
    connect(DefProfButton, &QToolButton::clicked, this, &TmetaSrchForm::DefProfButtonClick);
    connect(HelpButton, &QToolButton::clicked, this, &TmetaSrchForm::Contents1Click);
    connect(SaveProfile1, &QAction::triggered, this, &TmetaSrchForm::SaveProfile1Click);
    connect(SaveSettings1, &QAction::triggered, this, &TmetaSrchForm::SaveSettings1Click);
    connect(getdir, &QToolButton::clicked, this, &TmetaSrchForm::getdirClick);
    connect(cbExactMatch, &QCheckBox::toggled, this, &TmetaSrchForm::cbExactMatchClick);
    // activated fires only when the user picks an entry, so the setCurrentIndex calls in
    // ListProfiles and chooseProfileEntry load no profile by themselves.
    connect(ProfilesComboBox, &QComboBox::activated, this, &TmetaSrchForm::ProfilesComboBoxChange);
    connect(SearchPageControl, &QTabWidget::currentChanged, this, &TmetaSrchForm::SearchPageControlChange);
    connect(SrchProfGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int, int) { SrchProfGridSelectCell(row, col); });
    connect(metadataButton, &QToolButton::clicked, this, &TmetaSrchForm::metadataButtonClick);
    connect(extractButton, &QToolButton::clicked, this, &TmetaSrchForm::extractButtonClick);
    connect(openButton, &QToolButton::clicked, this, &TmetaSrchForm::openButtonClick);
    connect(FoundFileListView, &QTreeWidget::itemDoubleClicked, this, [this] { openButtonClick(); });
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, &TmetaSrchForm::Contents1Click);

    // A cancelled walk, or one that ends after Stop or closing has already cleared SearchRunning,
    // is handled as cancelled; only a walk that completes while the search is still running goes
    // on to the reading pass.
    connect(m_search, &FileSearch::ended, this, [this](bool cancelled) {
        if (cancelled || !SearchRunning)
            metaFileGrepCancel();
        else
            metaFileGrepFinished();
    });

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Runs last, so every widget it fills already exists.
    FormCreate();
}

TmetaSrchForm::~TmetaSrchForm() = default;

void TmetaSrchForm::FormCreate()
{
    SearchPageControl->setCurrentWidget(SimpleTabSheet);
    FileTypeComboBox->setFocus();
    StartingLocBrowseEdit->setText(QStringLiteral("/"));
    // Each step needs the one before; a failure ends the preparation there and the window opens.
    try {
        // ListProfiles sets ProfileDir, which LoadProfile needs, and GetSettings supplies
        // DefaultProfileName before chooseProfileEntry uses it.
        ListProfiles();
        GetSettings();
        chooseProfileEntry(DefaultProfileName);
        // When neither the stored name nor default is listed, the index stays -1 and the grid
        // keeps its empty start.
        if (ProfilesComboBox->currentIndex() >= 0)
            LoadProfile(ProfilesComboBox->currentText());
        // The tips texts are loaded last, so a failure in an earlier step leaves both tips panes
        // empty.
        p1Memo->setPlainText(readTextFile(ProgramFolder() + QStringLiteral("tips/qhone.txt")));
        p2Memo->setPlainText(readTextFile(ProgramFolder() + QStringLiteral("tips/qhtwo.txt")));
    } catch (const std::exception &e) {
        BrctApplication::reportException(e);
    }
}

void TmetaSrchForm::ListProfiles()
{
    ProfileDir = SearchProfiles::profileDir(ProgramFolder());
    ProfilesComboBox->clear();
    ProfilesComboBox->addItems(SearchProfiles::list(ProfileDir));
    // After the list is refilled no entry is selected until chooseProfileEntry or the user picks
    // one.
    ProfilesComboBox->setCurrentIndex(-1);
}

void TmetaSrchForm::chooseProfileEntry(const QString &name)
{
    // The stored name is matched case-insensitively, because MatchFixedString is given alone;
    // failing that, an entry named exactly default is looked for case-sensitively. Example: a
    // stored Default finds the entry default, while a stored name that is not listed falls back to
    // default, and DefaultProfileName becomes default even when no such entry exists, leaving the
    // index at -1.
    int index = name.isEmpty() ? -1 : ProfilesComboBox->findText(name, Qt::MatchFixedString);
    if (index < 0) {
        index = ProfilesComboBox->findText(QStringLiteral("default"), Qt::MatchFixedString | Qt::MatchCaseSensitive);
        DefaultProfileName = QStringLiteral("default");
    }
    ProfilesComboBox->setCurrentIndex(index);
}

void TmetaSrchForm::LoadProfile(const QString &name)
{
    // Read whole before anything changes, so a profile that fails never replaces the grid.
    const GridModel grid = SearchProfiles::load(ProfileDir, name);
    // Ends any open cell edit before the model is replaced.
    SrchProfGrid->commitEdit();
    SrchProfGrid->setModel(grid);
    // Set only after a successful load; SaveProfile writes to this name and SaveSettings stores it
    // as the default profile.
    CurrentProfileName = name;
}

void TmetaSrchForm::canonicaliseGrid()
{
    // Visits every row, row 0 included; blank names are left as they are.
    for (int r = 0; r < SrchProfGrid->rowCount(); ++r) {
        const QString name = trimAnsi(SrchProfGrid->cellText(0, r));
        if (!name.isEmpty())
            SrchProfGrid->setCellText(0, r, CanonicalPropertyName(name));
    }
}

void TmetaSrchForm::SaveProfile()
{
    // Nothing was loaded, so there is no file to save to.
    if (trimAnsi(CurrentProfileName).isEmpty())
        return;
    SrchProfGrid->commitEdit();
    canonicaliseGrid();
    // The path is built here only for the error text; save works it out again and checks the name
    // itself.
    const QString path = ProfileDir + QLatin1Char('/') + CurrentProfileName + SearchProfileFile::extension();
    try {
        SearchProfiles::save(SrchProfGrid->toModel(), ProfileDir, CurrentProfileName);
    } catch (const FileError &e) {
        // The answer to this Yes/No message is not used; nothing is retried.
        appMessages().ask(Messages::Kind::Error,
                          QStringLiteral("Error Saving Search Profile :\r\n") + path + QStringLiteral("\r\n\r\n") + e.text(),
                          Messages::Yes | Messages::No);
    }
}

void TmetaSrchForm::GetSettings()
{
    SearchSettings s;
    s.read(appSettings());
    SaveSettings1->setChecked(s.saveSettings);
    SaveProfile1->setChecked(s.saveProfile);
    DefaultProfileName = s.defaultProfile;
    // A stored index outside the current list, for example 5 when there are three types, selects
    // no type instead.
    FileTypeComboBox->setCurrentIndex(s.fileType >= 0 && s.fileType < FileTypeComboBox->count() ? s.fileType : -1);
    StartingLocBrowseEdit->setText(s.startDir);
    cbIncSubDirs->setChecked(s.recurseDirs);
    cbExactMatch->setChecked(s.exactMatch);
    // setChecked emits toggled only when the state changes, so ExactMatchOnly is set here
    // directly.
    cbExactMatchClick();
}

void TmetaSrchForm::SaveSettings(bool all)
{
    SearchSettings s;
    s.saveSettings = SaveSettings1->isChecked();
    s.saveProfile = SaveProfile1->isChecked();
    // The default stored is the last loaded profile, not the text the list currently shows.
    s.defaultProfile = CurrentProfileName;
    s.fileType = FileTypeComboBox->currentIndex();
    s.startDir = StartingLocBrowseEdit->text();
    s.recurseDirs = cbIncSubDirs->isChecked();
    s.exactMatch = cbExactMatch->isChecked();
    try {
        // With all false only the savesettings flag is written.
        s.write(appSettings(), all);
    } catch (const SettingsError &e) {
        appMessages().error(QStringLiteral("The current settings could Not be saved.\r\n") + e.text());
    }
}

bool TmetaSrchForm::busy() const
{
    // Stays true from the start of the walk until the reading pass returns: the walk, the posted
    // completion and the pass each keep one of these true in turn.
    return m_search->isRunning() || m_completePending || m_reading;
}

QStringList TmetaSrchForm::FoundFiles() const
{
    return m_search->paths();
}

void TmetaSrchForm::updateCommands()
{
    // Find needs no search, no pending completion, no reading pass and no hand-over; Stop is
    // enabled exactly while a search runs.
    FindButton->setEnabled(!SearchRunning && !busy() && !m_handingOver);
    StopButton->setEnabled(SearchRunning);
    // Events run between the documents read, and while a hand-over reads: nothing but Stop
    // and Help may start meanwhile.
    for (QWidget *w : std::initializer_list<QWidget *>{SearchPageControl, MainMenu, newSrchButton})
        w->setEnabled(idle());
    DefProfButton->setEnabled(idle() && m_saveAllowed);
    if (SearchRunning)
        SrchAnimate->start();
    else
        SrchAnimate->stop();
}

void TmetaSrchForm::FindButtonClick()
{
    // Guards against a second click arriving while events run during a search or a hand-over.
    if (SearchRunning || busy() || m_handingOver)
        return;
    QStringList missing;
    // Every missing input is gathered, so one message lists them all.
    if (FileTypeComboBox->currentIndex() < 0)
        missing << QStringLiteral("No file type is chosen.");
    if (StartingLocBrowseEdit->text().isEmpty())
        missing << QStringLiteral("No folder to start in is given.");
    if (ProfilesComboBox->count() == 0 || ProfilesComboBox->currentIndex() < 0)
        missing << QStringLiteral("No search profile is chosen (the folder %1 holds none).").arg(QDir::toNativeSeparators(ProfileDir));
    if (!missing.isEmpty()) {
        appMessages().information(QStringLiteral("Please Select a Package Type, Location to Start, and a profile.\r\n\r\n")
                                  + missing.join(QStringLiteral("\r\n")));
        return;
    }
    const QString folder = StartingLocBrowseEdit->text();
    const QFileInfo info(folder);
    // Existence, being a folder and being enterable are checked in that order, so the message
    // names the first problem found.
    if (!info.exists() || !info.isDir()) {
        appMessages().information(QStringLiteral("The folder to start in, %1, does not exist.").arg(folder));
        return;
    }
    if (!FolderWalker::canEnter(folder)) {
        appMessages().information(QStringLiteral("The folder to start in, %1, cannot be opened.").arg(folder));
        return;
    }

    // The pending edit is committed and the names made canonical before the criteria are read, so
    // the pass matches what the grid shows.
    SrchProfGrid->commitEdit();
    canonicaliseGrid();

    // A new run number makes any completion still queued for an older run stale in SearchComplete.
    ++m_run;
    SearchRunning = true;
    MatchedFiles.clear();
    SearchCriteria.clear();
    // Rows whose trimmed name or value is blank are skipped, so a row with a name but no value
    // adds no criterion.
    for (int r = 0; r < SrchProfGrid->rowCount(); ++r) {
        const QString name = trimAnsi(SrchProfGrid->cellText(0, r));
        const QString value = trimAnsi(SrchProfGrid->cellText(1, r));
        if (!name.isEmpty() && !value.isEmpty())
            SearchCriteria << SearchCriterion {name, value};
    }
    const QString masks = FoundFileList::masksOf(FileTypeComboBox->currentIndex());
    // cleanPath drops a trailing separator and redundant parts, so /data/docs/ becomes /data/docs.
    m_search->start(QDir::cleanPath(folder), masks, cbIncSubDirs->isChecked());
    updateCommands();
}

void TmetaSrchForm::metaFileGrepFinished()
{
    // The reading pass starts from the event loop, after the walk has handed over every hit.
    m_completePending = true;
    // Stamped with the current run; m_completePending keeps busy() true until the message is
    // handled.
    QCoreApplication::postEvent(this, new SearchCompleteMessage(m_run));
    updateCommands();
}

void TmetaSrchForm::metaFileGrepCancel()
{
    // The walk has already ended here, so only the flags and the list are reset.
    SearchRunning = false;
    MatchedFiles.clear();
    updateCommands();
}

void TmetaSrchForm::StopButtonClick()
{
    // Clearing SearchRunning also stops a reading pass, which checks the flag after each document.
    SearchRunning = false;
    m_search->cancel();
    updateCommands();
}

bool TmetaSrchForm::event(QEvent *event)
{
    if (event->type() == SearchCompleteEvent) {
        // The static_cast is sound because only SearchCompleteMessage is posted with this event
        // type.
        SearchComplete(static_cast<SearchCompleteMessage *>(event)->run);
        return true;
    }
    return QDialog::event(event);
}

void TmetaSrchForm::SearchComplete(quint64 run)
{
    // A completion from an earlier run is dropped and leaves m_completePending to the current
    // run's own message.
    if (run != m_run)
        return;
    m_completePending = false;
    // Stopped between the end of the walk and the delivery of the message, so there is nothing to
    // read.
    if (!SearchRunning) {
        updateCommands();
        return;
    }
    // Optional so the wait cursor can be removed before the stop message, yet kept while results
    // are shown.
    std::optional<WaitCursor> cursor(std::in_place);
    m_reading = true;
    updateCommands();
    MatchReport report;
    try {
        UpbfProgress progress(nullptr, this);
        MatchPass pass(progress, appMessages());
        // ExactMatchOnly and SearchRunning go in by reference, so the checkbox and Stop can still
        // change them during the pass.
        report = pass.run(m_search->paths(), SearchCriteria, ExactMatchOnly, SearchRunning);
    } catch (const std::exception &) {
        // A failure counts as stopped only when SearchRunning was cleared; otherwise the empty
        // report shows No Files Found, because nothingOpened needs at least one unopened document.
        report.stopped = !SearchRunning;
    }
    m_reading = false;
    // Runs the events still queued after the pass before its outcome is acted on.
    QCoreApplication::processEvents();
    MatchedFiles = report.matched;
    // m_reading is already false, so deferClose lets this close go through.
    if (m_closeAsked) {
        // Closing was asked for during the pass: it happens now that the pass has returned.
        updateCommands();
        close();
        return;
    }
    // Stopped by Stop, by a close or inside the pass: every result is thrown away.
    if (!SearchRunning || report.stopped) {
        cursor.reset();
        SearchRunning = false;
        MatchedFiles.clear();
        updateCommands();
        // No message appears once the window has closed.
        if (!m_closed)
            appMessages().information(QStringLiteral("The search was stopped before all documents were read, so no results are shown."));
        return;
    }
    SearchRunning = false;
    updateCommands();
    showResults(report);
    cursor.reset();
}

void TmetaSrchForm::showResults(const MatchReport &report)
{
    FoundFileListView->clear();
    if (MatchedFiles.isEmpty()) {
        // An empty result shows one placeholder row: NothingOpened when no document could be
        // opened at all, otherwise NoFilesFound.
        auto *item = new QTreeWidgetItem(FoundFileListView, {report.nothingOpened() ? NothingOpened : NoFilesFound});
        item->setData(0, PlaceholderRole, true);
    } else {
        QStringList sorted = MatchedFiles;
        QCollator collator;
        // Sorted by the locale's collation; stable_sort keeps reading order for paths that compare
        // equal.
        std::stable_sort(sorted.begin(), sorted.end(), [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
        for (const QString &path : sorted) {
            auto *item = new QTreeWidgetItem(FoundFileListView, {path});
            item->setIcon(0, kindPicture(DocumentKind(path)));
        }
    }
    SearchPageControl->setTabVisible(2, true);
    SearchPageControl->setCurrentWidget(FoundTabSheet);
    // Saving stays off while the results page shows; SearchPageControlChange allows it again back
    // on the search page with a profile selected.
    setSaveAllowed(false);

    // A name that is not valid UTF-8 cannot be opened by its path: say what was left out.
    const QStringList undecodable = m_search->undecodable();
    if (!undecodable.isEmpty()) {
        QString text = QStringLiteral("These %1 file or folder name(s) are not valid UTF-8 and could not be searched "
                                      "(the bytes that are not are shown as \\xNN):")
                           .arg(undecodable.size());
        for (const QString &line : cutList(undecodable))
            text += QStringLiteral("\r\n") + line;
        appMessages().warning(text);
    }
}

QList<ResultItem> TmetaSrchForm::resultItems(bool selectedOnly) const
{
    QList<ResultItem> items;
    // Rows come in list order; with selectedOnly false every row is returned, placeholders
    // included.
    for (int i = 0; i < FoundFileListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = FoundFileListView->topLevelItem(i);
        if (!selectedOnly || item->isSelected())
            items << ResultItem {item->text(0), item->data(0, PlaceholderRole).toBool()};
    }
    return items;
}

void TmetaSrchForm::newSrchButtonClick()
{
    if (!idle())
        return;
    if (appMessages().ask(Messages::Kind::Confirmation, QStringLiteral("This will clear your current search."),
                          Messages::Ok | Messages::Cancel) != Messages::Ok)
        return;
    SearchPageControl->setCurrentWidget(SimpleTabSheet);
    SearchPageControl->setTabVisible(2, false);
    FoundFileListView->clear();
    FileTypeComboBox->setCurrentIndex(-1);
    StartingLocBrowseEdit->setText(QStringLiteral("/"));
    SrchProfGrid->commitEdit();
    // Only the values are cleared; the property names and the selected profile stay for the next
    // search.
    for (int r = 0; r < SrchProfGrid->rowCount(); ++r)
        SrchProfGrid->setCellText(1, r, QString());
}

void TmetaSrchForm::DefProfButtonClick()
{
    if (!idle())
        return;
    // Checked before asking, so no question appears when no profile was loaded.
    if (trimAnsi(CurrentProfileName).isEmpty())
        return;
    if (appMessages().confirm(QStringLiteral("Do you want to save the Current Profile?")))
        SaveProfile();
}

void TmetaSrchForm::ProfilesComboBoxChange()
{
    if (ProfilesComboBox->currentIndex() < 0) {
        setSaveAllowed(false);
        return;
    }
    // Allowed at once; if the load fails, the handler below recomputes it from the selection it
    // restores.
    setSaveAllowed(true);
    try {
        LoadProfile(ProfilesComboBox->currentText());
    } catch (const FileError &e) {
        appMessages().ask(Messages::Kind::Error, QStringLiteral("Error Loading Search Profile.\r\n") + e.text(),
                          Messages::Yes | Messages::No);
        // The grid still shows the current profile: the list says so too.
        ProfilesComboBox->setCurrentIndex(
            CurrentProfileName.isEmpty() ? -1 : ProfilesComboBox->findText(CurrentProfileName, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        setSaveAllowed(ProfilesComboBox->currentIndex() >= 0);
    }
}

void TmetaSrchForm::SearchPageControlChange()
{
    // Saving is allowed only on the search page while a profile is selected.
    setSaveAllowed(SearchPageControl->currentWidget() == SimpleTabSheet && ProfilesComboBox->currentIndex() >= 0);
}

void TmetaSrchForm::setSaveAllowed(bool allowed)
{
    m_saveAllowed = allowed;
    updateCommands();
}

void TmetaSrchForm::SrchProfGridSelectCell(int, int col)
{
    SrchProfGrid->setAlwaysShowEditor(col == 1);
}

void TmetaSrchForm::cbExactMatchClick()
{
    // MatchPass reads this flag by reference at each test, so toggling the box during a pass
    // applies to the documents read after it.
    ExactMatchOnly = cbExactMatch->isChecked();
}

void TmetaSrchForm::SaveProfile1Click()
{
    // The action's check mark toggles itself.
}

// The check mark is read only when the window closes, in FormClose and SaveSettings.
void TmetaSrchForm::SaveSettings1Click()
{
}

void TmetaSrchForm::Contents1Click()
{
    showHelp(QStringLiteral("fscout.hlp"), HelpContext, this);
}

void TmetaSrchForm::Close1Click()
{
    close();
}

void TmetaSrchForm::getdirClick()
{
    QString text = StartingLocBrowseEdit->text();
    // An empty field starts the chooser at the file system root.
    const QString chosen = chooseFolder(this, QStringLiteral("Select Starting Location Folder"), text.isEmpty() ? QDir::rootPath() : text);
    // Cancelling returns an empty string, which keeps the old text.
    if (!chosen.isEmpty())
        text = chosen;
    // The folder gets its trailing separator; an empty field stays empty.
    if (!text.isEmpty())
        text = AppendBackslash(text);
    StartingLocBrowseEdit->setText(text);
}

// Commands stay disabled from construction until the guard's scope ends, even when it ends by an
// exception.
TmetaSrchForm::HandingOver::HandingOver(TmetaSrchForm &f)
    : form(f)
{
    form.m_handingOver = true;
    form.updateCommands();
}

TmetaSrchForm::HandingOver::~HandingOver()
{
    form.m_handingOver = false;
    form.updateCommands();
}

bool TmetaSrchForm::closedAfterHandOver()
{
    // A close asked for during the hand-over was postponed by deferClose and is carried out now;
    // the caller then shows no dialog.
    if (!m_closeAsked)
        return false;
    close();
    return true;
}

void TmetaSrchForm::metadataButtonClick()
{
    if (!idle())
        return;
    const ResultHandOver handOver = ResultHandOver::forBuilder(resultItems(true));
    // Created even when nothing is selected: an Empty hand-over opens the builder with no file.
    auto kbForm = std::make_unique<TkbForm>(this);
    if (handOver.kind == ResultHandOver::Kind::ReadOne) {
        HandingOver guard(*this);
        // The cursor is set only after the loading window has had events to paint itself.
        std::optional<WaitCursor> cursor;
        if (loadform) {
            loadform->show();
            loadform->raise();
        }
        QCoreApplication::processEvents();
        cursor.emplace();
        kbForm->SelFile.FileName = handOver.files.first();
        kbForm->BatchFiles.clear();
        try {
            // An error is reported and the builder still opens with whatever was read.
            kbForm->ReadFileProperties();
        } catch (const std::exception &e) {
            BrctApplication::reportException(e);
        }
        QCoreApplication::processEvents();
        if (loadform)
            loadform->hide();
    } else if (handOver.kind == ResultHandOver::Kind::Batch) {
        kbForm->BatchFiles.clear();
        // A batch is only listed here; no document is read before the builder opens.
        kbForm->BatchFiles << handOver.files;
    }
    // The guard has already ended, so a close asked for during the read happens now and the
    // builder never opens.
    if (closedAfterHandOver())
        return;
    runModal(*kbForm);
}

void TmetaSrchForm::extractButtonClick()
{
    if (!idle())
        return;
    const QStringList documents = ResultHandOver::documents(resultItems(true));
    auto kvForm = std::make_unique<TKVForm1>(this);
    kvForm->flsopen.Files.clear();
    if (!documents.isEmpty()) {
        HandingOver guard(*this);
        kvForm->flsopen.Files = documents;
        // Verification runs before the dialog is shown, while the guard keeps the commands
        // disabled.
        kvForm->VerifyDocuments(kvForm->flsopen.Files);
    }
    if (closedAfterHandOver())
        return;
    runModal(*kvForm);
}

void TmetaSrchForm::openButtonClick()
{
    // Works with any selection; only the first selected document is opened.
    const QStringList documents = ResultHandOver::documents(resultItems(true));
    if (documents.isEmpty()) {
        appMessages().information(QStringLiteral("You must select a file to use this function."));
        return;
    }
    openfilelbl->URL = documents.first();
    openfilelbl->click(reportNoAssociatedProgram(documents.first()));
}

void TmetaSrchForm::FormClose()
{
    // Settings are always written, but with Save Settings unchecked only the savesettings flag is
    // stored.
    if (SaveProfile1->isChecked())
        SaveProfile();
    SaveSettings(SaveSettings1->isChecked());
}

void TmetaSrchForm::closing()
{
    // Both closeEvent and done lead here, so m_closed makes this run only once.
    if (m_closed)
        return;
    m_closed = true;
    // A search still running ends with the window; its late events find nothing to do.
    SearchRunning = false;
    // Cancelling the walk after clearing SearchRunning means its ended signal takes the cancel
    // branch.
    m_search->cancel();
    FormClose();
}

bool TmetaSrchForm::deferClose()
{
    // A hand-over's reading pass cannot be stopped from here: closing waits for it.
    if (m_handingOver) {
        m_closeAsked = true;
        return true;
    }
    // Outside a reading pass or a hand-over the close goes ahead at once.
    if (!m_reading)
        return false;
    m_closeAsked = true;
    SearchRunning = false; // the pass ends at the next document
    return true;
}

void TmetaSrchForm::closeEvent(QCloseEvent *event)
{
    // An ignored event leaves the window open; SearchComplete or closedAfterHandOver calls close
    // again once the work has returned.
    if (deferClose()) {
        event->ignore();
        return;
    }
    closing();
    QDialog::closeEvent(event);
}

void TmetaSrchForm::done(int result)
{
    // done is deferred the same way, and the later close() then ends the window through
    // closeEvent.
    if (deferClose())
        return;
    closing();
    QDialog::done(result);
}
