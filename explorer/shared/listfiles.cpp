#include "explorer/shared/listfiles.h"

#include "platform/messages.h"

#include <QDirIterator>
#include <QFileInfo>

int ListFilesByExtension(const QString &folder, const QString &extension, QStringList &list)
{
    // Where the Windows programs made the folder current, we only check that it could be.
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || !info.isExecutable() || !info.isReadable()) {
        appMessages().show(QStringLiteral("Invalid Directory - ") + folder);
        return 0;
    }
    const QString suffix = QLatin1Char('.') + extension;
    int added = 0;
    // Unsorted: the file system's own order.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!name.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        list << name.left(name.size() - suffix.size());
        ++added;
    }
    return added;
}
