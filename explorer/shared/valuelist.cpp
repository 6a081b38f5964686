/*
 * Reads and writes one-value-per-line files through the shared text-file helpers, replacing the
 * file in one step on write.
 */
#include "explorer/shared/valuelist.h"

#include "platform/textfile.h"

namespace ValueList {

QStringList read(const QString &path)
{
    return splitLines(readTextFile(path));
}

void write(const QString &path, const QStringList &values)
{
    writeFileAtomic(path, joinLinesCrLf(values));
}

} // namespace ValueList
