#pragma once
#include <QString>
#include <QStringList>

// Appends the base name of every file "*.<extension>" (case-insensitive) in `folder`
// to `list`, in directory order, and returns how many; folders are skipped. An invalid
// folder shows "Invalid Directory - " + folder and appends nothing. The process's
// current directory is never changed.
int ListFilesByExtension(const QString &folder, const QString &extension, QStringList &list);

// The full path of the file that ListFilesByExtension lists as `baseName`: the first in
// directory order named `baseName` + "." + `extension` in any case of the extension, or
// "" when there is none.
QString FindFileByExtension(const QString &folder, const QString &baseName, const QString &extension);
