/*
 * Builds the explorer's main window: a folder tree on the left, the ShellList of documents on the
 * right, menus, two command toolbars (small and large) and a location bar. Choosing a tree folder
 * calls ShellList::setFolder, whose folderChanged signal leads to followListFolder; that method
 * expands and selects the tree entry and refills the location combo, so either side can drive the
 * other. FormCreate loads the settings, and TextProc, ViewProc and LocProc apply them to the
 * toolbars, view style and location bar; the settings are saved on close. Commands open documents
 * or run the builder, verify, index, search and settings dialogs modally, and m_handingOver blocks
 * other commands and closing while a tool window reads before it shows.
 */
#include "explorer/window/texpform.h"

#include "explorer/common/aboutbox.h"
#include "explorer/common/folderchanges.h"
#include "explorer/window/explorerselection.h"
#include "explorer/common/loadform.h"
#include "explorer/window/shelllist.h"
#include "explorer/common/urllabel.h"
#include "platform/application.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/settingsstore.h"
#include "platform/shellopen.h"

#include "explorer/builder/tkbform.h"
#include "explorer/contentsindex/tmetaidxform.h"
#include "explorer/settings/tsettingsfrm.h"
#include "explorer/verify/tkvform1.h"
#include "platform/fileicons.h"
#include "explorer/search/tmetasrchform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <functional>
#include <memory>

// Only the first window built claims this pointer, and only that window clears it in its
// destructor.
TexpForm *expForm = nullptr;

// The settings value read by homePage.
const QString TexpForm::homePageValue = QStringLiteral("homepage");
// Used when the stored home page is missing, is not an http or https address with a host, or
// cannot be read.
const QString TexpForm::defaultHomePage = QStringLiteral("https://www.example.com/");

namespace {

// Set while a tool window reads or verifies before it is shown: events run meanwhile,
// and no other command (nor closing) may start inside that work.
struct HandOver {
    // The flag is cleared in the destructor, so it drops on every way out of the scope, exceptions
    // included.
    explicit HandOver(bool &flag) : m_flag(flag) { m_flag = true; }
    ~HandOver() { m_flag = false; }
    bool &m_flag;
};


// Every tool behind the explorer's commands is in this build.

constexpr int PathRole = Qt::UserRole;
// Data roles on the location combo entries: the full path of the folder and its depth below the
// root.
constexpr int LevelRole = Qt::UserRole + 1;

// A hint "short|long": the short part is the tool tip, the long part goes to the status bar.
void setHint(QWidget *widget, const QString &hint)
{
    // Only the first bar splits the hint; for example, "Find Documents|Find Documents based on
    // Metadata" gives the tool tip "Find Documents" and the longer text as the status tip. A hint
    // with no bar is used whole for both.
    const int bar = hint.indexOf(QLatin1Char('|'));
    widget->setToolTip(bar < 0 ? hint : hint.left(bar));
    widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// Indents each entry of the location combo's list by its level; the closed combo shows the plain name.
class LevelIndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem indented(option);
        // 12 pixels per level; for example, a level 3 entry starts 36 pixels to the right.
        indented.rect.adjust(index.data(LevelRole).toInt() * 12, 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The hint is widened by the same amount so that the indented text still fits in the
        // popup.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(index.data(LevelRole).toInt() * 12, 0);
    }
};

// The hourglass of a read into the builder, reset however the read ends.
class WaitCursor {
public:
    ~WaitCursor() { reset(); }
    void set()
    {
        // Qt stacks override cursors, and each one needs its own restore, so m_on makes sure at
        // most one is pushed.
        if (!m_on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        m_on = true;
    }
    void reset()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = false;
};

// Errors the window goes on after are shown as the application's default error report shows them.
void reportFailure(const std::exception &e)
{
    BrctApplication::reportException(e);
}

} // namespace

TexpForm::TexpForm(QWidget *parent) : QMainWindow(parent)
{
    // A later TexpForm leaves an existing expForm in place.
    if (!expForm)
        expForm = this;
    setObjectName("expForm");
    setWindowTitle("KOVA Builder Office - Explorer");
    setContextMenuPolicy(Qt::NoContextMenu); // no toolbar toggles beyond the View menu
    resize(635, 472);
    // Centres the 635 by 472 window on the primary screen's free area; with no screen it keeps its
    // default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    shellModel = new QFileSystemModel(this);
    shellModel->setIconProvider(FileIconProvider::shared());
    // The tree shows folders and drives only; files appear in the list.
    shellModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    shellModel->setReadOnly(true);
    const QModelIndex fsRoot = shellModel->setRootPath(QDir::rootPath());
    shell = new QTreeView;
    shell->setObjectName("shell");
    shell->setModel(shellModel);
    shell->setRootIndex(fsRoot);
    shell->setIndentation(19);
    shell->setHeaderHidden(true);
    // Hides every column after the name.
    for (int column = 1; column < shellModel->columnCount(); ++column)
        shell->hideColumn(column);
    shell->setEditTriggers(QAbstractItemView::NoEditTriggers);
    shell->setSelectionMode(QAbstractItemView::SingleSelection);
    // The model loads and re-sorts folders after the tree moved, which scrolls the current
    // folder away: follow it for a moment after a move, not for the rest of the run.
    const auto follow = [this] {
        // followTreeSince is only valid once followListFolder has started it, so no scrolling
        // happens before the first move.
        if (followTreeSince.isValid() && followTreeSince.elapsed() < 3000)
            shell->scrollTo(shell->currentIndex());
    };
    // directoryLoaded and layoutChanged are where the model's late loads and re-sorts show up.
    connect(shellModel, &QFileSystemModel::directoryLoaded, this, follow);
    connect(shellModel, &QAbstractItemModel::layoutChanged, this, follow);
    // A folder expanded in the tree is read again after each save in it, as the list's is.
    connect(FolderChanges::instance(), &FolderChanges::heldChanged, this, &TexpForm::holdTreeChanges);
    // A hold that is already active when the window is built is applied here, as the signal only
    // reports later changes.
    if (FolderChanges::instance()->held())
        holdTreeChanges(true);

    list = new ShellList;
    splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(shell);
    splitter->addWidget(list);
    // Only the list grows when the window widens; the tree starts 205 pixels wide.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({205, 430});
    setCentralWidget(splitter);

    openfilelbl = new UrlLabel(this);
    openfilelbl->setObjectName("openfilelbl");
    openfilelbl->hide();

    createMenus();
    createToolbars();

    // An invalid current index is ignored, and if setFolder refuses the path, the list stays as it
    // was.
    connect(shell->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (current.isValid())
            list->setFolder(shellModel->filePath(current));
    });
    connect(list, &ShellList::folderChanged, this, &TexpForm::followListFolder);
    connect(list, &ShellList::itemActivated, this, [this](const QString &path, bool isFolder) {
        // Enter on a selection opens all of it, as Open does; otherwise the item itself.
        for (const SelectedItem &item : list->selection())
            if (item.path == path) {
                // Activating an item that is part of the selection opens the whole selection
                // through Open.
                RzToolbarButton15Click();
                return;
            }
        openItem(path, isFolder);
    });
    connect(list, &ShellList::contextMenuRequested, this, [this](const QPoint &pos) {
        // Enabling is refreshed from the current selection before exec shows the menu.
        PopupMenu1Popup();
        PopupMenu1->exec(pos);
    });

    // FormCreate must come after the menus and toolbars exist, because TextProc, ViewProc and
    // LocProc set their ticks and visibility.
    FormCreate();
    showFolder(QDir::homePath());
}

TexpForm::~TexpForm()
{
    if (expForm == this)
        expForm = nullptr;
}

void TexpForm::createMenus()
{
    // Checkable items get their ticks from ViewProc, TextProc and LocProc only, so the
    // tick Qt toggles on a click is put back before the handler reads it.
    auto command = [this](QMenu *menu, const QString &text, void (TexpForm::*handler)(), bool checkable = false) {
        QAction *action = menu->addAction(text);
        action->setCheckable(checkable);
        connect(action, &QAction::triggered, this, [this, action, handler, checkable] {
            // For example, clicking an unticked Large Icons: Qt ticks it, this line unticks it,
            // and then vs1Click stores "1" and ViewProc ticks it and unticks the other three.
            if (checkable)
                action->setChecked(!action->isChecked());
            (this->*handler)();
        });
        return action;
    };

    File1 = menuBar()->addMenu("File");
    File1->menuAction()->setStatusTip("Open Selected Item");
    Open1 = command(File1, "Open", &TexpForm::RzToolbarButton15Click);
    Verify1 = command(File1, "Verify Properties ...", &TexpForm::RzToolbarButton6Click);
    Edit1 = command(File1, "Edit Properties...", &TexpForm::RzToolbarButton2Click);
    File1->addSeparator();
    BuildIndex1 = command(File1, "Build Index...", &TexpForm::BtnBuildIndexClick);
    SearchDocuments1 = command(File1, "Search Documents...", &TexpForm::BtnSearchClick);
    File1->addSeparator();
    Exit1 = command(File1, "E&xit", &TexpForm::Exit1Click);
    // Each time the File menu opens, Open, Verify and Edit are enabled from the current selection.
    connect(File1, &QMenu::aboutToShow, this, &TexpForm::FIle1Click);

    View1 = menuBar()->addMenu("&View");
    vs1 = command(View1, "Large Icons", &TexpForm::vs1Click, true);
    vs2 = command(View1, "Small Icons", &TexpForm::vs2Click, true);
    vs3 = command(View1, "List", &TexpForm::vs3Click, true);
    vs4 = command(View1, "Detail", &TexpForm::vs4Click, true);
    View1->addSeparator();
    Toolbar1 = View1->addMenu("Toolbar");
    Location1 = command(Toolbar1, "Location", &TexpForm::Location1Click, true);
    TextRight1 = command(Toolbar1, "Text Right", &TexpForm::TextRight1Click, true);
    TextBottom1 = command(Toolbar1, "Text Bottom", &TexpForm::TextBottom1Click, true);

    Help1 = menuBar()->addMenu("&Help");
    Contents1 = command(Help1, "Contents", &TexpForm::RzToolbarButton14Click);
    Help1->addSeparator();
    About1 = command(Help1, "About...", &TexpForm::About1Click);

    PopupMenu1 = new QMenu(this);
    Open2 = command(PopupMenu1, "Open", &TexpForm::RzToolbarButton15Click);
    Verify2 = command(PopupMenu1, "Verify properties with KOVA Verify...", &TexpForm::RzToolbarButton6Click);
    Edit2 = command(PopupMenu1, "Edit properties with KOVA Builder...", &TexpForm::RzToolbarButton2Click);
    // The default action is the one shown in bold.
    PopupMenu1->setDefaultAction(Open2);
}

QToolBar *TexpForm::createCommandBar(const QString &name, bool large, ToolbarButtons &buttons)
{
    auto *bar = new QToolBar(name, this);
    bar->setObjectName(name);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(large ? QSize(24, 24) : QSize(16, 16));

    auto button = [this, bar, large](const QString &caption, QStyle::StandardPixmap glyph, const QString &hint,
                                     void (TexpForm::*handler)(), bool captionOnSmall, bool enabled = true) {
        auto *b = new QToolButton(bar);
        b->setIcon(style()->standardIcon(glyph));
        b->setText(caption);
        // A large bar puts each caption under its icon; a small bar shows the caption beside the
        // icon only for buttons passed captionOnSmall (Default, Open, Verify, Properties and
        // Index), and the others show the icon alone.
        b->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon
                                    : (captionOnSmall ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly));
        setHint(b, hint);
        b->setEnabled(enabled);
        connect(b, &QToolButton::clicked, this, handler);
        bar->addWidget(b);
        return b;
    };

    buttons.Default = button("Default", QStyle::SP_DirHomeIcon, "Set Explorer View to Default path", &TexpForm::DEFAULTClick, true);
    buttons.Open = button("Open", QStyle::SP_DialogOpenButton, "Open Document", &TexpForm::RzToolbarButton15Click, true);
    buttons.Verify = button("Verify", QStyle::SP_DialogApplyButton,
                            "Verify Metadata Properties|Verify Metadata Properties using KOVA Verify",
                            &TexpForm::RzToolbarButton6Click, true);
    buttons.Properties = button("Properties", QStyle::SP_FileDialogDetailedView,
                                "Edit Metadata Properties|Edit Metadata Properties with KOVA Builder",
                                &TexpForm::RzToolbarButton2Click, true);
    bar->addSeparator();
    buttons.Index = button("Index", QStyle::SP_FileDialogListView, "Build Metadata Index",
                           &TexpForm::BtnBuildIndexClick, true);
    buttons.Search = button("Search", QStyle::SP_FileDialogContentsView, "Find Documents|Find Documents based on Metadata",
                            &TexpForm::BtnSearchClick, false);
    bar->addSeparator();
    buttons.Settings = button("Settings", QStyle::SP_ComputerIcon, "Settings", &TexpForm::RzToolbarButton1Click, false);
    bar->addSeparator();
    buttons.Exit = button("Exit", QStyle::SP_DialogCloseButton, "Exit", &TexpForm::RzToolbarButton13Click, false);
    buttons.Help = button("Help", QStyle::SP_DialogHelpButton, "Help", &TexpForm::RzToolbarButton14Click, false);
    bar->addSeparator();

    auto *logo = new QToolButton(bar);
    logo->setObjectName("Image1");
    logo->setAutoRaise(true);
    logo->setToolButtonStyle(Qt::ToolButtonIconOnly);
    logo->setIcon(QIcon(TAboutBox::productPicture(64)));
    logo->setIconSize(large ? QSize(40, 40) : QSize(22, 22));
    setHint(logo, "Go to the Brindlecote home");
    connect(logo, &QToolButton::clicked, this, &TexpForm::Image1Click);
    bar->addWidget(logo);
    buttons.Logo = logo;

    addToolBar(Qt::TopToolBarArea, bar);
    // The bar starts hidden; TextProc shows exactly one of the two command bars.
    bar->hide();
    return bar;
}

void TexpForm::createToolbars()
{
    RzToolbar3 = createCommandBar("RzToolbar3", false, smallButtons);
    // The breaks give each bar its own row: small commands, large commands, then location.
    addToolBarBreak();
    RzToolbar1 = createCommandBar("RzToolbar1", true, largeButtons);
    addToolBarBreak();

    RzToolbar2 = new QToolBar("RzToolbar2", this);
    RzToolbar2->setObjectName("RzToolbar2");
    RzToolbar2->setMovable(false);
    RzToolbar2->setFloatable(false);
    auto *label = new QLabel("Location", RzToolbar2);
    label->setContentsMargins(4, 0, 4, 0);
    RzToolbar2->addWidget(label);
    shellc = new QComboBox(RzToolbar2);
    shellc->setObjectName("shellc");
    shellc->setMinimumWidth(320);
    shellc->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    shellc->setItemDelegate(new LevelIndentDelegate(shellc));
    RzToolbar2->addWidget(shellc);
    BtnExecute = new QToolButton(RzToolbar2);
    BtnExecute->setObjectName("BtnExecute");
    BtnExecute->setText("Back");
    BtnExecute->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    BtnExecute->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setHint(BtnExecute, "Go back one level");
    RzToolbar2->addWidget(BtnExecute);
    addToolBar(Qt::TopToolBarArea, RzToolbar2);
    // LocProc decides whether the location bar shows.
    RzToolbar2->hide();

    connect(BtnExecute, &QToolButton::clicked, this, &TexpForm::BtnExecuteClick);
    // activated fires only when the user picks an entry; fillLocations blocks signals while it
    // rebuilds the list, so a refill never navigates.
    connect(shellc, &QComboBox::activated, this, [this](int index) {
        showFolder(shellc->itemData(index, PathRole).toString());
    });
}

void TexpForm::FormCreate()
{
    try {
        // A failed read is reported, and start-up goes on with whatever Settings holds.
        GetDefaults();
    } catch (const std::exception &e) {
        reportFailure(e);
    }
    helpFile = QStringLiteral("fscout.hlp");
    statusBar()->showMessage("Brindlecote Explorer");
    // The tick and visibility handlers run after the settings are loaded, so the first view
    // matches the stored values.
    TextProc();
    ViewProc();
    LocProc();
}

void TexpForm::FormClose()
{
    // A failed write is reported; the window closes all the same.
    try {
        SetDefaults();
    } catch (const std::exception &e) {
        reportFailure(e);
    }
}

void TexpForm::closeEvent(QCloseEvent *event)
{
    // A read or verification for a tool window lets events run before that window shows.
    if (m_handingOver) {
        // The window stays open; closing works once the hand-over ends.
        event->ignore();
        return;
    }
    // Settings are saved before the close is accepted.
    FormClose();
    event->accept();
}

void TexpForm::GetDefaults()
{
    // Errors propagate: FormCreate and FormClose catch them, and the other callers do not.
    Settings.load(appSettings());
}

void TexpForm::SetDefaults()
{
    Settings.save(appSettings());
}

void TexpForm::ViewProc()
{
    // The codes map by position to the styles and to vs1 through vs4; for example, vs "3" selects
    // List and ticks only vs3.
    static const QString codes[] = {"1", "2", "3", "4"};
    static const ShellList::ViewStyle styles[] = {ShellList::ViewStyle::LargeIcons, ShellList::ViewStyle::SmallIcons,
                                                  ShellList::ViewStyle::List, ShellList::ViewStyle::Report};
    QAction *items[] = {vs1, vs2, vs3, vs4};
    for (int i = 0; i < 4; ++i) {
        if (Settings.vs != codes[i])
            continue;
        for (int j = 0; j < 4; ++j)
            items[j]->setChecked(i == j);
        list->setViewStyle(styles[i]);
        return;
    }
    // Another value leaves the style as it is, and the menu ticks the style the list shows.
    for (int j = 0; j < 4; ++j)
        items[j]->setChecked(list->viewStyle() == styles[j]);
}

void TexpForm::TextProc()
{
    // ltext "1" shows the large text-under-icon bar and ticks Text Bottom; any other value shows
    // the small bar and ticks Text Right.
    const bool large = Settings.ltext == QLatin1String("1");
    RzToolbar1->setVisible(large);
    TextBottom1->setChecked(large);
    TextRight1->setChecked(!large);
    RzToolbar3->setVisible(!large);
}

void TexpForm::LocProc()
{
    // loc "1" shows the location bar; any other value hides it.
    const bool shown = Settings.loc == QLatin1String("1");
    RzToolbar2->setVisible(shown);
    Location1->setChecked(shown);
}

bool TexpForm::showFolder(const QString &path)
{
    // A path that is refused leaves the tree and the combo untouched.
    if (!list->setFolder(path))
        return false;
    // When the folder changed, setFolder has already emitted folderChanged and run
    // followListFolder, so this call finds the tree current and only refills the combo; it also
    // covers a request for the folder already shown.
    followListFolder(list->folder());
    return true;
}

void TexpForm::holdTreeChanges(bool hold)
{
    shellModel->setOption(QFileSystemModel::DontWatchForChanges, hold);
    if (hold)
        return;
    // The expanded folders are left unread by the way back to the root; the tree's next
    // layout reads and watches them again.
    QStringList expanded {QString()};
    // Recurses only into expanded children, parents before their children, so collapsed subtrees
    // are never walked.
    const std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
        for (int row = 0; row < shellModel->rowCount(parent); ++row) {
            const QModelIndex child = shellModel->index(row, 0, parent);
            if (shell->isExpanded(child)) {
                expanded << shellModel->filePath(child);
                collect(child);
            }
        }
    };
    collect(shell->rootIndex());
    RereadFolders(shellModel, expanded, shellModel->rootPath());
    // Forces the layout now instead of waiting for the next scheduled one.
    shell->doItemsLayout();
}

void TexpForm::followListFolder(const QString &path)
{
    const QModelIndex index = shellModel->index(path);
    // A path the tree model does not know yet, or one that is already current, skips the tree
    // moves but still refills the combo.
    if (index.isValid() && index != shell->currentIndex()) {
        // Ancestors are expanded first so that the entry is reachable and visible.
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            shell->expand(up);
        // The tree's currentChanged handler then calls setFolder with the same folder, which
        // returns early, so the two sides do not loop.
        shell->setCurrentIndex(index);
        shell->scrollTo(index);
        // Restarts the 3000 ms window in which model loads scroll the tree back to this folder.
        followTreeSince.start();
    }
    fillLocations(path);
}

void TexpForm::fillLocations(const QString &path)
{
    // The combo lists the current folder's ancestors, each one level deeper than the last.
    QStringList chain;
    // Climbs with cdUp until the root; for example, "/home/ann/docs" gives "/", "/home",
    // "/home/ann" and "/home/ann/docs" at levels 0 to 3.
    for (QDir dir(path);; ) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    const QSignalBlocker blocker(shellc);
    shellc->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    for (int level = 0; level < chain.size(); ++level) {
        const QString &entry = chain.at(level);
        // A root shows its full native path; every other folder shows only its own name.
        const QString name = QDir(entry).isRoot() ? QDir::toNativeSeparators(entry) : QFileInfo(entry).fileName();
        shellc->addItem(folderIcon, name);
        shellc->setItemData(level, entry, PathRole);
        shellc->setItemData(level, level, LevelRole);
        shellc->setItemData(level, QDir::toNativeSeparators(entry), Qt::ToolTipRole);
    }
    // The current entry is the last one, the shown folder itself.
    shellc->setCurrentIndex(chain.size() - 1);
}

void TexpForm::openItem(const QString &path, bool isFolder)
{
    if (isFolder) {
        showFolder(path);
        return;
    }
    // Files go to shellOpenFile, with reportNoAssociatedProgram(path) passed as its second
    // argument.
    shellOpenFile(path, reportNoAssociatedProgram(path));
}

void TexpForm::applyEditEnabling(QAction *open, QAction *verify, QAction *edit)
{
    // The selection is read once, and Verify and Edit share the same test.
    const ListSelection selection = list->selection();
    open->setEnabled(canOpenSelection(selection));
    verify->setEnabled(canEditSelection(selection));
    edit->setEnabled(canEditSelection(selection));
}

void TexpForm::FIle1Click()
{
    applyEditEnabling(Open1, Verify1, Edit1);
}

void TexpForm::PopupMenu1Popup()
{
    applyEditEnabling(Open2, Verify2, Edit2);
}

void TexpForm::RzToolbarButton2Click()
{
    // During a hand-over, commands that open tool windows return at once.
    if (m_handingOver)
        return;
    // Only ReadOne and Batch are handled below; any other kind opens the builder with neither set.
    const BuilderOpening opening = builderOpening(list->selection());
    WaitCursor cursor;
    // The builder belongs to this function and is destroyed after its modal run ends.
    auto kbForm = std::make_unique<TkbForm>(this);
    if (opening.kind == BuilderOpening::Kind::ReadOne) {
        HandOver handOver(m_handingOver);
        // The wait window goes away however the read ends.
        struct HideWait {
            ~HideWait()
            {
                if (loadform)
                    loadform->hide();
            }
        } hideWait;
        if (loadform) {
            loadform->show();
            loadform->raise();
        }
        // Lets the wait window paint before the read takes over the thread.
        QCoreApplication::processEvents();
        cursor.set();
        kbForm->SelFile.FileName = opening.file;
        // A single-file read starts with an empty batch.
        kbForm->BatchFiles.clear();
        kbForm->ReadFileProperties();
        QCoreApplication::processEvents();
        if (loadform)
            loadform->hide();
        QCoreApplication::processEvents();
        // The cursor is reset before exec so the dialog shows the normal cursor; the destructor
        // covers an exception.
        cursor.reset();
    } else if (opening.kind == BuilderOpening::Kind::Batch) {
        kbForm->BatchFiles.clear();
        kbForm->BatchFiles << opening.batch;
    }
    kbForm->exec();
}

void TexpForm::RzToolbarButton6Click()
{
    if (m_handingOver)
        return;
    const QStringList files = verifyFiles(list->selection());
    auto kvForm = std::make_unique<TKVForm1>(this);
    // With no files, the dialog opens without verifying anything.
    if (!files.isEmpty()) {
        // The flag covers only the verification and is released before exec.
        HandOver handOver(m_handingOver);
        kvForm->flsopen.Files = files;
        kvForm->VerifyDocuments(kvForm->flsopen.Files);
    }
    kvForm->exec();
}

void TexpForm::RzToolbarButton1Click()
{
    if (m_handingOver)
        return;
    // Current settings are written to the store before the dialog runs and read back after it,
    // then applied to the toolbars, view style and location bar.
    SetDefaults();
    {
        // The block destroys the dialog before the settings are read back.
        TsettingsFrm settingsFrm(this);
        settingsFrm.exec();
    }
    GetDefaults();
    TextProc();
    ViewProc();
    LocProc();
}

void TexpForm::RzToolbarButton15Click()
{
    // With no selection, nothing happens; a single folder is shown in the list.
    const ListSelection selection = list->selection();
    if (selection.isEmpty())
        return;
    if (selection.size() == 1) {
        openItem(selection.first().path, selection.first().isFolder);
        return;
    }
    // With several items, every item, folder or not, goes to shellOpenFile.
    for (const SelectedItem &item : selection)
        shellOpenFile(item.path, reportNoAssociatedProgram(item.path));
}

void TexpForm::BtnBuildIndexClick()
{
    if (m_handingOver)
        return;
    // Modal, and destroyed when the function returns.
    TmetaIdxForm form(this);
    form.exec();
}

void TexpForm::BtnSearchClick()
{
    if (m_handingOver)
        return;
    TmetaSrchForm metaSrchForm(this);
    metaSrchForm.exec();
}

void TexpForm::DEFAULTClick()
{
    // A default folder that does not resolve shows the home folder, the top of the user's files.
    const QString path = Settings.bpath;
    // An empty or relative bpath, or one that setFolder refuses, falls back to the home folder.
    if (!QDir::isAbsolutePath(path) || !showFolder(path))
        showFolder(QDir::homePath());
}

void TexpForm::BtnExecuteClick()
{
    // -1 when the combo is empty.
    const int current = shellc->currentIndex();
    if (current < 0)
        return;
    const int level = shellc->itemData(current, LevelRole).toInt();
    // Searches back for the first entry with a lower level, which is the parent; for example,
    // level 3 at index 3 goes to index 2. At the root entry, nothing happens.
    for (int i = current - 1; i >= 0; --i) {
        if (shellc->itemData(i, LevelRole).toInt() < level) {
            showFolder(shellc->itemData(i, PathRole).toString());
            return;
        }
    }
}

void TexpForm::RzToolbarButton13Click()
{
    // Goes through closeEvent, so it is blocked during a hand-over and saves the settings.
    close();
}

void TexpForm::Exit1Click()
{
    close();
}

void TexpForm::RzToolbarButton14Click()
{
    // Opens topic 1 of helpFile.
    showHelp(helpFile, 1, this);
}

void TexpForm::About1Click()
{
    // AboutBox exists only between createLongLivedWindows and destroyLongLivedWindows; when it is
    // null, nothing is shown.
    if (AboutBox)
        AboutBox->exec();
}

QString TexpForm::homePage()
{
    try {
        RegistryKey key(appSettings(), ExplorerSettings::keyPath);
        if (const std::optional<QString> stored = key.readString(homePageValue)) {
            // Only a web address: the value must not open local files or programs.
            const QUrl url(stored->trimmed(), QUrl::StrictMode);
            if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
                && !url.host().isEmpty())
                return url.toString();
        }
    } catch (const SettingsError &) {
        // A value of the wrong type falls back to the default address.
    }
    return defaultHomePage;
}

void TexpForm::Image1Click()
{
    const QString page = homePage();
    // On failure, the error message names the page and appends the reason given.
    shellOpenUrl(page, [page](const QString &reason) {
        appMessages().error(QStringLiteral("The home page %1 could not be opened.\r\n").arg(page) + reason);
    });
}

void TexpForm::vs1Click()
{
    Settings.vs = QStringLiteral("1");
    ViewProc();
}

void TexpForm::vs2Click()
{
    Settings.vs = QStringLiteral("2");
    ViewProc();
}

void TexpForm::vs3Click()
{
    Settings.vs = QStringLiteral("3");
    ViewProc();
}

void TexpForm::vs4Click()
{
    Settings.vs = QStringLiteral("4");
    ViewProc();
}

void TexpForm::Location1Click()
{
    // The tick still shows the state from before the click, so a shown bar stores "0" and a hidden
    // one stores "1".
    Settings.loc = Location1->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    LocProc();
}

void TexpForm::TextRight1Click()
{
    // "0" selects the small command bar with captions to the right.
    Settings.ltext = QStringLiteral("0");
    TextProc();
}

void TexpForm::TextBottom1Click()
{
    // "1" selects the large command bar with captions under the icons.
    Settings.ltext = QStringLiteral("1");
    TextProc();
}
