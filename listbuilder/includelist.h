#pragma once
// The include list file "List Temp/ext.txt": one extension per line, CR LF after each.
#include <QString>
#include <QStringList>

namespace IncludeList {
enum class AddResult { Added, Empty, AlreadyThere };

// The include list file under the program folder.
QString filePath();
// Reads the list, sorted. A missing file is an empty list (the editor must stay
// reachable to create it); a file that exists but cannot be read throws FileError.
QStringList load(const QString &path);
// Writes the list through a temporary file and a rename; throws FileError.
void save(const QString &path, const QStringList &extensions);
// The list box order: without regard to case.
void sort(QStringList &extensions);
// Adds `text` as typed when it is not empty and not yet in the list (ignoring case).
AddResult add(QStringList &extensions, const QString &text);
} // namespace IncludeList
