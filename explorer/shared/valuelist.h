#pragma once
// Value list files (lookup lists, drop-down values): one value per line, CR LF after each.
#include <QString>
#include <QStringList>

namespace ValueList {
// Throws FileError("Cannot open file " + path).
QStringList read(const QString &path);
// Through a temporary file and a rename. Throws FileError.
void write(const QString &path, const QStringList &values);
} // namespace ValueList
