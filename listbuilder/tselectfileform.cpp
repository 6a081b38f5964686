/*
 * Main window of the list builder. The explorer side shows the files of the current folder,
 * filtered by the include list m_inc. The List Manager side holds the collected paths in m_list
 * and shows their count in a status label. Choosing a folder runs a flat walk through
 * FileCollector into FileListBox. The add actions, a drag onto ListView1 and Load push paths into
 * m_list. Save and Exit write it out through PathList. The include-list editor replaces ListView1
 * while open and disables everything that could change the collected list or the folder.
 * buildWindow must run before FormCreate, because FormCreate fills widgets it creates.
 */
#include "listbuilder/tselectfileform.h"

#include "explorer/shared/pathlist.h"
#include "listbuilder/collectedlist.h"
#include "listbuilder/filecollector.h"
#include "listbuilder/includelist.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "platform/textfile.h"
#include "platform/fileicons.h"
#include "platform/waitcursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStorageInfo>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// FormCreate and Button1Click append "0  " with two spaces, while updateStatus appends the count
// and a single space.
const QString StatusPrefix = QStringLiteral("Current Number of Files Selected = ");

// The event must be a key event; eventFilter calls this only after checking for KeyPress or
// KeyRelease.
bool isKey(QEvent *event, std::initializer_list<int> keys)
{
    const int k = static_cast<QKeyEvent *>(event)->key();
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}
} // namespace

TSelectFileForm::TSelectFileForm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("SelectFileForm"));
    setWindowTitle(QStringLiteral("Brindlecote File List Builder"));
    buildWindow();

    // The chooser returns the first selected file, or an empty string on cancel, which bbLoadClick
    // treats as doing nothing.
    chooseLoadFile = [this] {
        QFileDialog dlg(this, QStringLiteral("Open BRCT File List"), listTempFolder(),
                        PathList::FilterText + QStringLiteral(" (*.bdq);;All Files (*)"));
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setDefaultSuffix(QStringLiteral("bdq"));
        return dlg.exec() == QDialog::Accepted ? dlg.selectedFiles().value(0) : QString();
    };
    chooseSaveFile = [this] {
        QFileDialog dlg(this, QStringLiteral("Save Current File List"), listTempFolder(),
                        PathList::FilterText + QStringLiteral(" (*.bdq);;All Files *.* (*)"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(QStringLiteral("bdq"));
        // Saving over an existing list replaces it without asking.
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        return dlg.exec() == QDialog::Accepted ? dlg.selectedFiles().value(0) : QString();
    };

    FormCreate();
}

TSelectFileForm::~TSelectFileForm() = default;

void TSelectFileForm::buildWindow()
{
    // The window is centred on the primary screen's available area; it stays where placed when
    // there is no primary screen.
    resize(626, 408);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Each action is owned by the window and findable by object name. It gets a tooltip only when
    // hint is non-empty, and triggering it calls the given slot.
    auto command = [this](const QString &text, const QString &hint, const char *name, auto slot) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setIconText(text); // keeps "Load ..." whole on its button
        if (!hint.isEmpty())
            a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    // Main toolbar and menus
    m_load = command(QStringLiteral("Load ..."), QStringLiteral("Load File List"), "bbLoad", &TSelectFileForm::bbLoadClick);
    m_save = command(QStringLiteral("Save ..."), QStringLiteral("Save File List"), "bbSave", &TSelectFileForm::bbSaveClick);
    m_clear = command(QStringLiteral("Clear File List"), QStringLiteral("Clear Selected Files"), "Button1", &TSelectFileForm::Button1Click);
    m_include = command(QStringLiteral("Include"), QStringLiteral("Include File Extensions"), "bbInclude", &TSelectFileForm::bbIncludeClick);
    QAction *exitButton = command(QStringLiteral("Exit"), QStringLiteral("Exit"), "bbClose", &TSelectFileForm::bbCloseClick);
    QAction *helpButton = command(QStringLiteral("Help"), QStringLiteral("Help"), "RzToolbarButton4", &TSelectFileForm::RzToolbarButton4Click);
    QToolBar *mainBar = addToolBar(QStringLiteral("Main"));
    mainBar->setObjectName(QStringLiteral("MainToolbar"));
    mainBar->setMovable(false);
    mainBar->addActions({m_load, m_save, m_clear, m_include, exitButton, helpButton});

    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    // The menu copies are kept in members so ShowHideEditPnl can disable them together with their
    // toolbar twins.
    m_loadMenu = command(QStringLiteral("&Load File List"), {}, "LoadFileList1", &TSelectFileForm::bbLoadClick);
    m_saveMenu = command(QStringLiteral("&Save File List"), {}, "SaveFileList1", &TSelectFileForm::bbSaveClick);
    fileMenu->addAction(m_loadMenu);
    fileMenu->addAction(m_saveMenu);
    fileMenu->addSeparator();
    fileMenu->addAction(command(QStringLiteral("E&xit List Builder"), {}, "ExitListBuilder1", &TSelectFileForm::bbCloseClick));
    QMenu *editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    m_clearMenu = command(QStringLiteral("Clear File List"), {}, "ClearFileList1", &TSelectFileForm::Button1Click);
    m_includeMenu = command(QStringLiteral("Include List"), {}, "IncludeList1", &TSelectFileForm::bbIncludeClick);
    editMenu->addAction(m_clearMenu);
    editMenu->addAction(m_includeMenu);
    QMenu *selectMenu = menuBar()->addMenu(QStringLiteral("&Select"));
    m_addFilesMenu = command(QStringLiteral("Add Files"), {}, "AddFiles1", &TSelectFileForm::bbAddFilesClick);
    m_addDirMenu = command(QStringLiteral("Add Directory"), {}, "AddDirectory1", &TSelectFileForm::bbAddDirectoryClick);
    selectMenu->addAction(m_addFilesMenu);
    selectMenu->addAction(m_addDirMenu);
    QMenu *helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu->addAction(command(QStringLiteral("Using the File List Editor"), {}, "UsingtheFileListEditor1", &TSelectFileForm::RzToolbarButton4Click));
    helpMenu->addAction(command(QStringLiteral("About"), {}, "About1", &TSelectFileForm::About1Click));

    // File Explorer: drives and folders on the left, the folder's files on the right.
    auto *explorerGroup = new QGroupBox(QStringLiteral(" File Explorer "));
    auto *explorerLayout = new QHBoxLayout(explorerGroup);
    auto toolButton = [](QAction *a) {
        auto *b = new QToolButton;
        b->setDefaultAction(a);
        b->setAutoRaise(true);
        return b;
    };
    auto *left = new QVBoxLayout;
    DriveComboBox1 = new QComboBox;
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    // activated fires only on a user choice, so filling the combo in fillDriveCombo does not
    // re-enter this. The item data holds the root path.
    connect(DriveComboBox1, &QComboBox::activated, this, [this](int index) {
        setCurrentFolder(DriveComboBox1->itemData(index).toString());
    });
    m_dirModel = new QFileSystemModel(this);
    m_dirModel->setIconProvider(FileIconProvider::shared());
    // The tree shows folders and drives only, without dot entries; the folder's files appear in
    // FileListBox instead.
    m_dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_dirModel->setRootPath(QStringLiteral("/"));
    DirectoryListBox1 = new QTreeView;
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(m_dirModel);
    DirectoryListBox1->setHeaderHidden(true);
    // Only the name column stays visible.
    for (int c = 1; c < m_dirModel->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // m_settingFolder suppresses this while setCurrentFolder moves the selection,
                // since that method already refreshes the combo and the file list itself.
                if (m_settingFolder || !current.isValid())
                    return;
                m_folder = m_dirModel->filePath(current);
                fillDriveCombo();
                DirectoryListBox1Change();
            });
    // The model fills in and re-sorts folders later, which scrolls the current one away:
    // follow it for a moment after it was chosen, not for the rest of the run.
    const auto follow = [this] {
        // The timer starts only in setCurrentFolder. A folder picked in the tree is not followed,
        // and before the first start the timer is invalid, so nothing follows.
        if (m_followCurrent.isValid() && m_followCurrent.elapsed() < 3000)
            DirectoryListBox1->scrollTo(DirectoryListBox1->currentIndex());
    };
    connect(m_dirModel, &QFileSystemModel::directoryLoaded, this, follow);
    connect(m_dirModel, &QAbstractItemModel::layoutChanged, this, follow);
    left->addWidget(DriveComboBox1);
    left->addWidget(DirectoryListBox1);

    auto *right = new QVBoxLayout;
    FileListBox = new QListWidget;
    FileListBox->setObjectName(QStringLiteral("FileListBox"));
    FileListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // FileListBox is only a drag source; its drops are handled by the ListView1 viewport filter.
    // Its Delete key release is handled in eventFilter.
    FileListBox->setDragEnabled(true);
    FileListBox->setDragDropMode(QAbstractItemView::DragOnly);
    FileListBox->installEventFilter(this);
    m_explorerBar = new QWidget;
    m_explorerBar->setObjectName(QStringLiteral("ExplorerToolbar"));
    auto *barLayout = new QGridLayout(m_explorerBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_subdirs = new QCheckBox(QStringLiteral("Include Subdirectories"));
    m_subdirs->setObjectName(QStringLiteral("cbSubdirs"));
    m_subdirs->setToolTip(QStringLiteral("check to include all subdirectories when adding directory"));
    // The checkbox starts checked and is read only by bbAddDirectoryClick as the recurse flag.
    m_subdirs->setChecked(true);
    barLayout->addWidget(m_subdirs, 0, 0, 1, 4);
    int column = 0;
    // Row 1 holds the four buttons in columns 0 to 3 under the checkbox. The two "Selected"
    // buttons are told apart only by their tooltips.
    for (QAction *a : {command(QStringLiteral("Selected"), QStringLiteral("Remove Selected Files"), "RzToolbarButton10", &TSelectFileForm::RzToolbarButton10Click),
                       command(QStringLiteral("All Files"), QStringLiteral("Add All Files"), "bbAddFiles", &TSelectFileForm::bbAddFilesClick),
                       command(QStringLiteral("Selected"), QStringLiteral("Add Selected Files"), "RzToolbarButton11", &TSelectFileForm::RzToolbarButton11Click),
                       command(QStringLiteral("Directory"), QStringLiteral("Add Directory"), "bbAddDirectory", &TSelectFileForm::bbAddDirectoryClick)})
        barLayout->addWidget(toolButton(a), 1, column++);
    right->addWidget(FileListBox);
    right->addWidget(m_explorerBar);
    explorerLayout->addLayout(left, 2);
    explorerLayout->addLayout(right, 3);

    // List Manager: the include-list editor (hidden) and the collected list.
    auto *managerGroup = new QGroupBox(QStringLiteral(" List Manager "));
    auto *managerLayout = new QHBoxLayout(managerGroup);
    EditPnl = new QWidget;
    EditPnl->setObjectName(QStringLiteral("EditPnl"));
    auto *editLayout = new QVBoxLayout(EditPnl);
    editLayout->setContentsMargins(0, 0, 0, 0);
    auto *noteRow = new QHBoxLayout;
    noteRow->setSpacing(0);
    noteRow->addWidget(new QLabel(QStringLiteral("Enter the ")));
    noteRow->addWidget(new QLabel(QStringLiteral("Extension")));
    noteRow->addWidget(new QLabel(QString()));
    noteRow->addStretch();
    editLayout->addLayout(noteRow);
    editLayout->addWidget(new QLabel(QStringLiteral("e.g. HTM")));
    edIncLst = new QLineEdit;
    edIncLst->setObjectName(QStringLiteral("edIncLst"));
    edIncLst->installEventFilter(this);
    IncLst = new QListWidget;
    IncLst->setObjectName(QStringLiteral("IncLst"));
    IncLst->setSelectionMode(QAbstractItemView::ExtendedSelection);
    IncLst->installEventFilter(this);
    connect(IncLst, &QListWidget::itemDoubleClicked, this, &TSelectFileForm::IncLstDblClick);
    auto *editBar = new QHBoxLayout;
    editBar->addWidget(toolButton(command(QStringLiteral("Add "), QStringLiteral("Add Extension"), "btnAddToList", &TSelectFileForm::btnAddToListClick)));
    editBar->addWidget(toolButton(command(QStringLiteral("Delete"), QStringLiteral("Delete Extension"), "RzToolbarButton6", &TSelectFileForm::RzToolbarButton6Click)));
    // The Done button shows only an icon; its text is empty.
    QAction *done = command(QString(), QStringLiteral("Save The List"), "btnDone", &TSelectFileForm::btnDoneClick);
    done->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    editBar->addWidget(toolButton(done));
    QAction *closeEditor = command(QString(), QStringLiteral("Close the Extension List"), "RzToolbarButton8", &TSelectFileForm::RzToolbarButton8Click);
    closeEditor->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    editBar->addWidget(toolButton(closeEditor));
    editBar->addStretch();
    editLayout->addWidget(edIncLst);
    editLayout->addWidget(IncLst);
    editLayout->addLayout(editBar);
    // The editor panel stays hidden until bbIncludeClick.
    EditPnl->hide();

    auto *listSide = new QVBoxLayout;
    m_list = new CollectedList(this);
    ListView1 = new QListView;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setModel(m_list);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setUniformItemSizes(true);
    // The view is read-only. Drops onto it come only from FileListBox, decided in eventFilter on
    // the viewport, because drag events reach the viewport rather than the view.
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setAcceptDrops(true);
    ListView1->installEventFilter(this);
    ListView1->viewport()->installEventFilter(this);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("StatusPanel"));
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    m_status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    listSide->addWidget(ListView1);
    listSide->addWidget(m_status);
    managerLayout->addWidget(EditPnl, 2);
    managerLayout->addLayout(listSide, 5);

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(explorerGroup);
    splitter->addWidget(managerGroup);
    setCentralWidget(splitter);
}

// AppDir is set in FormCreate, so the dialogs and Exit depend on FormCreate having run.
QString TSelectFileForm::listTempFolder() const
{
    return AppDir + QStringLiteral("List Temp/");
}

// A failed include-list load is reported and leaves an empty list, so every file passes. The
// window still starts, and setCurrentFolder then runs the first walk from the process's current
// directory.
void TSelectFileForm::FormCreate()
{
    AppDir = ProgramFolder();
    m_helpFile = QStringLiteral("pqfpage.HLP");
    // An include list that cannot be read is reported; the window still starts whole.
    try {
        m_inc = IncludeList::load(IncludeList::filePath());
    } catch (const FileError &e) {
        m_inc.clear();
        appMessages().error(e.text());
    }
    showIncludeList();
    m_status->setText(StatusPrefix + QStringLiteral("0  "));
    setCurrentFolder(QDir::currentPath());
}

// The folder is stored absolute and cleaned. When the model has no index for it yet, the tree
// selection is left as is, but m_folder, the combo and the file list still update.
void TSelectFileForm::setCurrentFolder(const QString &folder)
{
    m_folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QModelIndex index = m_dirModel->index(m_folder);
    if (index.isValid()) {
        m_settingFolder = true;
        DirectoryListBox1->setCurrentIndex(index);
        DirectoryListBox1->scrollTo(index);
        m_followCurrent.start();
        m_settingFolder = false;
    }
    fillDriveCombo();
    DirectoryListBox1Change();
}

// The combo lists each ready volume root once, plus "/" always, sorted. For example, roots "/" and
// "/home" with m_folder "/home/u" select index 1. A root that is not found gives -1, which is
// clamped to the first entry.
void TSelectFileForm::fillDriveCombo()
{
    // The mounted volumes stand for the drives.
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots.append(volume.rootPath());
    }
    if (!roots.contains(QStringLiteral("/")))
        roots.append(QStringLiteral("/"));
    roots.sort();
    const QString current = QStorageInfo(m_folder).rootPath();
    DriveComboBox1->clear();
    for (const QString &root : roots)
        DriveComboBox1->addItem(root, root);
    DriveComboBox1->setCurrentIndex(std::max(0, int(roots.indexOf(current.isEmpty() ? QStringLiteral("/") : current))));
}

QString TSelectFileForm::statusText() const
{
    return m_status->text();
}

QStringList TSelectFileForm::explorerFiles() const
{
    QStringList files;
    for (int i = 0; i < FileListBox->count(); ++i)
        files.append(FileListBox->item(i)->text());
    return files;
}

// The count is followed by one space, e.g. 3 gives "Current Number of Files Selected = 3 ".
void TSelectFileForm::updateStatus()
{
    m_status->setText(StatusPrefix + QString::number(m_list->count()) + QLatin1Char(' '));
}

// IncLst rows mirror m_inc one for one; deleteSelectedExtensions rebuilds m_inc from them.
void TSelectFileForm::showIncludeList()
{
    IncLst->clear();
    IncLst->addItems(m_inc);
}

// Each group shows at most 10 names, with CR and LF written as \r and \n so each name stays on one
// line. For example, 13 names show 10 plus "... and 3 more". Both groups share one warning
// separated by a blank line, and nothing is shown when both are empty.
void TSelectFileForm::reportLeftOut(const WalkResult &walk)
{
    constexpr int Shown = 10;
    const auto listed = [](QStringList names) {
        const qsizetype all = names.size();
        names = names.mid(0, Shown);
        for (QString &l : names) {
            l.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
            l.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        }
        QString text = names.join(QLatin1Char('\n'));
        if (all > Shown)
            text += QStringLiteral("\n... and %1 more").arg(all - Shown);
        return text;
    };
    QStringList parts;
    if (!walk.unwritable.isEmpty())
        parts << QStringLiteral("A file list holds one path per line. These %1 file name(s) hold a line break and were left out:\n")
                         .arg(walk.unwritable.size())
                + listed(walk.unwritable);
    if (!walk.undecodable.isEmpty())
        parts << QStringLiteral("These %1 file or folder name(s) are not valid UTF-8 and were left out "
                                "(the bytes that are not are shown as \\xNN):\n")
                         .arg(walk.undecodable.size())
                + listed(walk.undecodable);
    if (!parts.isEmpty())
        appMessages().warning(parts.join(QStringLiteral("\n\n")));
}

void TSelectFileForm::DirectoryListBox1Change()
{
    FileListBox->clear();
    QStringList files;
    // The walk is flat whatever the checkbox says. AddFileNames upper-cases m_inc in place, hence
    // the re-sort and repaint before showing the files.
    const WalkResult walk = FileCollector::AddFileNames(m_folder, false, files, m_inc);
    IncludeList::sort(m_inc);
    showIncludeList();
    CollectedList::sortPaths(files);
    FileListBox->addItems(files);
    reportLeftOut(walk);
}

// Any std::exception from the model becomes one generic message and is not passed on.
void TSelectFileForm::addToCollected(const QStringList &batch)
{
    try {
        m_list->AddItemsToListView(batch);
    } catch (const std::exception &) {
        appMessages().show(QStringLiteral("Error encountered loading data"));
    }
}

// ListBox1 is reused as the batch buffer. The wait cursor's scope ends before the warning, so the
// message appears with the normal cursor.
void TSelectFileForm::bbAddDirectoryClick()
{
    WalkResult leftOut;
    {
        WaitCursor wait;
        // The file-system root stands for a drive root: walking it all is refused.
        if (m_folder == QLatin1String("/")) {
            appMessages().error(QStringLiteral("Cannot Select the Root Directory of Drive for the Add Directory Function"));
            return;
        }
        ListBox1.clear();
        const WalkResult walk = FileCollector::AddFileNames(m_folder, m_subdirs->isChecked(), ListBox1, m_inc);
        IncludeList::sort(m_inc);
        showIncludeList();
        addToCollected(ListBox1);
        updateStatus();
        leftOut = walk;
    }
    reportLeftOut(leftOut);
}

// Every row of FileListBox is added, selected or not; rows removed with Remove Selected are left
// out.
void TSelectFileForm::bbAddFilesClick()
{
    WaitCursor wait;
    addToCollected(explorerFiles());
    updateStatus();
}

void TSelectFileForm::RzToolbarButton11Click()
{
    ListBox1.clear();
    for (int i = 0; i < FileListBox->count(); ++i) {
        if (FileListBox->item(i)->isSelected())
            ListBox1.append(FileListBox->item(i)->text());
    }
    addToCollected(ListBox1);
    updateStatus();
}

// The dragged items are FileListBox's selection, so a drop adds exactly the selected rows.
void TSelectFileForm::ListView1DragDrop()
{
    RzToolbarButton11Click();
}

// takeItem gives up the item so it can be deleted. Rows are looked up per item because each
// removal shifts the rows after it.
void TSelectFileForm::deleteSelectedExplorerFiles()
{
    const QList<QListWidgetItem *> selected = FileListBox->selectedItems();
    for (QListWidgetItem *item : selected)
        delete FileListBox->takeItem(FileListBox->row(item));
}

void TSelectFileForm::RzToolbarButton10Click()
{
    deleteSelectedExplorerFiles();
}

void TSelectFileForm::FileListBoxKeyUp()
{
    deleteSelectedExplorerFiles();
}

// This runs on the Delete key press, despite its name. The rows come from the view's selection in
// whatever order it reports them.
void TSelectFileForm::ListView1KeyUp()
{
    QList<int> rows;
    for (const QModelIndex &index : ListView1->selectionModel()->selectedIndexes())
        rows.append(index.row());
    m_list->removeRowsAt(rows);
    updateStatus();
}

void TSelectFileForm::Button1Click()
{
    m_list->clear();
    m_status->setText(StatusPrefix + QStringLiteral("0  "));
}

// Loaded paths are appended to the current list rather than replacing it. On a read failure the
// list is left unchanged.
void TSelectFileForm::bbLoadClick()
{
    const QString file = chooseLoadFile();
    if (file.isEmpty())
        return;
    QStringList entries;
    try {
        // One whole line is one path, whatever characters it holds.
        entries = PathList::read(file);
    } catch (const FileError &) {
        appMessages().error(QStringLiteral("File cannot be opened"));
        return;
    }
    m_list->appendAll(entries);
    updateStatus();
}

// Returns false after reporting the error, which is how bbCloseClick keeps the window open.
bool TSelectFileForm::writeList(const QString &path)
{
    try {
        PathList::write(path, m_list->paths());
    } catch (const FileError &e) {
        appMessages().error(e.text());
        return false;
    }
    return true;
}

void TSelectFileForm::bbSaveClick()
{
    // An empty list is refused before the dialog opens.
    if (m_list->count() == 0) {
        appMessages().error(QStringLiteral("Cannot Save an Empty File List"));
        return;
    }
    const QString file = chooseSaveFile();
    if (!file.isEmpty())
        writeList(file);
}

void TSelectFileForm::bbCloseClick()
{
    // A non-empty list is always written to List Temp/selFiles.lst on exit, and a failed write
    // keeps the window open. An empty list closes without writing.
    if (m_list->count() > 0 && !writeList(listTempFolder() + QStringLiteral("selFiles.lst")))
        return;
    close();
}

void TSelectFileForm::RzToolbarButton4Click()
{
    showHelp(m_helpFile, 501, this);
}

void TSelectFileForm::About1Click()
{
    appMessages().information(QStringLiteral("Brindlecote File List Builder 2.0"));
}

// m_inc is reloaded from the file, dropping any in-memory edits. When the read fails, the editor
// does not open.
void TSelectFileForm::bbIncludeClick()
{
    try {
        m_inc = IncludeList::load(IncludeList::filePath());
    } catch (const FileError &e) {
        appMessages().error(e.text());
        return;
    }
    showIncludeList();
    ShowHideEditPnl(true);
}

void TSelectFileForm::btnAddToListClick()
{
    // Only Added clears the edit box; otherwise the typed text stays for correction.
    switch (IncludeList::add(m_inc, edIncLst->text())) {
    case IncludeList::AddResult::Added:
        showIncludeList();
        edIncLst->clear();
        break;
    case IncludeList::AddResult::Empty:
        appMessages().information(QStringLiteral("You must place a value in the extension block to add the extension"));
        break;
    case IncludeList::AddResult::AlreadyThere:
        appMessages().information(QStringLiteral("Item is already in List"));
        break;
    }
}

void TSelectFileForm::deleteSelectedExtensions()
{
    QStringList kept;
    for (int i = 0; i < IncLst->count(); ++i) {
        if (!IncLst->item(i)->isSelected())
            kept.append(IncLst->item(i)->text());
    }
    m_inc = kept;
    showIncludeList();
}

void TSelectFileForm::RzToolbarButton6Click()
{
    deleteSelectedExtensions();
}

void TSelectFileForm::IncLstKeyUp()
{
    deleteSelectedExtensions();
}

// The last selected row, searched from the bottom, is copied into the edit box; the list itself is
// unchanged.
void TSelectFileForm::IncLstDblClick()
{
    for (int i = IncLst->count() - 1; i >= 0; --i) {
        if (IncLst->item(i)->isSelected()) {
            edIncLst->setText(IncLst->item(i)->text());
            return;
        }
    }
}

// The file list is refreshed with the in-memory m_inc even when saving failed, so the filter in
// use may differ from the file.
void TSelectFileForm::btnDoneClick()
{
    ShowHideEditPnl(false);
    try {
        IncludeList::save(IncludeList::filePath(), m_inc);
    } catch (const FileError &e) {
        appMessages().error(e.text());
    }
    DirectoryListBox1Change();
}

// Closing without saving keeps the edited m_inc in memory. It filters the file list until
// bbIncludeClick reloads the file.
void TSelectFileForm::RzToolbarButton8Click()
{
    ShowHideEditPnl(false);
    DirectoryListBox1Change();
}

void TSelectFileForm::ShowHideEditPnl(bool show)
{
    EditPnl->setVisible(show);
    ListView1->setVisible(!show);
    for (QAction *a : {m_load, m_loadMenu, m_save, m_saveMenu, m_include, m_includeMenu})
        a->setEnabled(!show);
    // The Clear button is hidden rather than disabled, while its menu twin is disabled below.
    m_clear->setVisible(!show);
    // Nothing may change the hidden collected list while the editor is open.
    for (QAction *a : {m_clearMenu, m_addFilesMenu, m_addDirMenu})
        a->setEnabled(!show);
    m_explorerBar->setEnabled(!show);
    FileListBox->setEnabled(!show);
    DirectoryListBox1->setEnabled(!show);
    DriveComboBox1->setEnabled(!show);
    if (show)
        edIncLst->setFocus();
}

// ListView1 is checked because FileListBox and the editor widgets get this filter before ListView1
// exists. Drag events on the viewport are always consumed, so the view never handles them itself.
// Delete on ListView1, and Enter or Escape in the editor, act on press. Delete in FileListBox and
// IncLst acts on release.
bool TSelectFileForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (ListView1 && watched == ListView1->viewport()) {
        if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            auto *e = static_cast<QDragMoveEvent *>(event);
            if (e->source() == FileListBox)
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        if (type == QEvent::Drop) {
            auto *e = static_cast<QDropEvent *>(event);
            if (e->source() == FileListBox) {
                e->acceptProposedAction();
                ListView1DragDrop();
            }
            return true;
        }
        return false;
    }
    if (type == QEvent::KeyPress) {
        if (ListView1 && watched == ListView1 && isKey(event, {Qt::Key_Delete})) {
            ListView1KeyUp();
            return true;
        }
        if (watched == edIncLst && isKey(event, {Qt::Key_Return, Qt::Key_Enter})) {
            btnAddToListClick();
            return true;
        }
        if (watched == edIncLst && isKey(event, {Qt::Key_Escape})) {
            // Escape in the edit box saves the list and closes the editor, the same as Done.
            btnDoneClick();
            return true;
        }
        if (watched == IncLst && isKey(event, {Qt::Key_Return, Qt::Key_Enter})) {
            btnDoneClick();
            return true;
        }
    } else if (type == QEvent::KeyRelease) {
        if (watched == FileListBox && isKey(event, {Qt::Key_Delete})) {
            FileListBoxKeyUp();
            return true;
        }
        if (watched == IncLst && isKey(event, {Qt::Key_Delete})) {
            IncLstKeyUp();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
