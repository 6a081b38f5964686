/*
 * Finds schema and field-type files in the program's schemas folder and tidies the custom-property
 * grid before a save. It also picks a row's cell editor from the field types and reads drop-down
 * values from data files. Row 0 of each grid is treated as a header, since every loop here starts
 * at row 1 or above.
 */
#include "explorer/builder/builderschemas.h"

#include "explorer/shared/gridmodel.h"
#include "explorer/shared/listfiles.h"
#include "explorer/shared/propertynames.h"
#include "explorer/shared/valuelist.h"
#include "explorer/shared/vocabularyfiles.h"
#include "platform/programfolder.h"
#include "platform/textfile.h"

#include <QFileInfo>

QString BuilderSchemas::schemasFolder()
{
    return ProgramFolder() + QStringLiteral("schemas");
}

// Names match their files without regard to case, as every other name of the builder does.
QString BuilderSchemas::schemaPath(const QString &name)
{
    return VocabularyFiles::resolve(schemasFolder(), name + QStringLiteral(".pqs"));
}

QString BuilderSchemas::fieldTypesPath(const QString &name)
{
    return VocabularyFiles::resolve(schemasFolder(), name + QStringLiteral(".sbf"));
}

void BuilderSchemas::listSchemas(QStringList &list)
{
    ListFilesByExtension(schemasFolder(), QStringLiteral("pqs"), list);
}

namespace {

bool blankRow(const GridModel &grid, int row)
{
    return trimAnsi(grid.cell(0, row)).isEmpty() && trimAnsi(grid.cell(1, row)).isEmpty();
}

} // namespace

void BuilderSchemas::sweepForSave(GridModel &grid)
{
    // Blank rows are removed from the bottom up, so a removal never shifts a row still to be
    // visited. The loop stops at row 2, so row 1 is never removed.
    for (int r = grid.rowCount() - 1; r >= 2; --r)
        if (blankRow(grid, r))
            grid.removeRow(r);
    // Row 1 is only emptied, never removed, so the grid keeps one data row. For example, a header
    // plus three blank rows ends as a header plus one empty row.
    if (grid.rowCount() > 1 && blankRow(grid, 1)) {
        grid.setCell(0, 1, QString());
        grid.setCell(1, 1, QString());
    }
    // Only non-empty names are rewritten, from their trimmed form through CanonicalPropertyName.
    // Empty name cells are left as they are.
    for (int r = 1; r < grid.rowCount(); ++r) {
        const QString name = trimAnsi(grid.cell(0, r));
        if (!name.isEmpty())
            grid.setCell(0, r, CanonicalPropertyName(name));
    }
}

BuilderSchemas::Editor BuilderSchemas::editorFor(const GridModel &fieldTypes, const QString &rowName)
{
    // The row name and each field-type name are trimmed and lowercased, so the match ignores case
    // and surrounding spaces.
    const QString name = trimAnsi(rowName).toLower();
    Editor editor = Editor::Normal;
    // The loop does not stop at a match, so a later matching row overrides an earlier one. A type
    // other than exactly "DropDown" or "Date" keeps the previous choice.
    for (int r = 1; r < fieldTypes.rowCount(); ++r) {
        if (trimAnsi(fieldTypes.cell(0, r)).toLower() != name)
            continue;
        const QString type = fieldTypes.cell(1, r);
        if (type == QLatin1String("DropDown"))
            editor = Editor::DropDown;
        else if (type == QLatin1String("Date"))
            editor = Editor::Date;
    }
    return editor;
}

QStringList BuilderSchemas::dropDownValues(const QString &fieldName, bool *ok)
{
    *ok = false;
    // The name comes from the grid: it must not lead out of the data folder.
    if (fieldName.isEmpty() || !isSafeFileName(fieldName))
        return {};
    // An empty list with ok false covers a bad name, a path that is not a regular file, or a read
    // error. A readable empty file gives an empty list with ok true.
    const QString path = VocabularyFiles::dataFilePath(fieldName);
    if (!QFileInfo(path).isFile())
        return {};
    try {
        QStringList values = ValueList::read(path);
        *ok = true;
        return values;
    } catch (const FileError &) {
        return {};
    }
}
