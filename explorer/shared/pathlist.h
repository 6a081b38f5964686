#pragma once
// Path list files (.bdq): one path per line, CR LF after every line, no header.
#include <QString>
#include <QStringList>

namespace PathList {
inline const QString FilterText = QStringLiteral("Brindlecote File List");
// Every line is one entry, blank lines in the middle included; a final line end adds none.
// Throws FileError("Cannot open file " + path).
QStringList read(const QString &path);
// Writes through a temporary file and a rename. Throws FileError.
void write(const QString &path, const QStringList &paths);
} // namespace PathList
