/*
 * Counts nested holds process-wide: each HoldFolderChanges adds one, and heldChanged fires only
 * when the count leaves zero or returns to it. RereadFolders moves the model's root path through
 * each folder so each is read anew.
 */
#include "explorer/common/folderchanges.h"

#include <QFileSystemModel>

FolderChanges *FolderChanges::instance()
{
    static FolderChanges changes;
    return &changes;
}

HoldFolderChanges::HoldFolderChanges()
{
    FolderChanges *changes = FolderChanges::instance();
    if (changes->m_holds++ == 0)
        emit changes->heldChanged(true);
}

HoldFolderChanges::~HoldFolderChanges()
{
    FolderChanges *changes = FolderChanges::instance();
    if (--changes->m_holds == 0)
        emit changes->heldChanged(false);
}

void RereadFolders(QFileSystemModel *model, const QStringList &folders, const QString &root)
{
    for (const QString &folder : folders)
        if (folder != root)
            model->setRootPath(folder);
    model->setRootPath(root);
}
