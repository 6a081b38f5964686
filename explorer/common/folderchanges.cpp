#include "explorer/common/folderchanges.h"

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
