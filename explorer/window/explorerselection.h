#pragma once
// What the explorer's commands do with the selection of its document list.
#include <QList>
#include <QString>
#include <QStringList>

struct SelectedItem {
    QString path;       // full path
    bool isFolder = false;
};

// The selected items of the list, in list order.
using ListSelection = QList<SelectedItem>;

// The last part of a path; empty for a root such as "/".
QString itemFileName(const QString &path);

// Menu enabling: "Open" needs a selection; "Verify ..." and "Edit ..." need
// the first selected item to be a document.
bool canOpenSelection(const ListSelection &selection);
bool canEditSelection(const ListSelection &selection);

// How the builder opens for a selection.
struct BuilderOpening {
    enum class Kind {
        ReadOne, // one document: read into the builder before it shows
        Empty,   // no document: the builder shows without a file
        Batch,   // several items: their paths go into BatchFiles, nothing is read
    };
    Kind kind = Kind::Empty;
    QString file;         // ReadOne
    QStringList batch;    // Batch, in list order
};
BuilderOpening builderOpening(const ListSelection &selection);

// The documents the verify tool checks: every selected item with a file name,
// in list order, when the first selected item is a document; otherwise none.
QStringList verifyFiles(const ListSelection &selection);
