#include "explorer/shared/listfiles.h"

#include "platform/messages.h"

#include <QDirIterator>
#include <QFileInfo>

#include <optional>

namespace {

// The base name of `name` when it ends in "." + extension (any case).
std::optional<QString> baseOf(const QString &name, const QString &extension)
{
    const QString suffix = QLatin1Char('.') + extension;
    if (!name.endsWith(suffix, Qt::CaseInsensitive))
        return std::nullopt;
    return name.left(name.size() - suffix.size());
}

} // namespace

int ListFilesByExtension(const QString &folder, const QString &extension, QStringList &list)
{
    // Where the Windows programs made the folder current, we only check that it could be.
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || !info.isExecutable() || !info.isReadable()) {
        appMessages().show(QStringLiteral("Invalid Directory - ") + folder);
        return 0;
    }
    int added = 0;
    // Unsorted: the file system's own order.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const std::optional<QString> base = baseOf(it.fileName(), extension);
        if (!base)
            continue;
        list << *base;
        ++added;
    }
    return added;
}

QString FindFileByExtension(const QString &folder, const QString &baseName, const QString &extension)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (baseOf(it.fileName(), extension) == baseName)
            return it.filePath();
    }
    return {};
}
