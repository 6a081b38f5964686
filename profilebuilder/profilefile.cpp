#include "profilebuilder/profilefile.h"

#include "explorer/shared/gridtextfile.h"
#include "platform/messages.h"
#include "platform/textfile.h"
#include "profilebuilder/profilesweep.h"

#include <QFileInfo>

namespace ProfileFile {

QString profilesFolder(const QString &programFolder)
{
    return programFolder + QStringLiteral("profiles");
}

QString templatePath(const QString &programFolder)
{
    return profilesFolder(programFolder) + QStringLiteral("/new");
}

QString withProfileExtension(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".mdpf");
}

bool load(GridModel &grid, const QString &path, Messages &messages)
{
    grid.clearCells();
    grid.setMultiLine(true);
    try {
        GridTextFile::loadFromFile(grid, path);
    } catch (const FileError &) {
        grid.clearCells();
        messages.error(QStringLiteral("Error Loading Profile"));
        return false;
    }
    return true;
}

bool save(GridModel &grid, const QString &path, Messages &messages)
{
    ProfileSweep::sweepBlankRows(grid);
    try {
        GridTextFile::saveToFile(grid, path);
    } catch (const FileError &) {
        messages.error(QStringLiteral("Error Saving profile: ") + path);
        return false;
    }
    messages.show(QStringLiteral("Profile: ") + path + QStringLiteral(" saved successfully"));
    return true;
}

} // namespace ProfileFile
