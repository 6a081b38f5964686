/*
 * Runs the tree manager dialog: a QTreeWidget of subject terms beside a fixed note, a status bar
 * for the current term, and menus, a toolbar and a pop-up menu that add, rename, delete and sort
 * terms. The Save action's enabled state doubles as the unsaved-changes flag, and savePrompt
 * checks it before New, Open and closing. OpenDialog1.FileName is the current file that Save
 * writes; SaveDialog1 follows it, and both are cleared when a file fails to load. In-place edits
 * are tracked through the delegate's commitData and closeEditor signals, so TreeView1Edited runs
 * once per accepted edit, after the editor has closed.
 */
#include "explorer/vocabulary/tstm.h"

#include "explorer/vocabulary/subjecttreefile.h"
#include "explorer/shared/vocabularyfiles.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/textfile.h"
#include "platform/windowsizes.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kFilter = QStringLiteral("Brindlecote Tree File (*.BSTF *.bstf);;All (*)");

// Returns the chosen path, or an empty string on cancel. A file name already held in the
// FileDialog record is preselected, and BSTF is added when no suffix is typed.
QString runDialog(QWidget *parent, const Tstm::FileDialog &d, bool save)
{
    QFileDialog dlg(parent, save ? QStringLiteral("Save Brindlecote Tree File") : QStringLiteral("Brindlecote Tree File"),
                    d.InitialDir, kFilter);
    dlg.setDefaultSuffix(QStringLiteral("BSTF"));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::AnyFile);
    if (!d.FileName.isEmpty())
        dlg.selectFile(d.FileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

// Whether a write to `path` fails before any byte could be written.
bool cannotCreate(const QString &path)
{
    // Only decides which message writeTree shows. Example: a missing or read-only folder gives
    // true, as does an existing entry that is a folder or a read-only file, and the user is then
    // told the file cannot be created.
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return true;
    return info.exists() && (!info.isFile() || !info.isWritable());
}

} // namespace

Tstm::Tstm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(CreationCaption);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // A double click is not an edit trigger here; editing starts on the edit key or on a click on
    // an item that is already selected.
    TreeView1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The filter watches the tree's key releases for Delete.
    TreeView1->installEventFilter(this);

    Note = new QPlainTextEdit(this);
    Note->setReadOnly(true);
    keepWordsWhole(Note);
    Note->setPlainText(QStringLiteral(
        "Build a subject vocabulary as a tree of terms. Add items and sub items, rename them in place, "
        "and save the tree in the lists folder so that the Subject Selector offers it.\n\n"
        "The status bar shows the selected term, with its full path when Full Description is on."));
    QPalette pal = Note->palette();
    pal.setColor(QPalette::Base, QColor(255, 255, 225));
    Note->setPalette(pal);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(TreeView1);
    splitter->addWidget(Note);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({454, 114});

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);

    auto act = [this](const QString &text, void (Tstm::*slot)()) {
        auto *a = new QAction(text, this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QAction *newAct = act(QStringLiteral("&New"), &Tstm::New1Click);
    QAction *openAct = act(QStringLiteral("&Open ..."), &Tstm::Open1Click);
    // Save1 is built by hand rather than with act(): Save1Click returns bool, and act only takes
    // slots that return void.
    Save1 = new QAction(QStringLiteral("&Save"), this);
    connect(Save1, &QAction::triggered, this, [this] { Save1Click(); });
    auto *saveAsAct = new QAction(QStringLiteral("Save &As ..."), this);
    connect(saveAsAct, &QAction::triggered, this, [this] { SaveAs1Click(); });
    QAction *exitAct = act(QStringLiteral("E&xit"), &Tstm::Exit1Click);
    QAction *itemAct = act(QStringLiteral("&New Item"), &Tstm::AddItemClick);
    // Ctrl+S adds a subitem here; it does not save.
    itemAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction *subAct = act(QStringLiteral("New &Subitem"), &Tstm::AddSubItemClick);
    subAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction *renameAct = act(QStringLiteral("&Rename"), &Tstm::RenameClick);
    renameAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    QAction *deleteAct = act(QStringLiteral("Delete Item"), &Tstm::DeleteClick);
    // Autosort1 and FullDescription1 are kept as members because their checked state is read
    // during edits and status refreshes.
    Autosort1 = act(QStringLiteral("&Autosort Tree"), &Tstm::Autosort1Click);
    Autosort1->setCheckable(true);
    FullDescription1 = act(QStringLiteral("&Full Description"), &Tstm::FullDescription1Click);
    FullDescription1->setCheckable(true);
    // Full Description starts on, so the status bar shows the full path from the first selection.
    FullDescription1->setChecked(true);
    QAction *helpAct = act(QStringLiteral("Using the Tree Manager"), &Tstm::HelpClick);
    QAction *aboutAct = act(QStringLiteral("&About"), &Tstm::AboutClick);

    auto *menu = new QMenuBar(this);
    QMenu *file = menu->addMenu(QStringLiteral("&File"));
    file->addActions({newAct, openAct, Save1, saveAsAct});
    file->addSeparator();
    file->addAction(exitAct);
    QMenu *edit = menu->addMenu(QStringLiteral("&Edit"));
    edit->addActions({itemAct, subAct, renameAct, deleteAct});
    QMenu *special = menu->addMenu(QStringLiteral("&Special"));
    special->addActions({Autosort1, FullDescription1});
    QMenu *help = menu->addMenu(QStringLiteral("&Help"));
    help->addAction(helpAct);
    help->addSeparator();
    help->addAction(aboutAct);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const struct {
        const char *text, *hint;
        void (Tstm::*slot)();
    } buttons[] = {
        {"New", "New", &Tstm::New1Click},
        {"Open", "Open", &Tstm::Open1Click},
        {nullptr, nullptr, nullptr}, // Save: the shared action below
        {"Item", "Add Item", &Tstm::AddItemClick},
        {"Sub Item", "Add Sub Item", &Tstm::AddSubItemClick},
        {"Rename", "Rename Selected Item", &Tstm::RenameClick},
        {"Delete", "Delete Selected Item", &Tstm::DeleteClick},
        {"Help", "Help", &Tstm::HelpClick},
        {"Exit", "Exit", &Tstm::Exit1Click},
    };
    for (const auto &b : buttons) {
        if (!b.text) {
            // One action for the button and the menu item keeps them enabled together.
            bar->addAction(Save1);
            continue;
        }
        QAction *a = bar->addAction(QString::fromLatin1(b.text));
        a->setToolTip(QString::fromLatin1(b.hint));
        connect(a, &QAction::triggered, this, b.slot);
    }
    Save1->setToolTip(QStringLiteral("Save"));

    // The tree's pop-up menu.
    TreeView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    TreeView1->addAction(act(QStringLiteral("&Add Item"), &Tstm::AddItemClick));
    TreeView1->addAction(act(QStringLiteral("Add &Subitem"), &Tstm::AddSubItemClick));
    TreeView1->addAction(act(QStringLiteral("&Rename"), &Tstm::RenameClick));
    TreeView1->addAction(act(QStringLiteral("&Delete"), &Tstm::DeleteClick));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
    layout->addWidget(StatusBar1);
    setFirstSize(this, QSize(568, 382));

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { refreshStatus(); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { refreshStatus(); });
    // An accepted edit commits before the editor closes; act once it has closed.
    // An edit ended by a click on another node commits after the current node has moved
    // on: the edited node is the one whose text the commit set, not the current one.
    connect(TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { m_lastChanged = item; });
    // The view's own commitData handler was connected first, when the delegate was set. By the
    // time this runs, the model write has already fired itemChanged and set m_lastChanged.
    connect(TreeView1->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this] {
        m_editCommitted = true;
        m_editedItem = m_lastChanged;
    });
    // Queued, so TreeView1Edited runs after the editor has gone. An editor closed without a
    // commit, such as by Escape, finds m_editCommitted false and changes nothing.
    connect(TreeView1->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] {
                if (!m_editCommitted)
                    return;
                m_editCommitted = false;
                QTreeWidgetItem *edited = m_editedItem;
                m_editedItem = m_lastChanged = nullptr;
                // The node may have been deleted before the queued call ran, so holds checks that
                // it is still in the tree before it is touched.
                if (edited && holds(edited))
                    TreeView1Edited(edited);
            },
            Qt::QueuedConnection);

    chooseOpenFile = [this](const FileDialog &d) { return runDialog(this, d, false); };
    chooseSaveFile = [this](const FileDialog &d) { return runDialog(this, d, true); };

    // Starts disabled: a fresh dialog has nothing unsaved.
    Save1->setEnabled(false);
}

// changed and setChanged read and write the Save action's enabled state; there is no separate flag
// to keep in step.
bool Tstm::changed() const { return Save1->isEnabled(); }

void Tstm::setChanged(bool on) { Save1->setEnabled(on); }

QString Tstm::statusText() const { return StatusBar1->currentMessage(); }

void Tstm::refreshStatus()
{
    QTreeWidgetItem *item = TreeView1->currentItem();
    if (!item)
        StatusBar1->showMessage(QString());
    else if (FullDescription1->isChecked())
        StatusBar1->showMessage(SubjectTreeFile::pathOf(item, QStringLiteral("/")));
    else
        StatusBar1->showMessage(item->text(0));
}

void Tstm::updateCaption()
{
    const QString file = OpenDialog1.FileName;
    // With no current file the title is the creation caption; otherwise it is the file's absolute
    // path.
    setWindowTitle(file.isEmpty() ? CreationCaption : QFileInfo(file).absoluteFilePath());
}

void Tstm::startEditing(QTreeWidgetItem *item)
{
    // The item is made current and scrolled into view before editItem, so the status bar and the
    // open editor both point at it.
    TreeView1->setCurrentItem(item);
    TreeView1->scrollToItem(item);
    TreeView1->editItem(item, 0);
}

void Tstm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show starts a new tree, with one empty top-level item open for editing; later
    // shows keep the tree. At that first show nothing is changed yet, so New1Click asks nothing.
    if (!m_shown) {
        m_shown = true;
        New1Click();
    }
}

bool Tstm::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the key release, after the press has reached the tree. Delete removes the current
    // item and its whole subtree without asking.
    if (watched == TreeView1 && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
        DeleteClick();
    return QDialog::eventFilter(watched, event);
}

bool Tstm::savePrompt()
{
    if (!changed())
        return true;
    const int answer = appMessages().ask(Messages::Kind::Confirmation, QStringLiteral("Save changes made to the tree?"),
                                         Messages::Yes | Messages::No | Messages::Cancel);
    // Returns false when the caller must stop: on Cancel, or on Yes when the save failed or was
    // cancelled. No lets the caller go on and drops the edits.
    if (answer == Messages::Cancel)
        return false;
    if (answer == Messages::Yes)
        return Save1Click(); // unsaved edits are not dropped when the save did not happen
    return true;
}

void Tstm::New1Click()
{
    if (!savePrompt())
        return;
    // The tree always restarts with one empty top-level item opened for editing, so the first term
    // can be typed at once.
    TreeView1->clear();
    OpenDialog1.FileName.clear();
    SaveDialog1.FileName.clear();
    QTreeWidgetItem *item = SubjectTreeFile::makeItem(QString());
    TreeView1->addTopLevelItem(item);
    startEditing(item);
    setWindowTitle(CreationCaption);
    // The empty starting item does not count as a change.
    setChanged(false);
}

void Tstm::Open1Click()
{
    // Set on every Open, so the dialog always starts in the lists folder.
    OpenDialog1.InitialDir = VocabularyFiles::listsFolder();
    if (!savePrompt())
        return;
    const QString chosen = chooseOpenFile(OpenDialog1);
    bool loadFailed = false;
    if (!chosen.isEmpty()) {
        OpenDialog1.FileName = chosen;
        if (QFileInfo::exists(chosen)) {
            // The tree is cleared before loading. On a failed load it still shows what was read:
            // decode keeps the nodes before the bad line, and a FileError leaves tree empty.
            TreeView1->clear();
            SubjectTree tree;
            QString failure;
            try {
                tree = SubjectTreeFile::load(chosen);
                failure = tree.error;
            } catch (const FileError &e) {
                failure = e.text();
            }
            SubjectTreeFile::toTreeWidget(tree.roots, *TreeView1);
            if (failure.isEmpty()) {
                SaveDialog1.FileName = chosen;
            } else {
                // A file that did not load whole is not the current file: a Save must
                // not replace it with the part that was read.
                OpenDialog1.FileName.clear();
                SaveDialog1.FileName.clear();
                loadFailed = true;
                appMessages().error(failure);
            }
        } else {
            // Yes empties the tree and makes the name the save target. With No the tree stays on
            // screen while OpenDialog1 still holds the name set above.
            const int answer = appMessages().ask(Messages::Kind::Warning, chosen + QStringLiteral(" does not exist. Create it?"),
                                                 Messages::Yes | Messages::No);
            if (answer == Messages::Yes) {
                TreeView1->clear();
                SaveDialog1.FileName = chosen;
            }
        }
    }
    updateCaption();
    // A file that stopped loading leaves the changed flag as it was.
    if (!loadFailed)
        setChanged(false);
    refreshStatus();
}

// Every FileError is reported here and turned into false. The message depends on whether the path
// could be created at all, as cannotCreate judges it.
bool Tstm::writeTree(const QString &path)
{
    try {
        SubjectTreeFile::save(SubjectTreeFile::fromTreeWidget(*TreeView1), path);
    } catch (const FileError &) {
        if (cannotCreate(path))
            appMessages().error(QStringLiteral("Cannot create file %1").arg(path));
        else
            appMessages().information(QStringLiteral("There was an error while saving your changes. The file was not saved."));
        return false;
    }
    return true;
}

bool Tstm::Save1Click()
{
    // Save always targets the opened file. SaveDialog1 is reset from OpenDialog1, and with no
    // opened file the call becomes Save As.
    SaveDialog1.FileName = OpenDialog1.FileName;
    if (SaveDialog1.FileName.isEmpty())
        return SaveAs1Click();
    // On a failed write the flag stays set, so the edits still count as unsaved.
    if (!writeTree(SaveDialog1.FileName))
        return false;
    updateCaption();
    setChanged(false);
    return true;
}

bool Tstm::SaveAs1Click()
{
    // The lists folder is the starting folder only while none is set; nothing here changes
    // InitialDir afterwards.
    if (SaveDialog1.InitialDir.isEmpty())
        SaveDialog1.InitialDir = VocabularyFiles::listsFolder();
    const QString chosen = chooseSaveFile(SaveDialog1);
    if (chosen.isEmpty())
        return false;
    if (!writeTree(chosen))
        return false;
    // Both file names move to the new path only after the write has succeeded, so a failed Save As
    // leaves the current file as it was.
    SaveDialog1.FileName = chosen;
    OpenDialog1.FileName = chosen;
    updateCaption();
    setChanged(false);
    return true;
}

void Tstm::Exit1Click() { reject(); }

// Escape, the window's close button and Exit all come through reject, so each one asks about
// unsaved changes; Cancel or a failed save keeps the dialog open.
void Tstm::reject()
{
    if (!savePrompt())
        return;
    QDialog::reject();
}

void Tstm::AddItemClick()
{
    QTreeWidgetItem *selected = TreeView1->currentItem();
    QTreeWidgetItem *item = SubjectTreeFile::makeItem(QString());
    // The new item becomes a sibling of the selection, appended at the end. With a top-level
    // selection, or none, it goes to the top level.
    if (selected && selected->parent())
        selected->parent()->addChild(item);
    else
        TreeView1->addTopLevelItem(item);
    startEditing(item);
    setChanged(true);
}

void Tstm::AddSubItemClick()
{
    QTreeWidgetItem *selected = TreeView1->currentItem();
    QTreeWidgetItem *item = SubjectTreeFile::makeItem(QString());
    // The parent is expanded so the new child is visible while it is edited; with nothing selected
    // the new item becomes a top-level item.
    if (selected) {
        selected->addChild(item);
        selected->setExpanded(true);
    } else {
        TreeView1->addTopLevelItem(item);
    }
    startEditing(item);
    setChanged(true);
}

void Tstm::RenameClick()
{
    QTreeWidgetItem *selected = TreeView1->currentItem();
    if (!selected)
        return;
    TreeView1->editItem(selected, 0);
    // The tree counts as changed as soon as editing starts, even if the edit is then cancelled.
    setChanged(true);
}

void Tstm::DeleteClick()
{
    QTreeWidgetItem *selected = TreeView1->currentItem();
    if (!selected)
        return;
    delete selected; // with its descendants; the tree widget lets go of it
    setChanged(true);
    // The current item has moved to another node or to none, so the status bar is refreshed at
    // once.
    refreshStatus();
}

bool Tstm::holds(const QTreeWidgetItem *item) const
{
    // Walks every item and compares pointers only, never dereferencing item, so a pointer to a
    // deleted node just gives false.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if (*it == item)
            return true;
    return false;
}

void Tstm::TreeView1Edited(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // Leading blanks and TABs would read back as a deeper level of the tree.
    const QString term = trimLeftAnsi(item->text(0));
    if (term != item->text(0))
        item->setText(0, term);
    setChanged(true);
    // Autosort sorts only the edited item's siblings; a top-level item has no parent, so the top
    // level is sorted. The edited item then becomes current, even when the edit ended with a click
    // elsewhere.
    if (Autosort1->isChecked()) {
        sortTree(item->parent(), false);
        TreeView1->setCurrentItem(item);
    }
    refreshStatus();
}

namespace {

bool textLess(QTreeWidgetItem *a, QTreeWidgetItem *b)
{
    // localeAwareCompare follows the user's locale, so case and accents are ordered by local rules
    // rather than by code points.
    return QString::localeAwareCompare(a->text(0), b->text(0)) < 0;
}

void sortChildren(QTreeWidget *tree, QTreeWidgetItem *parent, bool recursive)
{
    QList<QTreeWidgetItem *> children;
    if (parent) {
        // Children are taken out and put back in sorted order; stable_sort keeps items with equal
        // texts in their previous order.
        children = parent->takeChildren();
    } else {
        while (tree->topLevelItemCount() > 0)
            children << tree->takeTopLevelItem(0);
    }
    std::stable_sort(children.begin(), children.end(), textLess);
    if (parent)
        parent->addChildren(children);
    else
        tree->addTopLevelItems(children);
    if (recursive) {
        // The recursion follows the sorted list, so every level below is sorted the same way when
        // recursive is set.
        for (QTreeWidgetItem *c : std::as_const(children))
            sortChildren(tree, c, true);
    }
}

} // namespace

void Tstm::sortTree(QTreeWidgetItem *parent, bool recursive)
{
    // Taking items out of the view forgets their expansion and the current item.
    QList<QTreeWidgetItem *> expanded, stack;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        stack << TreeView1->topLevelItem(i);
    // Every item in the tree is visited, because the sorted part may be the whole tree; the
    // expanded ones are expanded again after the sort.
    while (!stack.isEmpty()) {
        QTreeWidgetItem *it = stack.takeLast();
        if (it->isExpanded())
            expanded << it;
        for (int i = 0; i < it->childCount(); ++i)
            stack << it->child(i);
    }
    QTreeWidgetItem *current = TreeView1->currentItem();
    sortChildren(TreeView1, parent, recursive);
    for (QTreeWidgetItem *it : std::as_const(expanded))
        it->setExpanded(true);
    if (current)
        TreeView1->setCurrentItem(current);
}

// Turning Autosort on sorts every level at once; turning it off leaves the current order as it is.
void Tstm::Autosort1Click()
{
    // Sorting is not a change: the order shown is the order saved.
    if (Autosort1->isChecked())
        sortTree(nullptr, true);
}

void Tstm::FullDescription1Click() { refreshStatus(); }

void Tstm::HelpClick() { showHelp(QStringLiteral("fscout.hlp"), 2001, this); }

void Tstm::AboutClick()
{
    appMessages().information(CreationCaption + QStringLiteral("\nVersion 1.0"));
}
