#pragma once
// The builder's custom-property schemas: schemas/<name>.pqs (the rows of grid1) and
// schemas/<name>.sbf (field types), and the drop-down values data/<field>.dat.
#include <QString>
#include <QStringList>

class GridModel;

class BuilderSchemas {
public:
    enum class Editor { Normal, DropDown, Date };

    static QString schemasFolder(); // program folder + "schemas", no final separator
    static QString schemaPath(const QString &name);     // schemas/<name>.pqs
    static QString fieldTypesPath(const QString &name); // schemas/<name>.sbf
    // The schema names (base names of schemas/*.pqs) in directory order, appended to `list`.
    static void listSchemas(QStringList &list);

    // Before a save: removes rows (last to row 2) whose trimmed name and value are both
    // empty, empties row 1 when it is blank, and respells built-in names.
    static void sweepForSave(GridModel &grid);

    // The editor of the value cell of a row named `rowName`, by the field types in
    // `fieldTypes` (column 0 name, column 1 "DropDown" or "Date"; last match wins).
    static Editor editorFor(const GridModel &fieldTypes, const QString &rowName);
    // The drop-down values of a field: data/<name>.dat, or nullopt-like empty with ok=false
    // when the file is missing, unreadable or the name cannot be a file name.
    static QStringList dropDownValues(const QString &fieldName, bool *ok);
};
