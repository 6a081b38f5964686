#pragma once
// The grid text file format (rule bases and schemas .pqs, custom-field schemas .sbf,
// search profiles .mdpf): header "cols,rows", "cw c,w" lines, "c,r,text" cell lines, CR LF.
#include "explorer/shared/gridmodel.h"
#include "platform/textfile.h" // FileError

#include <QByteArray>

class QTableWidget;

namespace GridTextFile {
// The bytes of a grid in the format.
QByteArray encode(const GridModel &grid);
// Reads bytes into `grid` by the format's reading rules (cells not named keep their text).
// Throws FileError for a header asking for more columns or cells than a grid may hold; the
// grid is then unchanged.
void decode(const QByteArray &bytes, GridModel &grid);

// SaveToFile: throws FileError("Cannot create " + path); writes through a temporary file.
void saveToFile(const GridModel &grid, const QString &path);
// LoadFromFile: throws FileError("Cannot open file " + path); the grid is then unchanged.
void loadFromFile(GridModel &grid, const QString &path);

// Glue to a Qt table whose row 0 is the captions row (held as the table's first row).
GridModel fromTable(const QTableWidget &table);
void toTable(const GridModel &grid, QTableWidget &table);
void saveTable(const QTableWidget &table, const QString &path);
void loadTable(QTableWidget &table, const QString &path, bool multiLine);

// Largest cell and column counts a header may ask for: far beyond every grid of the
// suite (two or three columns), low enough that a table shows the largest at once.
constexpr qint64 MaxCells = 256 * 1024;
constexpr int MaxColumns = 1024;
} // namespace GridTextFile
