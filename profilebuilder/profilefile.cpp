/*
 * Builds profile paths from the program folder and wraps SearchProfileFile's read and write. A
 * thrown FileError becomes an error message and a false return. save sweeps blank rows out of the
 * caller's grid before writing, so the grid is changed whether or not the write succeeds.
 */
#include "profilebuilder/profilefile.h"

#include "explorer/shared/searchprofilefile.h"
#include "platform/messages.h"
#include "platform/textfile.h"
#include "explorer/shared/profilesweep.h"

#include <QFileInfo>

namespace ProfileFile {

QString profilesFolder(const QString &programFolder)
{
    // The folder is appended to with no separator added, so it must end with one: "C:/app/" gives
    // "C:/app/profiles".
    return programFolder + QStringLiteral("profiles");
}

QString templatePath(const QString &programFolder)
{
    return profilesFolder(programFolder) + QStringLiteral("/new");
}

QString withProfileExtension(const QString &path)
{
    // An empty path passes through unchanged, so a cancelled dialog still reads as "no file". A
    // name that has any suffix is left alone.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + SearchProfileFile::extension();
}

bool load(GridModel &grid, const QString &path, Messages &messages)
{
    try {
        SearchProfileFile::read(grid, path);
    } catch (const FileError &) {
        messages.error(QStringLiteral("Error Loading Profile"));
        return false;
    }
    return true;
}

bool save(GridModel &grid, const QString &path, Messages &messages)
{
    ProfileSweep::sweepBlankRows(grid);
    try {
        SearchProfileFile::write(grid, path);
    } catch (const FileError &) {
        messages.error(QStringLiteral("Error Saving profile: ") + path);
        return false;
    }
    messages.show(QStringLiteral("Profile: ") + path + QStringLiteral(" saved successfully"));
    return true;
}

} // namespace ProfileFile
