#pragma once
// What the listing and the extraction of a package share: the two formats' tag sets, the
// search for the root element and the scan that finds each document's data.
#include <QByteArray>
#include <QList>
#include <QString>

class PackageLog;
class QFile;
class TagScanner;

struct PackageTags {
    QByteArray encoding, encodingEnd, metadata, metadataEnd, identifier, identifierEnd, text, textEnd, data, dataEnd;

    static const PackageTags own;
    static const PackageTags vers;
};

extern const QByteArray packageReferenceMarker; // data that refers to a file outside the package

struct PackageRoot {
    bool empty = false; // the file holds nothing
    QByteArray name;    // empty: no root element before a closing tag or the end
};

// Skips "<!" and "<?" constructs up to their first ">" and takes the first other tag.
PackageRoot findPackageRoot(TagScanner &scanner);

// A document that the listing shows: one entry each.
struct ListedDocument {
    QString identifier;
    qint64 offset = -1; // of its data tag's "<"
    QString protection; // the compression mark's field, or empty
};

// Scans `file` from its start for its documents, appending each listed one to `documents`;
// documents that are skipped get a line in `log` when one is given. Throws PackageError
// ("Package file is empty.", "Invalid File Identifier", a read error); what was appended
// before stays.
void scanPackageDocuments(QFile &file, const PackageTags &tags, PackageLog *log, QList<ListedDocument> &documents);

// `text` for a log line: characters that would break or disguise the line as "\x.." or "\u....".
QString escapedForLog(const QString &text);

// Trims the characters of code 32 and below at both ends.
QByteArray trimPackageBytes(const QByteArray &text);
