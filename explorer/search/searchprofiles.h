#pragma once
// The search window's profiles: files <program folder>searchprofiles/<name>.mdpf.
#include "explorer/shared/gridmodel.h"

#include <QString>
#include <QStringList>

namespace SearchProfiles {
// <program folder>searchprofiles, without a trailing separator.
QString profileDir(const QString &programFolder);
// The file of a profile; throws FileError for a name that is empty or holds a separator or "..".
QString profilePath(const QString &profileDir, const QString &name);

// The profiles of the folder (its own .mdpf files), in the locale's order; none when the
// folder is missing.
QStringList list(const QString &profileDir);

// Loads a profile as the window shows it: captions "Meta Property " and "Search Value", name
// column 150 wide, nameless rows dropped, names in their canonical form.
// Throws FileError; nothing is returned then, so the caller's grid stays as it was.
GridModel load(const QString &profileDir, const QString &name);
// Writes `grid` (captions as row 0) under `name`, names in their trimmed canonical form and
// blank rows kept. Throws FileError and keeps the old file.
void save(GridModel grid, const QString &profileDir, const QString &name);

// Every non-blank name of rows 1 to the last, trimmed and in the name table's form.
void canonicaliseNames(GridModel &grid);
} // namespace SearchProfiles
