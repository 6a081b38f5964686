#pragma once
// The explorer's document list: folders and Office documents of one folder,
// in four view styles over one file system model and one selection.
#include "explorer/window/explorerselection.h"

#include <QStackedWidget>

class QAbstractItemView;
class QFileSystemModel;
class QListView;
class QTreeView;

class ShellList : public QStackedWidget {
    Q_OBJECT
public:
    enum class ViewStyle { LargeIcons, SmallIcons, List, Report };

    explicit ShellList(QWidget *parent = nullptr);

    static const QStringList nameFilters; // *.doc, *.xls, *.ppt

    QString folder() const { return m_folder; }
    // Shows `path`; false (and nothing changes) when it is not a readable folder.
    bool setFolder(const QString &path);

    ViewStyle viewStyle() const { return m_style; }
    void setViewStyle(ViewStyle style);

    // The selected items in list order.
    ListSelection selection() const;
    // Selects the item of `path` in the shown folder (added to the selection when `add`).
    bool selectPath(const QString &path, bool add = false);

    QFileSystemModel *model() const { return m_model; }
    QListView *iconView() const { return m_iconView; }
    QTreeView *detailView() const { return m_detailView; }
    QAbstractItemView *currentView() const;

signals:
    void folderChanged(const QString &path);
    // Double click or Enter on an item.
    void itemActivated(const QString &path, bool isFolder);
    void contextMenuRequested(const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupView(QAbstractItemView *view);
    void holdChanges(bool hold);
    static QStringList droppedFiles(const class QMimeData *mime);

    QFileSystemModel *m_model = nullptr;
    QListView *m_iconView = nullptr;
    QTreeView *m_detailView = nullptr;
    QString m_folder;
    ViewStyle m_style = ViewStyle::LargeIcons;
};
