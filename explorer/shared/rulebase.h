#pragma once
// Rule bases of the verify tool: grid text files Required/<name>.pqs under the program
// folder, one required property a row (column 0 the name, column 1 an optional required
// value), and the registry key that names the current one with the editor's grid options.
#include <QString>
#include <QStringList>

class GridModel;
class SettingsStore;

class RuleBase {
public:
    static const QString keyPath;        // \Software\BRCT\vettmark
    static const QString captionName;    // "Required Properties"
    static const QString captionValue;   // "Required Value (Optional)"

    static QString folder();                       // program folder + "Required", no final separator
    // Required/<name>.pqs, or the listed file of that name whose extension is in another case.
    static QString filePath(const QString &name);
    // A name the user may give a rule base: not empty, no separator, no "..".
    static bool isUsableName(const QString &name);
    // A usable name whose file exists.
    static bool exists(const QString &name);
    // Appends the rule base names of the Required folder (ListFilesByExtension, "pqs").
    static void listNames(QStringList &list);

    // The grid of a window that has loaded no rule base: captions and four empty rules.
    static GridModel emptyGrid();
    // Before a save: drops rows blank in both cells (row 1 only when others remain, else it
    // is emptied) and gives built-in names their table spelling.
    static void tidyForSave(GridModel &grid);
    // "Clear All": empties the value of every row that has a name.
    static void clearValues(GridModel &grid);

    // Records `name` as the current rule base. Only a rule base on disk is recorded; when
    // `name` is not one, a stored name whose file has gone is removed, so no later reader
    // is sent to a file that is not there. True when `name` was recorded. Throws SettingsError.
    static bool storeCurrent(SettingsStore &store, const QString &name);
};
