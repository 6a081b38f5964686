/*
 * Runs a dialog that builds an HTML index of Office documents from tags read out of their
 * metadata. The user picks a file type, a starting folder, a description tag, a classification tag
 * and extra display tags; the tags come from a profile text file and live in the tags model, which
 * refreshTagControls mirrors into the widgets. Build List starts a FolderWalker, collects matching
 * paths, then posts itself a completion event whose handler reads the documents into categoryIndex
 * and shows them as a checkable tree. Build HTML turns the checked tree into pages and opens the
 * index page. Closing saves the profile and the settings.
 */
#include "explorer/contentsindex/tmetaidxform.h"

#include "explorer/common/aboutbox.h"
#include "explorer/common/upbfprogress.h"
#include "explorer/common/workingwindow.h"
#include "explorer/contentsindex/indexhtmlbuilder.h"
#include "explorer/contentsindex/tedprofdlg.h"
#include "explorer/contentsindex/tmidxsettings.h"
#include "explorer/shared/texttokens.h"
#include "platform/folderwalker.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "platform/settingsstore.h"
#include "platform/shellopen.h"
#include "platform/windowsizes.h"
#include "platform/textfile.h"
#include "platform/waitcursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The single live form, set by the constructor and cleared by the destructor only if it still
// points at that instance.
TmetaIdxForm *metaIdxForm = nullptr;
// The page mode in effect, taken from the output settings at start-up, after the Output Settings
// dialog and after each HTML build; the Output Settings handler compares against it to tell
// whether built links are stale.
bool TmetaIdxForm::MultiPageMode = true;
// Custom event type for the end of the file search, posted so the reading pass runs from the event
// loop rather than inside the walker's finished signal.
const int TmetaIdxForm::ListBuildCompleteMessage = QEvent::User + 12;

namespace {

const QString HelpFile = QStringLiteral("fscout.hlp");
// Line break used to join the parts of user messages.
const QString CrLf = QStringLiteral("\r\n");

// One file type choice: the caption shown in the combo box and the semicolon-separated masks
// searched for.
struct FileType {
    const char *item;
    const char *masks;
};
const FileType FileTypes[] = {
    {"Word Documents (*.doc)", "*.doc"},
    {"Excel Spreadsheets (*.xls)", "*.xls"},
    {"Power Point Presentations (*.ppt)", "*.ppt"},
    {"Word and Excel Documents (*.doc;*.xls)", "*.doc;*.xls"},
    {"All Office Documents (*.doc;*.xls;*.ppt)", "*.doc;*.xls;*.ppt"},
};

// The posted end of the file search, with the build it belongs to.
class ListBuildCompleteEvent : public QEvent {
public:
    // Tags the event with the build counter current when the search finished, so a late event from
    // an older build can be told apart.
    explicit ListBuildCompleteEvent(quint64 run)
        : QEvent(QEvent::Type(TmetaIdxForm::ListBuildCompleteMessage))
        , run(run)
    {
    }
    // Compared with m_run in ListBuildComplete; a mismatch means a newer build has started since.
    quint64 run;
};

// Builds a read-only text pane that borrows the tooltip colours, so the tips stand apart from the
// editable page.
QPlainTextEdit *tipsPane()
{
    auto *memo = new QPlainTextEdit;
    memo->setReadOnly(true);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    memo->setPalette(palette);
    keepWordsWhole(memo);
    return memo;
}

// The page and its tips beyond a splitter that the user cannot move; the page keeps 77 %.
QSplitter *withTips(QWidget *page, QPlainTextEdit *tips)
{
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(page);
    splitter->addWidget(tips);
    splitter->setStretchFactor(0, 77);
    splitter->setStretchFactor(1, 23);
    splitter->setChildrenCollapsible(false);
    splitter->handle(1)->setEnabled(false);
    return splitter;
}

// A missing tips file leaves the pane empty, and a read failure is ignored, so absent tips never
// block the dialog.
void loadTips(QPlainTextEdit *memo, const QString &file)
{
    if (!QFileInfo::exists(file))
        return;
    try {
        memo->setPlainText(readTextFile(file));
    } catch (const FileError &) {
    }
}

} // namespace

// The widgets must exist before FormCreate fills them, so buildUi runs first and FormCreate last.
TmetaIdxForm::TmetaIdxForm(QWidget *parent)
    : QDialog(parent)
{
    metaIdxForm = this;
    keepOpenOnEscape(this);
    setWindowTitle(QStringLiteral("KOVA Builder Office - Tallyfold Builder"));
    buildUi();
    setFirstSize(this, QSize(510, 423), QSize(510, 423));

    // The walker reports files in batches while it runs and emits finished once, with a flag
    // telling a cancelled walk from a complete one.
    m_walker = new FolderWalker(this);
    connect(m_walker, &FolderWalker::found, this, &TmetaIdxForm::metaFileGrepFound);
    connect(m_walker, &FolderWalker::finished, this, [this](bool cancelled) {
        if (cancelled)
            metaFileGrepCancel();
        else
            metaFileGrepFinished();
    });

    // The four hooks are members, and every caller checks them for emptiness before use, so each
    // dialog they open can be replaced or switched off. This one returns the chosen folder, or an
    // empty string when the dialog is cancelled or nothing is chosen; an empty start opens the
    // home folder.
    chooseFolder = [this](const QString &start) {
        QFileDialog dialog(this, QStringLiteral("Select Starting Location Folder"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setDirectory(start.isEmpty() ? QDir::homePath() : start);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    // Opens the built index page with the system handler; a failure is reported with the reason
    // the shell call gives.
    openPage = [](const QString &page) {
        shellOpenFile(page, [](const QString &reason) {
            appMessages().error(QStringLiteral("HTML Index cannot be shown.") + CrLf
                                + QStringLiteral("An Error occurred while trying to open HTML document.") + CrLf + reason);
        });
    };
    // Edits the tag names in place and reports whether the tag editor was accepted; on rejection
    // the names are left untouched.
    runTagEditor = [this](QStringList &names) {
        Tedprofdlg dialog(this);
        dialog.setNames(names);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        names = dialog.names();
        return true;
    };
    // The settings dialog edits the passed output settings directly; only acceptance is reported
    // back.
    runOutputSettings = [this](IndexOutputSettings &options) {
        Tmidxsettings dialog(options, this);
        return dialog.exec() == QDialog::Accepted;
    };

    FormCreate();
}

// Clears the global only if it still names this form, so a newer form's pointer is not wiped.
TmetaIdxForm::~TmetaIdxForm()
{
    if (metaIdxForm == this)
        metaIdxForm = nullptr;
}

// Creates the menu, the two tab pages with their tips panes, the toolbar and the signal
// connections; the found tab starts hidden until a build completes.
void TmetaIdxForm::buildUi()
{
    auto *menu = new QMenuBar(this);
    QMenu *file = menu->addMenu(QStringLiteral("&File"));
    connect(file->addAction(QStringLiteral("E&xit")), &QAction::triggered, this, &TmetaIdxForm::Close1Click);
    QMenu *settingsMenu = menu->addMenu(QStringLiteral("&Settings"));
    // Both close options start checked; GetIndexSettings later replaces them with the stored
    // choices.
    SaveProfile1 = settingsMenu->addAction(QStringLiteral("Save &Profile on close"));
    SaveProfile1->setCheckable(true);
    SaveProfile1->setChecked(true);
    SaveSettings1 = settingsMenu->addAction(QStringLiteral("&Save Settings on close"));
    SaveSettings1->setCheckable(true);
    SaveSettings1->setChecked(true);
    connect(settingsMenu->addAction(QStringLiteral("Select Starting &Folder...")), &QAction::triggered, this,
            &TmetaIdxForm::RzToolbarButton1Click);
    OutputSettings1 = settingsMenu->addAction(QStringLiteral("&Output Settings ..."));
    connect(OutputSettings1, &QAction::triggered, this, &TmetaIdxForm::OutputSettings1Click);
    QMenu *help = menu->addMenu(QStringLiteral("&Help"));
    QAction *contents = help->addAction(QStringLiteral("&Contents"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    contents->setShortcutContext(Qt::WindowShortcut);
    // Adding the Contents action to the dialog itself lets F1 work anywhere in the window, not
    // just when the menu is open.
    addAction(contents);
    connect(contents, &QAction::triggered, this, &TmetaIdxForm::Contents1Click);
    connect(help->addAction(QStringLiteral("&About...")), &QAction::triggered, this, &TmetaIdxForm::About1Click);

    // Index Configuration
    SimpleTabSheet = new QWidget;
    auto *config = new QWidget;
    auto *configLayout = new QVBoxLayout(config);
    auto *top = new QGridLayout;
    FileTypeComboBox = new QComboBox;
    auto *typeLabel = new QLabel(QStringLiteral("File &Type(s):"));
    typeLabel->setBuddy(FileTypeComboBox);
    StartingLocBrowseEdit = new QLineEdit;
    auto *locLabel = new QLabel(QStringLiteral("L&ocated In:"));
    locLabel->setBuddy(StartingLocBrowseEdit);
    RzToolbarButton1 = new QToolButton;
    RzToolbarButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    RzToolbarButton1->setToolTip(QStringLiteral("Select the starting folder for the list builder"));
    cbIncSubDirs = new QCheckBox(QStringLiteral("Include &subfolders"));
    cbIncSubDirs->setChecked(true);
    cbUsePath = new QCheckBox(QStringLiteral("&Use drive and path in index"));
    cbUsePath->setToolTip(QStringLiteral("Include the starting folder path in the index URL links"));
    cbUsePath->setChecked(true);
    // Never shown: it only holds the profile names found in the profile folder, for the start-up
    // lookup of the default profile.
    ProfilesComboBox = new QComboBox;
    ProfilesComboBox->hide();
    top->addWidget(typeLabel, 0, 0);
    top->addWidget(FileTypeComboBox, 0, 1, 1, 2);
    top->addWidget(locLabel, 1, 0);
    top->addWidget(StartingLocBrowseEdit, 1, 1);
    top->addWidget(RzToolbarButton1, 1, 2);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(cbIncSubDirs);
    boxes->addWidget(cbUsePath);
    boxes->addStretch();
    top->addLayout(boxes, 2, 1, 1, 2);
    configLayout->addLayout(top);

    auto *group = new QGroupBox(QStringLiteral(" Index Settings "));
    auto *groupLayout = new QGridLayout(group);
    dtagcmb = new QComboBox;
    auto *dLabel = new QLabel(QStringLiteral("&Description Tag:"));
    dLabel->setBuddy(dtagcmb);
    ctagcmb = new QComboBox;
    auto *cLabel = new QLabel(QStringLiteral("&Classification Tag:"));
    cLabel->setBuddy(ctagcmb);
    atagclst = new QListWidget;
    auto *aLabel = new QLabel(QStringLiteral("&Additional Tags to Display (checked tags will display in index)"));
    aLabel->setBuddy(atagclst);
    aLabel->setWordWrap(true);
    btnSelAll = new QPushButton(QStringLiteral("Select All"));
    btnSelAll->setToolTip(QStringLiteral("Select all additional tags"));
    btnClrAll = new QPushButton(QStringLiteral("Clear All  "));
    btnClrAll->setToolTip(QStringLiteral("Uncheck all additional tags"));
    // A range of 0 to 0 makes the bar an endless busy indicator; it is visible only while a build
    // runs.
    SrchAnimate = new QProgressBar;
    SrchAnimate->setRange(0, 0);
    SrchAnimate->setTextVisible(false);
    SrchAnimate->hide();
    groupLayout->addWidget(dLabel, 0, 0);
    groupLayout->addWidget(dtagcmb, 0, 1);
    groupLayout->addWidget(cLabel, 1, 0);
    groupLayout->addWidget(ctagcmb, 1, 1);
    groupLayout->addWidget(aLabel, 2, 0, 1, 2);
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(atagclst, 1);
    auto *listButtons = new QVBoxLayout;
    listButtons->addWidget(btnSelAll);
    listButtons->addWidget(btnClrAll);
    listButtons->addStretch();
    listButtons->addWidget(SrchAnimate);
    listRow->addLayout(listButtons);
    groupLayout->addLayout(listRow, 3, 0, 1, 2);
    configLayout->addWidget(group, 1);
    p1Memo = tipsPane();
    auto *simpleLayout = new QVBoxLayout(SimpleTabSheet);
    simpleLayout->setContentsMargins(0, 0, 0, 0);
    simpleLayout->addWidget(withTips(config, p1Memo));

    // Index Files
    FoundTabSheet = new QWidget;
    auto *found = new QWidget;
    auto *foundLayout = new QVBoxLayout(found);
    fftv = new QTreeWidget;
    fftv->setHeaderHidden(true);
    fftv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    IndexBtn = new QPushButton(QStringLiteral("Bu&ild HTML"));
    IndexBtn->setToolTip(QStringLiteral("Build the HTML index"));
    auto *indexBar = new QHBoxLayout;
    indexBar->addWidget(IndexBtn);
    indexBar->addStretch();
    foundLayout->addWidget(fftv, 1);
    foundLayout->addLayout(indexBar);
    p2Memo = tipsPane();
    auto *foundTabLayout = new QVBoxLayout(FoundTabSheet);
    foundTabLayout->setContentsMargins(0, 0, 0, 0);
    foundTabLayout->addWidget(withTips(found, p2Memo));

    SearchPageControl = new QTabWidget;
    SearchPageControl->addTab(SimpleTabSheet, QStringLiteral("Index Configuration"));
    SearchPageControl->addTab(FoundTabSheet, QStringLiteral("Index Files"));
    setFoundTabShown(false);

    auto *bar = new QToolBar;
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Adds a toolbar command with an icon and a hint, wired to a member handler; it captures
    // locals by reference and is only called inside this method.
    auto command = [&](const QString &caption, const QString &hint, QStyle::StandardPixmap icon, void (TmetaIdxForm::*handler)()) {
        QAction *action = bar->addAction(style()->standardIcon(icon), caption);
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    HelpButton = command(QStringLiteral("He&lp"), QStringLiteral("Help with Tallyfold Builder"), QStyle::SP_DialogHelpButton,
                         &TmetaIdxForm::Contents1Click);
    DefProfButton = command(QStringLiteral("Sa&ve Profile"), QStringLiteral("Save the index profile"),
                            QStyle::SP_DialogSaveButton, &TmetaIdxForm::DefProfButtonClick);
    newButton = command(QStringLiteral("Edit P&rofile"), QStringLiteral("Edit the index profile"),
                        QStyle::SP_FileDialogDetailedView, &TmetaIdxForm::newButtonClick);
    StopButton = command(QStringLiteral("Sto&p"), QStringLiteral("Stop the current list build"), QStyle::SP_BrowserStop,
                         &TmetaIdxForm::StopButtonClick);
    // Stop is enabled only while a build runs.
    StopButton->setEnabled(false);
    FindButton = command(QStringLiteral("&Build List"), QStringLiteral("Build the list of files to index"),
                         QStyle::SP_FileDialogContentsView, &TmetaIdxForm::FindButtonClick);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(SearchPageControl, 1);
    layout->addWidget(bar);

    connect(RzToolbarButton1, &QToolButton::clicked, this, &TmetaIdxForm::RzToolbarButton1Click);
    connect(StartingLocBrowseEdit, &QLineEdit::editingFinished, this, &TmetaIdxForm::StartingLocBrowseEditExit);
    connect(cbUsePath, &QCheckBox::clicked, this, &TmetaIdxForm::cbUsePathClick);
    connect(dtagcmb, &QComboBox::activated, this, &TmetaIdxForm::dtagcmbChange);
    connect(ctagcmb, &QComboBox::activated, this, &TmetaIdxForm::ctagcmbChange);
    // Every check change in the list arrives here, including the ones refreshTagControls makes,
    // which is why that method blocks the list's signals.
    connect(atagclst, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) { atagclstClickCheck(atagclst->row(item)); });
    connect(btnSelAll, &QPushButton::clicked, this, &TmetaIdxForm::btnSelAllClick);
    connect(btnClrAll, &QPushButton::clicked, this, &TmetaIdxForm::btnClrAllClick);
    connect(IndexBtn, &QPushButton::clicked, this, &TmetaIdxForm::IndexBtnClick);
}

// An empty path is rejected outright instead of being passed to QFileInfo.
bool TmetaIdxForm::IsDirectory(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// The found tab being visible means the tree holds results from a completed build for the current
// folder and link settings.
bool TmetaIdxForm::foundTabShown() const
{
    return SearchPageControl->isTabVisible(SearchPageControl->indexOf(FoundTabSheet));
}

// Hiding the found tab also switches to the configuration page, so the current page is never a
// hidden one.
void TmetaIdxForm::setFoundTabShown(bool shown)
{
    SearchPageControl->setTabVisible(SearchPageControl->indexOf(FoundTabSheet), shown);
    if (shown)
        SearchPageControl->setCurrentWidget(FoundTabSheet);
    else
        SearchPageControl->setCurrentWidget(SimpleTabSheet);
}

// Loads stored settings and the default profile into the freshly built controls; any standard
// exception is shown instead of stopping the dialog from opening.
void TmetaIdxForm::FormCreate()
{
    try {
        QDir().mkpath(ProgramFolder() + QStringLiteral("templates"));
        SearchPageControl->setCurrentWidget(SimpleTabSheet);
        FileTypeComboBox->setFocus();
        // FillFileTypes must run before GetIndexSettings, since the stored file type is a row in
        // the list it fills.
        StartingLocBrowseEdit->setText(settings.startDir);
        ProfileDir = ProgramFolder() + QStringLiteral("indexprofiles");

        ProfilesComboBox->clear();
        const QStringList names = IndexProfile::listNames(ProfileDir);
        ProfilesComboBox->addItems(names);

        FillFileTypes();
        GetIndexSettings();
        MultiPageMode = settings.output.multiPage;

        // The stored default name is matched without regard to case; failing that, a profile
        // called default is tried, and the name becomes default whether or not such a profile
        // exists.
        int chosen = -1;
        if (!DefaultProfileName.isEmpty())
            chosen = ProfilesComboBox->findText(DefaultProfileName, Qt::MatchFixedString);
        if (chosen < 0) {
            chosen = ProfilesComboBox->findText(QStringLiteral("default"), Qt::MatchFixedString);
            DefaultProfileName = QStringLiteral("default");
        }
        // An index of -1 leaves no profile selected, and no profile is loaded.
        ProfilesComboBox->setCurrentIndex(chosen);
        // The listed name is the file's own spelling.
        if (chosen >= 0)
            LoadIndexProfile(ProfilesComboBox->itemText(chosen));

        loadTips(p1Memo, ProgramFolder() + QStringLiteral("qhione.txt"));
        loadTips(p2Memo, ProgramFolder() + QStringLiteral("qhitwo.txt"));
    } catch (const std::exception &e) {
        appMessages().error(QString::fromStdString(e.what()));
    }
}

// Refilling keeps the current row; before the first fill that row is -1, so nothing is selected.
void TmetaIdxForm::FillFileTypes()
{
    const int chosen = FileTypeComboBox->currentIndex();
    FileTypeComboBox->clear();
    for (const FileType &type : FileTypes)
        FileTypeComboBox->addItem(QString::fromLatin1(type.item));
    FileTypeComboBox->setCurrentIndex(chosen);
}

// Returns an empty mask when no row or an unknown row is selected.
QString TmetaIdxForm::FileMaskOfType() const
{
    const int index = FileTypeComboBox->currentIndex();
    return index >= 0 && index < int(std::size(FileTypes)) ? QString::fromLatin1(FileTypes[index].masks) : QString();
}

// Passes the current default name in as a fallback and takes back whatever the stored settings
// hold; a failure reading them is ignored and the controls still show the settings as they stand.
void TmetaIdxForm::GetIndexSettings()
{
    try {
        RegistryKey key(appSettings(), IndexSettings::KeyPath);
        settings.defaultProfileName = DefaultProfileName;
        settings.GetIndexSettings(key);
        DefaultProfileName = settings.defaultProfileName;
    } catch (const std::exception &) {
    }
    applySettingsToControls();
}

// Settings to controls; takeSettingsFromControls is its reverse and must list the same fields.
void TmetaIdxForm::applySettingsToControls()
{
    SaveSettings1->setChecked(settings.saveSettings);
    SaveProfile1->setChecked(settings.saveProfile);
    FileTypeComboBox->setCurrentIndex(settings.fileType);
    StartingLocBrowseEdit->setText(settings.startDir);
    cbIncSubDirs->setChecked(settings.recurseDirs);
    cbUsePath->setChecked(settings.useAbsPath);
}

void TmetaIdxForm::takeSettingsFromControls()
{
    settings.saveSettings = SaveSettings1->isChecked();
    settings.saveProfile = SaveProfile1->isChecked();
    settings.fileType = FileTypeComboBox->currentIndex();
    settings.startDir = StartingLocBrowseEdit->text();
    settings.recurseDirs = cbIncSubDirs->isChecked();
    settings.useAbsPath = cbUsePath->isChecked();
}

// The flag is passed through as all, saved along with CurrentProfileName; a settings error is
// shown, and the controls' values have already been copied into settings either way.
void TmetaIdxForm::SaveIndexSettings(bool all)
{
    takeSettingsFromControls();
    try {
        RegistryKey key(appSettings(), IndexSettings::KeyPath);
        settings.SaveIndexSettings(key, all, CurrentProfileName);
    } catch (const SettingsError &e) {
        appMessages().error(QStringLiteral("The current settings could Not be saved.") + CrLf + e.text());
    }
}

// ---- tags and profiles ----

void TmetaIdxForm::refreshTagControls()
{
    // Blocked so the check states set below do not emit itemChanged and re-enter
    // atagclstClickCheck.
    const QSignalBlocker blockList(atagclst);
    QStringList texts;
    for (const TagSelection::Entry &entry : tags.entries())
        texts << entry.text;
    QStringList shown;
    for (int i = 0; i < atagclst->count(); ++i)
        shown << atagclst->item(i)->text();
    // The items stay when only states changed: a click's own item must outlive its signal.
    if (shown != texts) {
        atagclst->clear();
        for (const QString &text : texts) {
            auto *item = new QListWidgetItem(text, atagclst);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        }
    }
    // Grayed tags show as partly checked with disabled text colour; the row order matches
    // tags.entries().
    for (int i = 0; i < texts.size(); ++i) {
        const TagSelection::State state = tags.entries().at(i).state;
        QListWidgetItem *item = atagclst->item(i);
        item->setCheckState(state == TagSelection::State::Checked   ? Qt::Checked
                            : state == TagSelection::State::Grayed ? Qt::PartiallyChecked
                                                                    : Qt::Unchecked);
        item->setForeground(palette().color(state == TagSelection::State::Grayed ? QPalette::Disabled : QPalette::Active,
                                            QPalette::Text));
    }
    // The list is taken from the description combo before either combo is rebuilt, so a change
    // there rebuilds both; a combo whose count differs is rebuilt too.
    QStringList listed;
    for (int i = 0; i < dtagcmb->count(); ++i)
        listed << dtagcmb->itemText(i);
    for (QComboBox *combo : {dtagcmb, ctagcmb}) {
        const QSignalBlocker block(combo);
        if (listed != texts || combo->count() != texts.size()) {
            combo->clear();
            combo->addItems(texts);
        }
    }
    {
        // Selections are set with signals blocked so setting them does not look like a user
        // choice.
        const QSignalBlocker block(dtagcmb);
        dtagcmb->setCurrentIndex(tags.descriptionIndex());
    }
    {
        const QSignalBlocker block(ctagcmb);
        ctagcmb->setCurrentIndex(tags.classificationIndex());
    }
}

// Returns false with a message for an invalid name, a missing file, a read error or unparsable
// text; the tags and current name stay as they were in every failure.
bool TmetaIdxForm::LoadIndexProfile(const QString &name)
{
    if (!IndexProfile::isValidName(name)) {
        appMessages().error(QStringLiteral("Profile ") + name + QStringLiteral(" is invalid and cannot be loaded."));
        return false;
    }
    const QString file = IndexProfile::fileName(ProfileDir, name);
    if (!QFileInfo(file).isFile()) {
        appMessages().error(QStringLiteral("Profile ") + file + CrLf + QStringLiteral(" does not exist and cannot be loaded."));
        return false;
    }
    std::optional<IndexProfile> profile;
    try {
        profile = IndexProfile::parse(readTextFile(file));
    } catch (const FileError &e) {
        appMessages().error(e.text());
        return false;
    }
    // A profile that did not load is not made current, so closing never writes it back.
    if (!profile) {
        appMessages().error(QStringLiteral("Profile ") + name + QStringLiteral(" is invalid and cannot be loaded."));
        return false;
    }
    tags.load(*profile);
    refreshTagControls();
    CurrentProfileName = name;
    return true;
}

// Does nothing when no valid profile is current, for example when none was loaded at start-up; the
// profile folder is created if needed before writing.
void TmetaIdxForm::SaveIndexProfile()
{
    if (!IndexProfile::isValidName(CurrentProfileName))
        return;
    const IndexProfile profile = tags.toProfile();
    refreshTagControls();
    const QString file = IndexProfile::fileName(ProfileDir, CurrentProfileName);
    try {
        QDir().mkpath(ProfileDir);
        writeTextFile(file, profile.toText());
    } catch (const FileError &e) {
        appMessages().error(QStringLiteral("Error Saving Index Profile: ") + CrLf + file + CrLf + CrLf + e.text());
    }
}

// Saving asks first, and a blank or all-space current name asks nothing.
void TmetaIdxForm::DefProfButtonClick()
{
    if (trimAnsi(CurrentProfileName).isEmpty())
        return;
    if (appMessages().confirm(QStringLiteral("Do you want to save the Current Profile?")))
        SaveIndexProfile();
}

void TmetaIdxForm::applyProfileEdit(const QStringList &names)
{
    tags.applyEditedNames(names);
    refreshTagControls();
}

// The editor gets the tag texts in model order; only an accepted edit reaches the model.
void TmetaIdxForm::newButtonClick()
{
    QStringList names;
    for (const TagSelection::Entry &entry : tags.entries())
        names << entry.text;
    if (runTagEditor && runTagEditor(names))
        applyProfileEdit(names);
}

void TmetaIdxForm::dtagcmbChange(int index)
{
    tags.chooseDescription(index);
    refreshTagControls();
}

void TmetaIdxForm::ctagcmbChange(int index)
{
    tags.chooseClassification(index);
    refreshTagControls();
}

// The model decides the new state of the clicked tag; the row is selected again afterwards because
// the refresh may rebuild the list.
void TmetaIdxForm::atagclstClickCheck(int index)
{
    tags.clickCheck(index);
    refreshTagControls();
    atagclst->setCurrentRow(index);
}

void TmetaIdxForm::btnSelAllClick()
{
    tags.selectAll();
    refreshTagControls();
}

void TmetaIdxForm::btnClrAllClick()
{
    tags.clearAll();
    refreshTagControls();
}

// ---- the list build ----

void TmetaIdxForm::SrchAnimateStart()
{
    SrchAnimate->show();
}

void TmetaIdxForm::SrchAnimateStop()
{
    SrchAnimate->hide();
}

// Starts a new build: checks the inputs, resets the results and the state flags, fixes the read
// settings and starts the walker; the rest happens in the walker's callbacks and
// ListBuildComplete.
void TmetaIdxForm::FindButtonClick()
{
    // A build or reading pass already under way ignores a second press.
    if (BuildRunning || m_reading)
        return;
    WaitCursor wait;
    const QString start = StartingLocBrowseEdit->text();
    // All four choices are required, and the folder must exist, before anything is reset.
    if (FileTypeComboBox->currentIndex() < 0 || start.isEmpty() || tags.ClassificationTag.isEmpty()
        || tags.DescriptionTag.isEmpty()) {
        appMessages().information(
            QStringLiteral("Please Select a File Type,a Starting Folder, a Description Tag, and a Classification Tag."));
        return;
    }
    if (!IsDirectory(start)) {
        appMessages().information(QStringLiteral("The starting folder ") + start + QStringLiteral(" does not exist."));
        return;
    }
    tags.normalise();
    refreshTagControls();

    FindButton->setEnabled(false);
    StopButton->setEnabled(true);
    SrchAnimateStart();
    UseDrivePath = cbUsePath->isChecked();
    BuildRunning = true;
    // Bumping the counter makes any completion event from an earlier build stale.
    ++m_run;
    categoryIndex.clear();
    FoundFiles.clear();
    m_found.clear();
    fftv->clear();
    setFoundTabShown(false);
    // The display tags are taken once here so later edits to the tags do not change a running
    // build.
    DisplayTags = tags.displayTags();

    // Everything the entries' text and links depend on is fixed for this build.
    m_readSettings.descriptionTag = tags.DescriptionTag;
    m_readSettings.classificationTag = tags.ClassificationTag;
    m_readSettings.hideUnknown = settings.output.hideUnknown;
    m_readSettings.link = {start, UseDrivePath, MultiPageMode, settings.output.subFolder};

    m_masks = FileMaskOfType();
    FolderWalker::Options options;
    options.masks = FolderWalker::splitMasks({m_masks});
    options.recursive = cbIncSubDirs->isChecked();
    // Only names and folders are needed from the walker, so file details are not asked for.
    options.details = false;
    m_walker->start(start, options);
}

// Keeps only files whose extension is one of the type's masks and records each path once, in the
// order found.
void TmetaIdxForm::metaFileGrepFound(const QList<FoundFile> &batch)
{
    // Example: masks *.doc;*.xls become *.doc;*.xls; so Plan.XLS gives .xls; which is found, while
    // notes.xlsx gives .xlsx; which is not; a name with no dot is skipped.
    const QString masks = m_masks.toLower() + QLatin1Char(';');
    for (const FoundFile &hit : batch) {
        const qsizetype dot = hit.name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 || !masks.contains(hit.name.mid(dot).toLower() + QLatin1Char(';')))
            continue;
        const QString path = hit.folder.endsWith(QLatin1Char('/')) ? hit.folder + hit.name
                                                                    : hit.folder + QLatin1Char('/') + hit.name;
        // Paths differ by letter case on this file system, so two such files are two documents.
        if (!m_found.contains(path)) {
            m_found.insert(path);
            FoundFiles << path;
        }
    }
}

// The current counter travels with the event so ListBuildComplete can drop it if another build
// started in the meantime.
void TmetaIdxForm::metaFileGrepFinished()
{
    QCoreApplication::postEvent(this, new ListBuildCompleteEvent(m_run));
}

// A cancelled walk resets the buttons and empties the category index; Build List stays disabled if
// a reading pass is still running.
void TmetaIdxForm::metaFileGrepCancel()
{
    FindButton->setEnabled(!m_reading);
    StopButton->setEnabled(false);
    SrchAnimateStop();
    BuildRunning = false;
    categoryIndex.clear();
}

// Clearing BuildRunning is what stops the reading pass, whose continue check reads it, and makes a
// pending completion event do nothing.
void TmetaIdxForm::StopButtonClick()
{
    // Build List comes back when the reading pass has returned, so two builds never mix.
    FindButton->setEnabled(!m_reading);
    StopButton->setEnabled(false);
    SrchAnimateStop();
    BuildRunning = false;
    if (m_walker->isRunning())
        m_walker->cancel();
}

// Routes the posted completion event to ListBuildComplete; every other event goes to QDialog.
bool TmetaIdxForm::event(QEvent *e)
{
    if (e->type() == QEvent::Type(ListBuildCompleteMessage)) {
        ListBuildComplete(static_cast<ListBuildCompleteEvent *>(e)->run);
        return true;
    }
    return QDialog::event(e);
}

// Reads the found documents into categoryIndex, then fills the tree with category nodes and their
// documents, all checked, and shows the found tab.
void TmetaIdxForm::ListBuildComplete(quint64 run)
{
    // Stale events from an older build, or a build already stopped, are ignored.
    if (run != m_run || !BuildRunning)
        return;
    WaitCursor wait;
    lastRead = {};
    if (!FoundFiles.isEmpty()) {
        m_reading = true;
        try {
            UpbfProgress upbfProgress(nullptr, this);
            // The progressSink member is used when set; otherwise a progress window local to this
            // pass reports progress.
            ProgressSink &progress = progressSink ? *progressSink : static_cast<ProgressSink &>(upbfProgress);
            IndexReadPass pass(progress, appMessages());
            // The continue check ends the pass once Stop is pressed or a newer build starts; any
            // standard exception ends it quietly, with whatever was read so far.
            lastRead = pass.ReadIndexDocuments(FoundFiles, DisplayTags, IndexEntryWriter(m_readSettings), categoryIndex,
                                               [this, run] { return BuildRunning && run == m_run; });
        } catch (const std::exception &) {
        }
        m_reading = false;
    }
    // Build List returns only after the reading pass has returned, whether the build finished or
    // was stopped.
    FindButton->setEnabled(true);
    // A build stopped during reading leaves the found tab hidden, as FindButtonClick left it.
    if (!BuildRunning) {
        SrchAnimateStop();
        return;
    }
    StopButton->setEnabled(false);
    BuildRunning = false;
    fftv->clear();

    // With nothing indexed the tree shows a single placeholder that cannot be checked, and
    // treeNodes marks it as no category.
    if (categoryIndex.isEmpty()) {
        auto *none = new QTreeWidgetItem(fftv, {IndexHtmlBuilder::NoFilesNode});
        none->setFlags(Qt::ItemIsEnabled);
        fftv->setRootIsDecorated(false);
    } else {
        // Category nodes start a new top-level item, and each following document node goes under
        // the latest category; the Unknown category is moved to the end first.
        categoryIndex.moveUnknownLast();
        const QIcon categoryIcon = style()->standardIcon(QStyle::SP_DirIcon);
        const QIcon documentIcon = style()->standardIcon(QStyle::SP_FileIcon);
        QTreeWidgetItem *category = nullptr;
        QList<QTreeWidgetItem *> top;
        for (const IndexTreeNode &node : categoryIndex.treeNodes()) {
            if (node.category) {
                category = new QTreeWidgetItem({node.text});
                category->setIcon(0, categoryIcon);
                category->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
                category->setCheckState(0, Qt::Checked);
                top << category;
                continue;
            }
            auto *document = new QTreeWidgetItem(category, {node.text});
            document->setIcon(0, documentIcon);
            // The node's data is kept under UserRole so treeNodes can hand it back to the HTML
            // builder.
            document->setData(0, Qt::UserRole, node.data);
            document->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            document->setCheckState(0, Qt::Checked);
        }
        fftv->addTopLevelItems(top);
        fftv->setRootIsDecorated(true);
        fftv->expandAll();
    }
    setFoundTabShown(true);
    SrchAnimateStop();

    // Documents that could not be opened are listed in one warning, through cutList.
    if (!lastRead.unopened.isEmpty()) {
        QString text = QStringLiteral("These documents could not be opened and are not in the index:");
        for (const QString &line : cutList(lastRead.unopened))
            text += CrLf + line;
        appMessages().warning(text);
    }
}

// ---- the start folder and the output settings ----

void TmetaIdxForm::RzToolbarButton1Click()
{
    // The folder dialog starts at the typed folder only if it exists.
    const QString current = StartingLocBrowseEdit->text();
    const QString chosen = chooseFolder ? chooseFolder(IsDirectory(current) ? current : QString()) : QString();
    if (chosen.isEmpty())
        return;
    const QString folder = AppendBackslash(chosen);
    // A different folder makes the shown results stale, so the found tab is hidden until the next
    // build.
    if (folder != current && foundTabShown())
        setFoundTabShown(false);
    StartingLocBrowseEdit->setText(folder);
}

// Adds a trailing slash to any text longer than one character: C: becomes C:/, while a single
// character or empty text is left as it is.
void TmetaIdxForm::StartingLocBrowseEditExit()
{
    const QString text = StartingLocBrowseEdit->text();
    if (text.size() > 1 && !text.endsWith(QLatin1Char('/')))
        StartingLocBrowseEdit->setText(text + QLatin1Char('/'));
}

void TmetaIdxForm::cbUsePathClick()
{
    // Only affects the next build, which copies it into m_readSettings when it starts.
    UseDrivePath = cbUsePath->isChecked();
}

// Opens the output settings dialog; cancelling or having no dialog changes nothing here.
void TmetaIdxForm::OutputSettings1Click()
{
    const IndexOutputSettings before = settings.output;
    if (!runOutputSettings || !runOutputSettings(settings.output))
        return;
    // The entries' links follow the page mode and the sub folder's depth: read them again.
    const bool linksChanged = settings.output.multiPage != MultiPageMode
        || (settings.output.multiPage
            && IndexLinkSettings::subFolderLevels(settings.output.subFolder).size()
                != IndexLinkSettings::subFolderLevels(before.subFolder).size());
    if (linksChanged && foundTabShown())
        setFoundTabShown(false);
    MultiPageMode = settings.output.multiPage;
}

// ---- the pages ----

QList<IndexTreeNode> TmetaIdxForm::treeNodes() const
{
    // Flattens the tree into nodes in display order, each category followed by its documents,
    // carrying their check states.
    QList<IndexTreeNode> nodes;
    for (int c = 0; c < fftv->topLevelItemCount(); ++c) {
        const QTreeWidgetItem *category = fftv->topLevelItem(c);
        // A top-level item counts as a category unless it is the no-files placeholder with no
        // children.
        nodes.append({category->childCount() > 0 || category->text(0) != IndexHtmlBuilder::NoFilesNode, category->text(0),
                      category->checkState(0), 0});
        for (int d = 0; d < category->childCount(); ++d) {
            const QTreeWidgetItem *document = category->child(d);
            nodes.append({false, document->text(0), document->checkState(0), document->data(0, Qt::UserRole).toInt()});
        }
    }
    return nodes;
}

void TmetaIdxForm::IndexBtnClick()
{
    // Only results of a completed build can be written; nothing happens otherwise.
    if (!foundTabShown())
        return;
    IndexHtmlReport report;
    {
        WaitCursor wait;
        IndexHtmlInput input;
        input.startFolder = StartingLocBrowseEdit->text();
        input.output = settings.output;
        // The tag and link settings come from the build that filled the tree, while the output
        // settings are the current ones.
        input.classificationTag = m_readSettings.classificationTag;
        input.nodes = treeNodes();
        input.index = &categoryIndex;
        input.readLinks = m_readSettings.link;
        report = IndexHtmlBuilder(appMessages()).build(input);
        // Records the page mode the pages were just written with.
        MultiPageMode = settings.output.multiPage;
    }
    // The index page is opened only when the builder reports a complete build.
    if (!report.complete())
        return;
    if (openPage)
        openPage(report.indexPage);
}

// ---- commands and closing ----

void TmetaIdxForm::Contents1Click()
{
    showHelp(HelpFile, 1111, this);
}

void TmetaIdxForm::About1Click()
{
    // An AboutBox set on the form is shown when present; otherwise a local about box is shown.
    if (AboutBox) {
        AboutBox->exec();
        return;
    }
    TAboutBox box(this);
    box.exec();
}

void TmetaIdxForm::Close1Click()
{
    close();
}

// Closing is refused while documents are being read; a running file search is stopped first.
bool TmetaIdxForm::mayClose()
{
    if (m_reading) {
        appMessages().information(QStringLiteral("The documents are being read. Press Stop and wait for the reading to end "
                                                 "before closing."));
        return false;
    }
    if (m_walker->isRunning())
        StopButtonClick();
    return true;
}

// Saves the profile when the menu option is checked; the settings are always passed on, with the
// Save Settings option as the all flag.
void TmetaIdxForm::FormClose()
{
    if (SaveProfile1->isChecked())
        SaveIndexProfile();
    SaveIndexSettings(SaveSettings1->isChecked());
}

// Refuses the close while reading; otherwise QDialog::closeEvent rejects the dialog, which reaches
// done, where the saving happens.
void TmetaIdxForm::closeEvent(QCloseEvent *e)
{
    if (!mayClose()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Every way out of the dialog ends here, so closing is checked and the saves run once before
// QDialog::done.
void TmetaIdxForm::done(int result)
{
    // m_closing makes a second call that arrives while FormClose runs return at once.
    if (m_closing || !mayClose())
        return;
    m_closing = true;
    FormClose();
    QDialog::done(result);
    m_closing = false;
}
