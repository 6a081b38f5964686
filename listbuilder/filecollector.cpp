/*
 * Collects the paths of files in a folder, optionally with its subfolders, that pass an include
 * list of extensions. ExtensionFilter is built once from the list and is then asked about each
 * path. AddFileNames upper-cases the caller's list in place, so callers re-sort it. It then runs
 * one FolderWalker walk. Paths that pass go to the output. Passing paths that hold a line break,
 * and names that are not valid UTF-8, go into the WalkResult instead. An empty folder name or a
 * folder that cannot be entered returns a default result with entered false.
 */
#include "listbuilder/filecollector.h"

#include "platform/folderwalker.h"

#include <QDir>
#include <QFileInfo>

// An empty list sets m_all, so every path passes. Each entry is case-folded so that passes() can
// compare case-folded keys, e.g. "TXT" is stored as "txt".
ExtensionFilter::ExtensionFilter(const QStringList &includeList)
    : m_all(includeList.isEmpty())
{
    for (const QString &e : includeList)
        m_exts.insert(e.toCaseFolded());
}

QString ExtensionFilter::extensionOf(const QString &fullPath)
{
    // A dot before the last slash lies in a folder name. For example, "/a.b/c" has slash 4 and dot
    // 2, so it has no extension. "/x/f.txt" gives "TXT".
    const qsizetype slash = fullPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fullPath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return {};
    return fullPath.mid(dot + 1).toUpper();
}

bool ExtensionFilter::passes(const QString &fullPath) const
{
    if (m_all)
        return true;
    const qsizetype slash = fullPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fullPath.lastIndexOf(QLatin1Char('.'));
    // A path without an extension passes only when the set holds an empty entry. A name ending in
    // a dot, such as "f.", yields an empty ext and is also checked against that empty entry.
    if (dot < 0 || dot < slash)
        return m_exts.contains(QString());
    const QStringView ext = QStringView(fullPath).mid(dot + 1);
    for (QChar c : ext) {
        // Any non-ASCII character takes the full Unicode route: upper then case-fold, the same
        // transformation the constructor applies to entries that AddFileNames has already
        // upper-cased.
        if (c.unicode() >= 0x80)
            return m_exts.contains(ext.toString().toUpper().toCaseFolded());
    }
    // ASCII folds to lower case; one reused buffer spares three allocations per file.
    thread_local QString key;
    // The buffer is per thread and overwritten in full each call. For example, "Txt" becomes key
    // "txt", which matches the entry built from "TXT".
    key.resize(ext.size());
    QChar *out = key.data();
    for (QChar c : ext)
        *out++ = QChar(c.unicode() >= u'A' && c.unicode() <= u'Z' ? c.unicode() + 32 : c.unicode());
    return m_exts.contains(key);
}

bool FileCollector::holdsLineBreak(const QString &path)
{
    return path.contains(QLatin1Char('\r')) || path.contains(QLatin1Char('\n'));
}

WalkResult FileCollector::AddFileNames(const QString &folder, bool recurse, QStringList &output,
                                       QStringList &includeList)
{
    WalkResult result;
    // The start folder is made absolute and cleaned before the enter check. Nothing is walked or
    // filled when the check fails.
    if (folder.isEmpty() || !FolderWalker::canEnter(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())))
        return result;

    // The list is rewritten in place, so the caller's list changes. Callers sort it again
    // afterwards.
    for (QString &e : includeList)
        e = e.toUpper();
    const ExtensionFilter filter(includeList);

    FolderWalker::Options options;
    options.recursive = recurse;
    // A subfolder that cannot be entered is reported as a file, and so goes through the filter
    // like any other file.
    options.lockedFoldersAsFiles = true;
    options.details = false;
    // Names a list could not hold are named in the warning: files that pass the include
    // list, and folders when the walk would have entered them.
    options.undecodable = [&](const QString &dir, const QByteArray &name, bool isFolder) {
        // A separator is added only when dir lacks a trailing slash, so a root such as "/" does
        // not get a double slash.
        const QString shown = (dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/')) + FolderWalker::displayName(name);
        // Undecodable folders count only when recursing, because a flat walk would never enter
        // them. Undecodable files count only if their shown name passes the filter.
        if (isFolder ? recurse : filter.passes(shown))
            result.undecodable.append(shown);
    };
    result.entered = FolderWalker::walk(folder, options, [&](FoundFile &&found) {
        const QString full = found.path();
        if (!filter.passes(full))
            return;
        // A name with CR or LF would break a one-path-per-line list, so it goes to unwritable
        // instead of the output.
        if (holdsLineBreak(full))
            result.unwritable.append(full);
        else
            output.append(full);
    }).entered;
    return result;
}
