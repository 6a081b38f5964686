/*
 * Decides from the list selection which explorer commands apply and which paths they receive. Only
 * the first item's kind is tested, and items with an empty file name, such as a root, are dropped
 * from every path list.
 */
#include "explorer/window/explorerselection.h"

#include <QFileInfo>

QString itemFileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

bool canOpenSelection(const ListSelection &selection)
{
    return !selection.isEmpty();
}

bool canEditSelection(const ListSelection &selection)
{
    // A folder after the first item still allows Edit.
    return !selection.isEmpty() && !selection.first().isFolder;
}

static QStringList namedPaths(const ListSelection &selection)
{
    QStringList paths;
    for (const SelectedItem &item : selection)
        if (!itemFileName(item.path).isEmpty())
            paths << item.path;
    return paths;
}

BuilderOpening builderOpening(const ListSelection &selection)
{
    BuilderOpening opening;
    // Examples: one document gives ReadOne; a single folder, a single root or nothing gives Empty;
    // two items starting with a folder give Empty; two starting with a document give Batch,
    // including any folders.
    if (selection.size() == 1 && !selection.first().isFolder && !itemFileName(selection.first().path).isEmpty()) {
        opening.kind = BuilderOpening::Kind::ReadOne;
        opening.file = selection.first().path;
    } else if (selection.size() < 2 || selection.first().isFolder) {
        opening.kind = BuilderOpening::Kind::Empty;
    } else {
        // A selected folder among the documents goes along too.
        opening.kind = BuilderOpening::Kind::Batch;
        opening.batch = namedPaths(selection);
    }
    return opening;
}

QStringList verifyFiles(const ListSelection &selection)
{
    // This is the same first-item test as ReadOne, but it applies for any number of items.
    if (selection.isEmpty() || selection.first().isFolder || itemFileName(selection.first().path).isEmpty())
        return {};
    return namedPaths(selection);
}
