/*
 * Reads and writes .mdpf search profiles through GridTextFile, and maps a file name to its profile
 * name.
 */
#include "explorer/shared/searchprofilefile.h"

#include "explorer/shared/gridtextfile.h"

namespace SearchProfileFile {

QString extension()
{
    return QStringLiteral(".mdpf");
}

QString nameCaption()
{
    return QStringLiteral("Meta Property ");
}

QString valueCaption()
{
    return QStringLiteral("Search Value");
}

QString profileName(const QString &fileName)
{
    // Example: "Q1.MDPF" gives "Q1"; ".mdpf" alone gives the empty string.
    if (!fileName.endsWith(extension(), Qt::CaseInsensitive))
        return {};
    return fileName.left(fileName.size() - extension().size());
}

void read(GridModel &grid, const QString &path)
{
    grid.clearCells();
    grid.setMultiLine(true);
    try {
        GridTextFile::loadFromFile(grid, path);
    } catch (const FileError &) {
        // Cleared again so a half-read file leaves nothing behind before the error goes on to the
        // caller.
        grid.clearCells();
        throw;
    }
}

void write(const GridModel &grid, const QString &path)
{
    GridTextFile::saveToFile(grid, path);
}

} // namespace SearchProfileFile
