#pragma once
// A block of cells as clipboard text: cells split by TAB, rows by line ends. A cell that
// holds a TAB, a line end or a quote is put in double quotes with its quotes doubled, so
// multi-line values travel whole (the form spreadsheets read and write).
#include <QList>
#include <QString>
#include <QStringList>

namespace CellClipboard {
// Line breaks inside cells are CR LF in the grid; the clipboard carries LF.
QString encode(const QList<QStringList> &rows);
// The rows of a clipboard text; line breaks inside quoted cells come back as CR LF.
QList<QStringList> decode(const QString &text);
} // namespace CellClipboard
