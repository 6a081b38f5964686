#pragma once
// Files dropped on the explorer's document list are copied into the shown folder.
#include <QString>
#include <QStringList>

class Messages;

struct DropResult {
    QStringList copied;   // destination paths
    QStringList skipped;  // sources left alone (folders, same file, declined overwrite)
    QStringList failed;   // sources that could not be copied
};

// Copies each dropped file into `folder`. An existing file is replaced only when the
// user agrees, and then through a temporary file and a rename. Folders are not copied.
DropResult copyDroppedFiles(const QStringList &sources, const QString &folder, Messages &messages);
