/*
 * Finds, names, loads and saves search profiles, kept as one file each in a single folder.
 * profilePath checks a name before any file is touched, and list keeps only names that pass the
 * same check, so every listed name can be loaded. load and save both pass the grid through
 * canonicaliseNames, so the first column holds canonical property names both on screen and on
 * disk.
 */
#include "explorer/search/searchprofiles.h"

#include "explorer/shared/profilesweep.h"
#include "explorer/shared/propertynames.h"
#include "explorer/shared/searchprofilefile.h"
#include "platform/folderwalker.h"
#include "platform/textfile.h"

#include <QCollator>
#include <algorithm>

namespace SearchProfiles {

QString profileDir(const QString &programFolder)
{
    // No separator is inserted here, so the result is right only when programFolder already ends
    // in one.
    return programFolder + QStringLiteral("searchprofiles");
}

QString profilePath(const QString &profileDir, const QString &name)
{
    if (trimAnsi(name).isEmpty() || !isSafeFileName(name))
        throw FileError(QStringLiteral("\"%1\" is not a valid profile name.").arg(name));
    return profileDir + QLatin1Char('/') + name + SearchProfileFile::extension();
}

QStringList list(const QString &profileDir)
{
    FolderWalker::Options options;
    options.masks = QStringList {QLatin1Char('*') + SearchProfileFile::extension()};
    options.recursive = false;
    options.details = false;
    QStringList names;
    for (const FoundFile &file : FolderWalker::walk(profileDir, options)) {
        const QString name = SearchProfileFile::profileName(file.name);
        // Same test as profilePath, so a listed name never makes profilePath throw when it is
        // loaded.
        if (!trimAnsi(name).isEmpty() && isSafeFileName(name))
            names << name;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return names;
}

void canonicaliseNames(GridModel &grid)
{
    // Starts at row 1 because row 0 holds the column captions, which must not be renamed.
    for (int r = 1; r < grid.rowCount(); ++r) {
        const QString name = trimAnsi(grid.cell(0, r));
        if (!name.isEmpty())
            grid.setCell(0, r, CanonicalPropertyName(name));
    }
}

GridModel load(const QString &profileDir, const QString &name)
{
    GridModel grid(2, 2);
    SearchProfileFile::read(grid, profilePath(profileDir, name));
    // A file with fewer rows or columns is padded to 2 by 2, so the caption cells written next
    // exist.
    if (grid.colCount() < 2)
        grid.setColCount(2);
    if (grid.rowCount() < 2)
        grid.setRowCount(2);
    grid.setCell(0, 0, SearchProfileFile::nameCaption());
    grid.setCell(1, 0, SearchProfileFile::valueCaption());
    grid.setColWidth(0, 150);
    ProfileSweep::dropNamelessRows(grid);
    canonicaliseNames(grid);
    return grid;
}

void save(GridModel grid, const QString &profileDir, const QString &name)
{
    const QString path = profilePath(profileDir, name);
    canonicaliseNames(grid);
    SearchProfileFile::write(grid, path);
}

} // namespace SearchProfiles
