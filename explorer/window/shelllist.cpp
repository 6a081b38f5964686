/*
 * Shows one folder's subfolders and its .doc, .xls and .ppt files in a stacked pair of views: a
 * list view for the three icon styles and a tree view for the report style. Both views read one
 * file system model and share one selection model. setFolder moves both roots together and
 * re-sorts the model, and setViewStyle picks which view is on top. Local files dragged onto either
 * viewport are caught by this widget's event filter and copied into the shown folder by
 * copyDroppedFiles. While FolderChanges holds changes, the model stops watching; when the hold
 * ends, the folder is read again and both roots are reset.
 */
#include "explorer/window/shelllist.h"

#include "explorer/common/folderchanges.h"
#include "explorer/window/filedrop.h"
#include "platform/messages.h"
#include "platform/fileicons.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>
#include <algorithm>

// The patterns match file names only, so a file with any other extension appears in neither view.
const QStringList ShellList::nameFilters = {QStringLiteral("*.doc"), QStringLiteral("*.xls"), QStringLiteral("*.ppt")};

ShellList::ShellList(QWidget *parent) : QStackedWidget(parent)
{
    m_model = new QFileSystemModel(this);
    m_model->setIconProvider(FileIconProvider::shared());
    // Without QDir::CaseSensitive the name filters ignore case; folders pass them by AllDirs.
    m_model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    m_model->setNameFilters(nameFilters);
    // With disabling off, files that fail the filters are hidden, not shown greyed out.
    m_model->setNameFilterDisables(false);
    // Read-only keeps the model from renaming or moving files itself; drops are taken by
    // eventFilter instead.
    m_model->setReadOnly(true);

    m_iconView = new QListView(this);
    m_iconView->setObjectName("list");
    m_detailView = new QTreeView(this);
    m_detailView->setObjectName("listDetails");
    m_iconView->setModel(m_model);
    // Both views share the model, but each has its own root index, so setFolder and holdChanges
    // must set the root on each view.
    m_detailView->setModel(m_model);
    // One selection whichever view shows.
    m_detailView->setSelectionModel(m_iconView->selectionModel());

    m_detailView->setRootIsDecorated(false);
    m_detailView->setItemsExpandable(false);
    m_detailView->setUniformRowHeights(true);
    m_detailView->setSortingEnabled(true);
    // setFolder passes this header's sort indicator to the model, so column 0 ascending is the
    // starting order in every style.
    m_detailView->sortByColumn(0, Qt::AscendingOrder);
    m_detailView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_detailView->header()->resizeSection(0, 220);

    setupView(m_iconView);
    setupView(m_detailView);
    addWidget(m_iconView);
    addWidget(m_detailView);
    setViewStyle(ViewStyle::LargeIcons);

    connect(FolderChanges::instance(), &FolderChanges::heldChanged, this, &ShellList::holdChanges);
    // The signal reports only later changes, so a hold that is already active when the list is
    // built is applied here.
    if (FolderChanges::instance()->held())
        holdChanges(true);
}

void ShellList::holdChanges(bool hold)
{
    // Without watching, a save in the shown folder costs the model nothing.
    m_model->setOption(QFileSystemModel::DontWatchForChanges, hold);
    // When the hold is lifted before any folder has been shown, there is nothing to read again.
    if (hold || m_folder.isEmpty())
        return;
    // Once for the whole pass: by way of the parent, the folder is read and watched again.
    QDir up(m_folder);
    // For a root folder cdUp fails, so an empty string is passed as the parent.
    RereadFolders(m_model, {up.cdUp() ? up.absolutePath() : QString()}, m_folder);
    // The root is looked up again by path so that both views point at the folder's index as it
    // stands after the reread.
    const QModelIndex root = m_model->index(m_folder);
    m_iconView->setRootIndex(root);
    m_detailView->setRootIndex(root);
}

void ShellList::setupView(QAbstractItemView *view)
{
    // Extended selection allows Shift and Ctrl multi-selection, which selection() and the
    // explorer's Open command work on.
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
    view->setDefaultDropAction(Qt::CopyAction);
    // Drops are taken here, not by the model, so that an overwrite is asked first.
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    // The filter sends each viewport's drag and drop events to eventFilter before the view handles
    // them.
    view->viewport()->installEventFilter(this);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        // The path and the folder flag are read from the model at the moment of activation.
        emit itemActivated(m_model->filePath(index), m_model->isDir(index));
    });
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &pos) {
        // A right click on empty space emits nothing, so the menu only appears over an item.
        if (view->indexAt(pos).isValid())
            emit contextMenuRequested(view->viewport()->mapToGlobal(pos));
    });
}

bool ShellList::setFolder(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return false;
    // Normalising makes equal folders compare equal; for example, "/home/a/../b/" and "/home/b"
    // both become "/home/b".
    const QString folder = QDir::cleanPath(info.absoluteFilePath());
    // Showing the current folder again keeps the selection and emits nothing.
    if (folder == m_folder)
        return true;
    m_folder = folder;
    // Clearing the selection before the root changes drops every item of the old folder from both
    // views, since they share this selection model.
    m_iconView->selectionModel()->clear();
    // setRootPath starts loading and watching the folder; the returned index can have no rows
    // until loading finishes.
    const QModelIndex root = m_model->setRootPath(folder);
    m_iconView->setRootIndex(root);
    m_detailView->setRootIndex(root);
    // Folders first, then by name, in every view style (the icon views do not sort by themselves).
    m_model->sort(m_detailView->header()->sortIndicatorSection(), m_detailView->header()->sortIndicatorOrder());
    emit folderChanged(folder);
    return true;
}

void ShellList::setViewStyle(ViewStyle style)
{
    m_style = style;
    // Report only swaps the shown widget; the list view keeps its last icon setup for the next
    // switch back.
    if (style == ViewStyle::Report) {
        setCurrentWidget(m_detailView);
        return;
    }
    // setViewMode resets flow, wrapping and movement, so it comes first.
    if (style == ViewStyle::LargeIcons) {
        m_iconView->setViewMode(QListView::IconMode);
        m_iconView->setIconSize(QSize(32, 32));
        // A fixed 84 by 64 cell lets large-icon captions wrap within their column.
        m_iconView->setGridSize(QSize(84, 64));
        m_iconView->setFlow(QListView::LeftToRight);
    } else {
        m_iconView->setViewMode(QListView::ListMode);
        m_iconView->setIconSize(QSize(16, 16));
        // An empty size removes the grid left over from the large-icon style.
        m_iconView->setGridSize(QSize());
        // Small icons fill rows left to right and wrap downward; List fills columns top to bottom
        // and wraps to the right.
        m_iconView->setFlow(style == ViewStyle::SmallIcons ? QListView::LeftToRight : QListView::TopToBottom);
    }
    m_iconView->setWrapping(true);
    m_iconView->setWordWrap(style == ViewStyle::LargeIcons);
    m_iconView->setMovement(QListView::Static);
    m_iconView->setResizeMode(QListView::Adjust);
    // A static movement switches dragging and dropping off; the list keeps both.
    m_iconView->setDragEnabled(true);
    m_iconView->viewport()->setAcceptDrops(true);
    setCurrentWidget(m_iconView);
}

QAbstractItemView *ShellList::currentView() const
{
    // Reads m_style rather than the stacked widget's current page; setViewStyle keeps the two in
    // step.
    return m_style == ViewStyle::Report ? static_cast<QAbstractItemView *>(m_detailView)
                                        : static_cast<QAbstractItemView *>(m_iconView);
}

ListSelection ShellList::selection() const
{
    const QModelIndex root = m_iconView->rootIndex();
    QList<QModelIndex> rows;
    // A row selected in the detail view gives one index per column, so keeping only column 0 under
    // the shown root counts each item once.
    for (const QModelIndex &index : m_iconView->selectionModel()->selectedIndexes())
        if (index.column() == 0 && index.parent() == root)
            rows << index;
    // selectedIndexes comes in selection order; sorting by row gives the model's display order.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    ListSelection items;
    for (const QModelIndex &index : rows)
        items << SelectedItem{m_model->filePath(index), m_model->isDir(index)};
    return items;
}

bool ShellList::selectPath(const QString &path, bool add)
{
    const QModelIndex index = m_model->index(path);
    // Fails with the selection unchanged if the model has not loaded the path yet or the path lies
    // outside the shown folder.
    if (!index.isValid() || index.parent() != m_iconView->rootIndex())
        return false;
    // The Rows flag selects every column, so the detail view highlights the whole row; without
    // add, the old selection is replaced.
    const auto flags = (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) | QItemSelectionModel::Rows;
    m_iconView->selectionModel()->select(index, flags);
    // NoUpdate moves the current item without changing the selection just made.
    m_iconView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    return true;
}

QStringList ShellList::droppedFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

bool ShellList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_iconView->viewport() && watched != m_detailView->viewport())
        return QStackedWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent and QDragMoveEvent both derive from QDropEvent, so one cast covers both
        // cases.
        auto *drag = static_cast<QDropEvent *>(event);
        // A drag is accepted only when a folder is shown and at least one local file is carried;
        // it is always offered as a copy.
        if (!m_folder.isEmpty() && !droppedFiles(drag->mimeData()).isEmpty()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // Returning true keeps the view's own drag handling, and so the model, from ever seeing
        // the drag.
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList files = droppedFiles(drop->mimeData());
        if (m_folder.isEmpty() || files.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        // Accepting as a copy tells the source that nothing is to be deleted on its side.
        drop->accept();
        // The returned DropResult is not used here.
        copyDroppedFiles(files, m_folder, appMessages());
        return true;
    }
    default:
        return QStackedWidget::eventFilter(watched, event);
    }
}
