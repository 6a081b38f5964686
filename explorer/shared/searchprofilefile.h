#pragma once
// A search profile (.mdpf) on disk: a two-column grid text file whose row 0 holds the
// captions, read and written the same way by the search window and the profile builder,
// so that a profile saved by either loads whole in the other.
#include "explorer/shared/gridmodel.h"

#include <QString>

namespace SearchProfileFile {
// ".mdpf"
QString extension();
// The captions the search window gives a loaded profile: "Meta Property " and "Search Value".
QString nameCaption();
QString valueCaption();

// The profile a file name stands for: "a.b.mdpf" is "a.b". Empty for a name without the
// extension (matched without regard to case) or with nothing before it.
QString profileName(const QString &fileName);

// Empties every cell, captions included, then loads `path` with multi-line cells.
// Throws FileError; the grid is then left empty.
void read(GridModel &grid, const QString &path);
// Writes the whole grid, captions included, through a temporary file and a rename.
// Throws FileError and keeps the old file.
void write(const GridModel &grid, const QString &path);
} // namespace SearchProfileFile
