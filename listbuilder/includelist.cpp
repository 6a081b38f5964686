/*
 * Reads, writes, sorts and extends the extension list stored under the program folder. load sorts
 * what it reads. add keeps the list sorted, so its order always matches the list box.
 */
#include "listbuilder/includelist.h"

#include "platform/programfolder.h"
#include "platform/textfile.h"

#include <QFileInfo>

#include <algorithm>

namespace IncludeList {

QString filePath()
{
    return ProgramFolder() + QStringLiteral("List Temp/ext.txt");
}

QStringList load(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    QStringList list = splitLines(readTextFile(path));
    sort(list);
    return list;
}

void save(const QString &path, const QStringList &extensions)
{
    writeFileAtomic(path, joinLinesCrLf(extensions));
}

void sort(QStringList &extensions)
{
    // The sort is stable and ignores case, so entries differing only in case keep their relative
    // order.
    std::stable_sort(extensions.begin(), extensions.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

AddResult add(QStringList &extensions, const QString &text)
{
    // An empty text counts as held when the list already has an empty entry, so it returns
    // AlreadyThere rather than Empty.
    const bool held = extensions.contains(text, Qt::CaseInsensitive);
    if (!text.isEmpty() && !held) {
        extensions.append(text);
        sort(extensions);
        return AddResult::Added;
    }
    return held ? AddResult::AlreadyThere : AddResult::Empty;
}

} // namespace IncludeList
