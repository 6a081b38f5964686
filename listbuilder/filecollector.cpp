#include "listbuilder/filecollector.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <deque>

ExtensionFilter::ExtensionFilter(const QStringList &includeList)
    : m_all(includeList.isEmpty())
{
    for (const QString &e : includeList)
        m_exts.insert(e.toCaseFolded());
}

QString ExtensionFilter::extensionOf(const QString &fullPath)
{
    const qsizetype slash = fullPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fullPath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return {};
    return fullPath.mid(dot + 1).toUpper();
}

bool ExtensionFilter::passes(const QString &fullPath) const
{
    return m_all || m_exts.contains(extensionOf(fullPath).toCaseFolded());
}

bool FileCollector::holdsLineBreak(const QString &path)
{
    return path.contains(QLatin1Char('\r')) || path.contains(QLatin1Char('\n'));
}

namespace {
// "Can be made the current folder": a real directory we may traverse.
bool enterable(const QFileInfo &fi)
{
    return fi.isDir() && fi.isExecutable();
}

QString withSlash(const QString &dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}
} // namespace

WalkResult FileCollector::AddFileNames(const QString &folder, bool recurse, QStringList &output,
                                       QStringList &includeList)
{
    WalkResult result;
    const QString start = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (folder.isEmpty() || !enterable(QFileInfo(start)))
        return result;
    result.entered = true;

    for (QString &e : includeList)
        e = e.toUpper();
    const ExtensionFilter filter(includeList);

    // Hidden (dot) names and special files (sockets, FIFOs, devices, broken links)
    // are left out by not asking for QDir::Hidden and QDir::System.
    const QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot;
    std::deque<QString> work{start};
    while (!work.empty()) {
        const QString dir = withSlash(work.front());
        work.pop_front();
        QDirIterator it(dir, filters);
        while (it.hasNext()) {
            it.next();
            const QFileInfo fi = it.fileInfo();
            const QString full = dir + it.fileName();
            if (fi.isDir() && fi.isSymLink())
                continue; // not followed: a link can lead back up the tree
            if (enterable(fi)) {
                if (recurse)
                    work.push_back(full);
                continue;
            }
            if (!filter.passes(full))
                continue;
            if (holdsLineBreak(full)) {
                result.unwritable.append(full);
                continue;
            }
            output.append(full);
        }
    }
    return result;
}
