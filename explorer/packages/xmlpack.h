#pragma once
// The package reader: XML document packages that carry Office documents as Base64 text,
// in the own format (root "Crateloom") or as a VERS encapsulated object. Packages are
// streamed, never loaded whole; every element is found by its literal tag text.
#include "explorer/packages/stagedfiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

class PackageLog;

// An error raised with a message (the package cannot be opened, a bad VERS record).
class PackageError : public std::runtime_error {
public:
    explicit PackageError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Abandons the caller's operation after the reason has been logged; the host stops
// without a further message.
class PackageAbort : public std::runtime_error {
public:
    PackageAbort() : std::runtime_error("package operation abandoned") {}
};

struct PackageInfo {
    bool hasEmbeddedData = false; // the first document's data is embedded
    QString rootName;             // "<>" when the root has no name
    bool isVers = false;
    bool isVersFileObject = false;
};

// Counts of an extraction, added to by each call, with one line per failed document.
struct ExtractionCounters {
    int processed = 0;
    int failed = 0;
    int extracted = 0;
    QStringList failures; // identifier + ": " + why
    QList<StagedFiles::Placed> written; // each file written: the name meant and the name it got
};

// What one decode may write, and what it wrote.
struct DecodeTally {
    qint64 budget = -1; // bytes the documents may still take; -1: only an archive's own bound
    qint64 written = 0; // bytes of the documents written
    QList<StagedFiles::Placed> files;
};

// True when fileName is a package of either format holding at least one document.
// Throws PackageError when it cannot be opened or a VERS record holds a file object.
bool DetectPackage(const QString &fileName, PackageInfo &info);

// Fills `entries` with identifier|offset|protected| per embedded document, in file order.
// False with the reason logged when the file is no package or has no embedded files; throws
// PackageAbort after logging when the listing itself fails.
bool ListPackageFiles(const QString &fileName, PackageLog &log, QStringList &entries);

// Extracts the documents named by `entries` (package entries with the password appended)
// into destinationFolder. An entry is extracted only when its identifier and offset are
// those of a document the listing shows. An existing file is never replaced: the document
// takes the next free name (MakeUniqueFileName), and the log says which. All documents
// together may write expansionLimit(package size) bytes; what would pass it is refused.
// True when the last entry reached was extracted. Throws PackageAbort after logging when
// the package cannot be opened.
bool ExtractPackageFiles(const QString &packageFile, const QString &destinationFolder, const QStringList &entries,
                         PackageLog &log, ExtractionCounters &counters, bool useFolderNames);

// Turns the Base64 text in encodedFile into destinationFile; a compressed document is a zip
// archive unpacked into destinationFile's folder. Nothing appears under a name before it
// is whole, and an existing file is never replaced (the next free name is taken).
bool DecodePackagedFile(const QString &encodedFile, const QString &destinationFile, PackageLog &log, bool compressed,
                        const QString &password, int &errorCode, QString &message, DecodeTally *tally = nullptr);

// The text after the first startTag up to the first endTag after it, and the 1-based
// position of that endTag (one past the end for an empty endTag); empty and -1 when a
// tag is missing. An empty startTag means from the beginning.
void ExtractBetween(const QByteArray &text, const QByteArray &startTag, const QByteArray &endTag, QByteArray &result,
                    int &endPosition);

// path itself when no file has that name, else base + "1" + extension, base + "2" + ...
QString MakeUniqueFileName(const QString &path);
// The same from number `first` on, the numbers below it (and path itself) being known taken.
QString MakeUniqueFileName(const QString &path, int first);
