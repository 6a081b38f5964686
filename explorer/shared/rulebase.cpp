/*
 * Locates, lists and tidies verify rule bases (.pqs grids in the Required folder) and records the
 * current one in the settings store under keyPath. filePath and exists go through isUsableName, so
 * a name with a separator never reaches the folder search, and storeCurrent relies on exists to
 * choose between writing the stored name and clearing it.
 */
#include "explorer/shared/rulebase.h"

#include "explorer/shared/gridmodel.h"
#include "explorer/shared/listfiles.h"
#include "explorer/shared/propertynames.h"
#include "platform/programfolder.h"
#include "platform/settingsstore.h"
#include "platform/textfile.h"

#include <QFileInfo>

const QString RuleBase::keyPath = QStringLiteral("\\Software\\BRCT\\vettmark");
const QString RuleBase::captionName = QStringLiteral("Required Properties");
const QString RuleBase::captionValue = QStringLiteral("Required Value (Optional)");

QString RuleBase::folder()
{
    return ProgramFolder() + QStringLiteral("Required");
}

QString RuleBase::filePath(const QString &name)
{
    const QString path = folder() + QLatin1Char('/') + name + QStringLiteral(".pqs");
    // The list takes the extension in any case ("Upper.PQS"): a listed name finds its file.
    if (isUsableName(name) && !QFileInfo(path).isFile()) {
        // The listed base must equal name exactly; only the case of the extension may differ.
        const QString listed = FindFileByExtension(folder(), name, QStringLiteral("pqs"));
        if (!listed.isEmpty())
            return listed;
    }
    return path;
}

bool RuleBase::isUsableName(const QString &name)
{
    return !name.isEmpty() && isSafeFileName(name);
}

bool RuleBase::exists(const QString &name)
{
    return isUsableName(name) && QFileInfo(filePath(name)).isFile();
}

void RuleBase::listNames(QStringList &list)
{
    ListFilesByExtension(folder(), QStringLiteral("pqs"), list);
}

GridModel RuleBase::emptyGrid()
{
    // Two columns by five rows with the widths RuleGrid uses: the captions in row 0 and four empty
    // rules below.
    GridModel grid(2, 5);
    grid.setColWidth(0, 300);
    grid.setColWidth(1, 258);
    grid.setCell(0, 0, captionName);
    grid.setCell(1, 0, captionValue);
    return grid;
}

namespace {

bool blankRow(const GridModel &grid, int row)
{
    return trimAnsi(grid.cell(0, row)).isEmpty() && trimAnsi(grid.cell(1, row)).isEmpty();
}

} // namespace

void RuleBase::tidyForSave(GridModel &grid)
{
    // Only columns 0 and 1 decide blankness; walking from the last row down keeps the indices
    // still to be checked valid.
    for (int r = grid.rowCount() - 1; r >= 2; --r)
        if (blankRow(grid, r))
            grid.removeRow(r);
    if (grid.rowCount() > 1 && blankRow(grid, 1)) {
        if (grid.rowCount() > 2) {
            grid.removeRow(1);
        } else {
            grid.setCell(0, 1, QString());
            grid.setCell(1, 1, QString());
        }
    }
    for (int r = 1; r < grid.rowCount(); ++r) {
        // Name cells are stored trimmed: "  author " becomes "Author", and "Custom " becomes
        // "Custom".
        const QString name = trimAnsi(grid.cell(0, r));
        if (!name.isEmpty())
            grid.setCell(0, r, CanonicalPropertyName(name));
    }
}

void RuleBase::clearValues(GridModel &grid)
{
    for (int r = 1; r < grid.rowCount(); ++r)
        if (!trimAnsi(grid.cell(0, r)).isEmpty())
            grid.setCell(1, r, QString());
}

bool RuleBase::storeCurrent(SettingsStore &store, const QString &name)
{
    if (exists(name)) {
        store.writeString(keyPath, QStringLiteral("schema"), name);
        return true;
    }
    // A stored value of another type counts as no name, so the check below deletes it.
    const std::optional<QString> stored = store.valueType(keyPath, QStringLiteral("schema")) == SettingsStore::Type::String
        ? store.readString(keyPath, QStringLiteral("schema"))
        : std::nullopt;
    if (store.valueExists(keyPath, QStringLiteral("schema")) && !(stored && exists(*stored)))
        store.deleteValue(keyPath, QStringLiteral("schema"));
    return false;
}
