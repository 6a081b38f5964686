/*
 * Sorts paths into kinds by their last four characters, ignoring case, and groups a list of paths
 * into batches by kind.
 */
#include "explorer/shared/documentkind.h"

DocKind DocumentKind(const QString &path)
{
    // Paths shorter than four characters have no kind; for example "doc" gives None.
    if (path.size() < 4)
        return DocKind::None;
    // "A.DOC" matches, but "a.docx" ends in "docx" and gives None.
    const QString tail = path.right(4).toLower();
    if (tail == QLatin1String(".doc")) return DocKind::Doc;
    if (tail == QLatin1String(".ppt")) return DocKind::Ppt;
    if (tail == QLatin1String(".xls")) return DocKind::Xls;
    if (tail == QLatin1String(".mdb")) return DocKind::Mdb;
    return DocKind::None;
}

QString documentKindText(DocKind kind)
{
    switch (kind) {
    case DocKind::Doc: return QStringLiteral(".doc");
    case DocKind::Xls: return QStringLiteral(".xls");
    case DocKind::Ppt: return QStringLiteral(".ppt");
    case DocKind::Mdb: return QStringLiteral(".mdb");
    case DocKind::None: break;
    }
    return {};
}

DocumentBatches SortByDocumentKind(const QStringList &paths)
{
    DocumentBatches b;
    for (const QString &path : paths) {
        switch (DocumentKind(path)) {
        case DocKind::Doc: b.doc << path; break;
        case DocKind::Ppt: b.ppt << path; break;
        case DocKind::Xls: b.xls << path; break;
        case DocKind::Mdb: b.mdb << path; break;
        // Paths with no kind are dropped, so total() can be smaller than paths.size().
        case DocKind::None: break;
        }
    }
    return b;
}
