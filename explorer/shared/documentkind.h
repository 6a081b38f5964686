#pragma once
#include <QString>
#include <QStringList>

enum class DocKind { None, Doc, Xls, Ppt, Mdb };
// By the path's last four characters in lower case: ".doc", ".xls", ".ppt", ".mdb".
DocKind DocumentKind(const QString &path);
QString documentKindText(DocKind kind); // ".doc", ... or ""

// The documents of a pass by kind, each in the order given. Paths of no kind are left out;
// .mdb paths are kept apart (never opened, but counted in a pass's total).
struct DocumentBatches {
    QStringList doc, xls, ppt, mdb;
    int total() const { return int(doc.size() + xls.size() + ppt.size() + mdb.size()); }
};
DocumentBatches SortByDocumentKind(const QStringList &paths);
