#include "explorer/shared/pathlist.h"

#include "platform/textfile.h"

namespace PathList {

QStringList read(const QString &path)
{
    return splitLines(readTextFile(path));
}

void write(const QString &path, const QStringList &paths)
{
    // A line break inside an entry would come back as two entries: refuse rather than corrupt.
    for (const QString &p : paths)
        if (p.contains(QLatin1Char('\r')) || p.contains(QLatin1Char('\n')))
            throw FileError(QStringLiteral("Cannot create ") + path + QStringLiteral(": a path holds a line break"));
    writeFileAtomic(path, joinLinesCrLf(paths));
}

} // namespace PathList
