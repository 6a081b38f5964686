#pragma once
#include <QString>

enum class DocKind { None, Doc, Xls, Ppt, Mdb };
// By the path's last four characters in lower case: ".doc", ".xls", ".ppt", ".mdb".
DocKind DocumentKind(const QString &path);
QString documentKindText(DocKind kind); // ".doc", ... or ""
