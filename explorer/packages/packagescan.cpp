/*
 * Scans a package file through a TagScanner for its documents. Each encoding tag starts a
 * document, whose metadata holds the identifier and whose data tag gives the offset that is
 * listed. scanPackageDocuments hops from one encoding tag to the next and hands each document to
 * scanDocument. scanDocument appends a ListedDocument, notes a skipped document in the log, or
 * throws PackageError for a missing identifier or an oversized head. findPackageRoot separately
 * reads the first element's name, past comments and declarations. The vers tag set nests the
 * identifier in a text element, while the own set has no text tags.
 */
#include "explorer/packages/packagescan.h"

#include "explorer/packages/packagelog.h"
#include "explorer/packages/tagscanner.h"
#include "explorer/packages/xmlpack.h"
#include "platform/textfile.h"

#include <QFile>

// With no text tags, identifierText takes the identifier element's whole content.
const PackageTags PackageTags::own{"<DocumentEncoding>", "</DocumentEncoding>", "<EncodingMetadata>",
                                   "</EncodingMetadata>", "<FileIdentifier>", "</FileIdentifier>", {}, {},
                                   "<DocumentData>", "</DocumentData>"};
const PackageTags PackageTags::vers{"<vers:Encoding>", "</vers:Encoding>", "<vers:EncodingMetadata>",
                                    "</vers:EncodingMetadata>", "<vers:FileIdentifier>", "</vers:FileIdentifier>",
                                    "<vers:Text>", "</vers:Text>", "<vers:DocumentData>", "</vers:DocumentData>"};
const QByteArray packageReferenceMarker = "<!--BCFILEINCLUDE|FILEID";

namespace {

// The text between an encoding tag and its data may take at most 1 MiB; beyond that the scan
// throws.
constexpr qint64 headLimit = 1024 * 1024;
constexpr qint64 rootTagLimit = 64 * 1024;
const QString invalidIdentifier = QStringLiteral("Invalid File Identifier");

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Narrows step by step: the metadata within the head, the identifier within it, then the text
// element when the set has one. A negative end at any step gives an empty identifier. Line breaks
// are removed and tabs become spaces before the trim.
QString identifierText(const QByteArray &head, const PackageTags &tags)
{
    QByteArray metadata, identifier;
    int end = 0;
    ExtractBetween(head, tags.metadata, tags.metadataEnd, metadata, end);
    if (end < 0)
        return QString();
    ExtractBetween(metadata, tags.identifier, tags.identifierEnd, identifier, end);
    if (end < 0)
        return QString();
    if (!tags.text.isEmpty()) {
        QByteArray text;
        ExtractBetween(identifier, tags.text, tags.textEnd, text, end);
        if (end < 0)
            return QString();
        identifier = text;
    }
    identifier.replace('\r', QByteArray()).replace('\n', QByteArray()).replace('\t', ' ');
    return decodeText(trimPackageBytes(identifier));
}

QString protectedField(const QByteArray &head)
{
    QByteArray mark;
    int end = 0;
    // Only the two exact trimmed fields are kept; any other mark gives an empty field, which
    // entryTag reads as 0.
    ExtractBetween(head, "<?zkcompression", "?>", mark, end);
    mark = trimPackageBytes(mark);
    if (mark == "protected=\"Yes\"" || mark == "protected=\"No\"")
        return QString::fromLatin1(mark);
    return QString();
}

void note(PackageLog *log, const QString &why, const QString &identifier)
{
    // Without a log, skipped documents leave no trace.
    if (log)
        log->add(why + QStringLiteral(", skipped: ") + escapedForLog(identifier));
}

// Next searches for the next encoding tag. AtEncoding means the last search stopped on an encoding
// tag, so that document is scanned without another search. End stops the scan.
enum class Scan { Next, AtEncoding, End };

// One document, from just after its encoding tag: listed, or skipped with a note.
Scan scanDocument(TagScanner &scanner, const PackageTags &tags, PackageLog *log, QList<ListedDocument> &documents)
{
    QByteArray head;
    // The data is this document's only when no other document begins before it.
    const TagScanner::Hit data = scanner.find({tags.data, tags.encodingEnd, tags.encoding}, &head, headLimit);
    if (data.overflow)
        throw PackageError(invalidIdentifier);
    const QString identifier = identifierText(head, tags);
    if (!data) {
        // An encoding cut short by the end of the file holds no document; one that names its document is said.
        if (!identifier.isEmpty())
            note(log, QStringLiteral("The package ends before the document data"), identifier);
        return Scan::End;
    }
    if (identifier.isEmpty())
        throw PackageError(invalidIdentifier);
    if (data.tag != 0) {
        note(log, QStringLiteral("No document data"), identifier);
        // After an encoding end the scan searches again; after a new encoding it continues from
        // there, so that document is not skipped.
        return data.tag == 2 ? Scan::AtEncoding : Scan::Next;
    }
    // Data that opens with the reference marker points to a file outside the package, so it is not
    // listed.
    if (scanner.peekNonBlank() == '<' && scanner.peek(packageReferenceMarker.size()) == packageReferenceMarker) {
        note(log, QStringLiteral("Not embedded (refers to a file outside the package)"), identifier);
        return Scan::Next;
    }
    // Base64 holds no "<": a document starting before the closing tag means the data was never closed.
    const TagScanner::Hit dataEnd = scanner.find({tags.dataEnd, tags.encoding});
    if (!dataEnd) {
        note(log, QStringLiteral("The package ends inside the document data"), identifier);
        return Scan::End;
    }
    if (dataEnd.tag != 0) {
        note(log, QStringLiteral("The document data has no closing tag"), identifier);
        return Scan::AtEncoding;
    }
    // An entry is split at its bars: a bar inside the identifier would make another offset its own.
    if (identifier.contains(QLatin1Char('|'))) {
        note(log, QStringLiteral("The identifier holds a \"|\", which a listing cannot carry"), identifier);
        return Scan::Next;
    }
    // The listed offset is where the data tag was found, and extraction later looks for the
    // document there.
    documents << ListedDocument{identifier, data.offset, protectedField(head)};
    return Scan::Next;
}

} // namespace

QByteArray trimPackageBytes(const QByteArray &text)
{
    qsizetype from = 0, to = text.size();
    // The bytes are cast to unsigned, so those at 128 and above are not read as negative and
    // trimmed away.
    while (from < to && static_cast<unsigned char>(text.at(from)) <= 32)
        ++from;
    while (to > from && static_cast<unsigned char>(text.at(to - 1)) <= 32)
        --to;
    return text.mid(from, to - from);
}

QString escapedForLog(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
            out += c.unicode() < 0x100 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                       : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

PackageRoot findPackageRoot(TagScanner &scanner)
{
    PackageRoot root;
    // A file with no first byte is marked empty, unlike a file that simply has no root.
    if (scanner.peek(1).isEmpty()) {
        root.empty = true;
        return root;
    }
    for (;;) {
        if (!scanner.find({"<"}))
            return root;
        const QByteArray next = scanner.peek(1);
        // Reaching a closing tag, or the end, before any element leaves the name empty.
        if (next.isEmpty() || next == "/")
            return root;
        if (next == "!" || next == "?") {
            if (!scanner.find({">"}))
                return root;
            continue;
        }
        QByteArray tag;
        if (!scanner.find({">"}, &tag, rootTagLimit))
            return root;
        tag = trimPackageBytes(tag);
        qsizetype end = 0;
        // The name is the tag text up to its first blank; for example, the text "pkg a=\"1\""
        // gives "pkg".
        while (end < tag.size() && !isBlank(tag.at(end)))
            ++end;
        root.name = tag.left(end);
        return root;
    }
}

void scanPackageDocuments(QFile &file, const PackageTags &tags, PackageLog *log, QList<ListedDocument> &documents)
{
    TagScanner scanner(file);
    // An empty file throws at once, before any search.
    if (scanner.peek(1).isEmpty())
        throw PackageError(QStringLiteral("Package file is empty."));
    Scan scan = Scan::Next;
    while (scan != Scan::End) {
        // Only the Next state searches; AtEncoding scans directly from where the scanner stopped.
        if (scan == Scan::Next && !scanner.find({tags.encoding}))
            break;
        scan = scanDocument(scanner, tags, log, documents);
    }
    // A read failure is checked after the loop, so the documents found before it stay appended
    // when it throws.
    if (scanner.readFailed())
        throw PackageError(QStringLiteral("Read error: ") + file.errorString());
}
