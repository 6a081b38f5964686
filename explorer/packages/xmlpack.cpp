/*
 * Recognises package files by their root element, lists the documents they hold, and turns one
 * document's Base64 payload back into files. DetectPackage reads the root and, for the own format
 * or the VERS format, whether data is embedded. ListPackageFiles builds on it and returns one
 * identifier|offset|protection| entry per document. DecodePackagedFile streams a payload through
 * decodeBase64, either into a staged file for the destination or into a hidden temporary archive
 * that UnpackArchive then unpacks beside it. A caller's DecodeTally carries the budget and
 * collects bytes written and placed files across several calls.
 */
#include "explorer/packages/xmlpack.h"

#include "explorer/packages/base64decoder.h"
#include "explorer/packages/packagelog.h"
#include "explorer/packages/packagescan.h"
#include "explorer/packages/tagscanner.h"
#include "explorer/packages/unpackarchive.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <functional>

namespace {

const QString listError = QStringLiteral("*** Error: Cannot obtain file names from package.");
const QString decodeError = QStringLiteral("**** Error Decoding File ****");

// The first document's data counts as embedded when something other than a tag follows.
bool judgeData(TagScanner &scanner)
{
    // A negative value means the input ended. Any character other than < after the data tag counts
    // as embedded text.
    const int c = scanner.peekNonBlank();
    return c >= 0 && c != '<';
}

// A scanner read error becomes a PackageError that carries the file's error text.
void throwIfReadFailed(const TagScanner &scanner, const QFile &file)
{
    if (scanner.readFailed())
        throw PackageError(QStringLiteral("Read error: ") + file.errorString());
}

// The own format from after its root: a document, and whether the first one's data is embedded.
bool detectOwnDocuments(TagScanner &scanner, const QByteArray &rootName, PackageInfo &info)
{
    // Without the encoding tag after the root, the file is not a package of this format.
    if (!scanner.find({PackageTags::own.encoding}))
        return false;
    const QByteArray rootEnd = "</" + rootName + ">";
    // Whichever of the three tags comes first decides. Only the data tag, at index 0, can mark
    // embedded data, and reaching the encoding's end or the root's end first means none.
    const TagScanner::Hit hit = scanner.find({PackageTags::own.data, PackageTags::own.encodingEnd, rootEnd});
    info.hasEmbeddedData = hit.tag == 0 && judgeData(scanner);
    return true;
}

// The VERS format from after its root: a record holding an encoding, or a file object.
bool detectVersDocuments(TagScanner &scanner, PackageInfo &info)
{
    // isVers is set before any check, so it stays set even when false is returned or a
    // PackageError is thrown.
    info.isVers = true;
    const QByteArray fileObject = "<vers:File>";
    const QString insideRecord = QStringLiteral("Invalid VERS Record, <vers:File> element found inside <vers:Record> element.");
    TagScanner::Hit hit = scanner.find({"<vers:Record>", fileObject});
    if (!hit)
        return false;
    // A file object before any record makes the package a file object, which has no embedded data
    // to list.
    if (hit.tag == 1) {
        info.isVersFileObject = true;
        return true;
    }
    // Inside a record, a file object before the encoding is invalid, and an encoding leads on to
    // the data check. The record's end, or the end of input, leaves a VERS package without
    // embedded data.
    hit = scanner.find({fileObject, PackageTags::vers.encoding, "</vers:Record>"});
    if (hit.tag == 0)
        throw PackageError(insideRecord);
    if (hit.tag == 1) {
        // After the encoding, meeting a file object before the data or the encoding's end is
        // invalid as well.
        hit = scanner.find({PackageTags::vers.data, PackageTags::vers.encodingEnd, fileObject});
        if (hit.tag == 2)
            throw PackageError(insideRecord);
        info.hasEmbeddedData = hit.tag == 0 && judgeData(scanner);
    }
    return true;
}

// Logs why a file gives no listing; true when it is a package whose documents can be listed.
bool reportListable(const QString &fileName, PackageLog &log, PackageInfo &info)
{
    // Has three outcomes. A file that is not a package or cannot be read logs the list error and a
    // reason, and embedded data returns true. A VERS file object returns false without any log,
    // and ListPackageFiles reports that case itself.
    try {
        if (!DetectPackage(fileName, info)) {
            log.add(listError);
            log.add(QStringLiteral("Source file is not a package: ") + fileName);
            return false;
        }
    } catch (const PackageError &e) {
        log.add(listError);
        log.add(QStringLiteral("Failed to determine package file type: ") + fileName);
        log.add(e.text());
        return false;
    }
    if (info.hasEmbeddedData)
        return true;
    if (!info.isVersFileObject) {
        log.add(listError);
        log.add(fileName + QStringLiteral(" is a Package File but has no embedded files."));
    }
    return false;
}

using DecodedSink = std::function<bool(const QByteArray &bytes, QString &error)>;

// Streams the Base64 text of encodedFile through the decoder into `sink`. More than
// `budget` decoded bytes (when not -1) fail with the package's limit.
bool decodeBase64(const QString &encodedFile, qint64 budget, const DecodedSink &sink, qint64 &written, int &errorCode,
                  QString &message)
{
    QFile encoded(encodedFile);
    if (!encoded.open(QIODevice::ReadOnly)) {
        errorCode = -100;
        message = QStringLiteral("Cannot open %1: %2").arg(encodedFile, encoded.errorString());
        return false;
    }
    Base64Decoder decoder;
    QByteArray chunk(TagScanner::defaultChunk, Qt::Uninitialized);
    QByteArray out;
    // pass adds the decoded bytes to written and checks the budget before the sink sees them, so a
    // chunk that crosses the budget is never written. Example: with a budget of 1000 and 900
    // written, a 200-byte chunk makes 1100 and fails with UnpackTooLarge. A sink failure keeps the
    // sink's text with code -100.
    auto pass = [&] {
        written += out.size();
        if (budget >= 0 && written > budget) {
            errorCode = UnpackTooLarge;
            message = QStringLiteral("The package's documents would take more than the limit of %1 bytes for one "
                                     "extraction.")
                          .arg(budget);
            return false;
        }
        const bool ok = sink(out, message);
        if (!ok)
            errorCode = -100;
        // out is emptied after each hand-off, so each decoded byte reaches the sink once.
        out.clear();
        return ok;
    };
    for (;;) {
        const qint64 got = encoded.read(chunk.data(), chunk.size());
        if (got < 0) {
            errorCode = -100;
            message = QStringLiteral("Cannot read %1: %2").arg(encodedFile, encoded.errorString());
            return false;
        }
        // When read returns 0, finish flushes the decoder's remaining bytes, which still pass the
        // budget and the sink before true is returned.
        const bool fed = got == 0 ? decoder.finish(out) : decoder.feed(QByteArrayView(chunk.constData(), got), out);
        if (!fed) {
            // Decoding errors carry the decoder's own code and text.
            errorCode = decoder.error();
            message = decoder.errorText();
            return false;
        }
        if (!pass())
            return false;
        if (got == 0)
            return true;
    }
}

void logDecodeFailure(PackageLog &log, const QString &encodedFile, const QString &destinationFile, int errorCode,
                      const QString &message)
{
    // The blank line sets a decode failure apart from the log lines before it.
    log.blank();
    log.add(decodeError);
    log.add(QStringLiteral("Failed to Decode file: ") + encodedFile + QStringLiteral(" to ") + destinationFile);
    log.add(QStringLiteral("Error Code: ") + QString::number(errorCode));
    log.add(message);
}

// Each file whose placed path differs from the wanted one gets a rename line in the log. Every
// placed file, renamed or not, joins the tally.
void notePlaced(PackageLog &log, DecodeTally &tally, const QList<StagedFiles::Placed> &files)
{
    for (const StagedFiles::Placed &file : files) {
        if (file.path != file.wanted)
            log.add(StagedFiles::renamedLine(file));
    }
    tally.files += files;
}

// A plain document: decoded into a staged file that takes its name, or the next free one, when whole.
bool decodePlain(const QString &encodedFile, const QString &destinationFile, const QString &folder, PackageLog &log,
                 DecodeTally &tally, int &errorCode, QString &message)
{
    auto fail = [&] {
        logDecodeFailure(log, encodedFile, destinationFile, errorCode, message);
        return false;
    };
    // The code starts at -100 so that a failure to create the staged file logs it. decodeBase64
    // sets its own codes, and the code goes back to -100 for the finish and place steps.
    errorCode = -100;
    StagedFiles stage(folder);
    const int file = stage.create(destinationFile, message);
    if (file < 0)
        return fail();
    qint64 written = 0;
    const DecodedSink sink = [&](const QByteArray &bytes, QString &error) {
        return stage.write(file, bytes.constData(), bytes.size(), error);
    };
    // The tally's budget bounds the decoded bytes of this plain document.
    if (!decodeBase64(encodedFile, tally.budget, sink, written, errorCode, message))
        return fail();
    errorCode = -100;
    if (!stage.finish(file, message) || !stage.place(message))
        return fail();
    errorCode = 0;
    // Written bytes join the tally only after the file was placed.
    tally.written += written;
    notePlaced(log, tally, stage.placed());
    log.add(QStringLiteral("Completed removal of file encoding."));
    return true;
}

void logUnzipFailure(PackageLog &log, const QString &archive, const QString &destinationFile, int errorCode,
                     const QString &message)
{
    log.add(decodeError);
    log.add(QStringLiteral("Failed to uncompress file: ") + archive + QStringLiteral(" to ") + destinationFile);
    log.add(QStringLiteral("Error Code: ") + QString::number(errorCode));
    log.add(message);
}

// The unzip step of a zipped document, bound by what is left of the package's limit.
bool unpackDecoded(const QString &archive, const QString &destinationFile, PackageLog &log, const QString &password,
                   DecodeTally &tally, int &errorCode, QString &message)
{
    log.add(QStringLiteral("Decompressing file."));
    UnpackLimits limits;
    // Any negative tally budget becomes -1, which the unpack treats as no budget.
    limits.budget = tally.budget >= 0 ? tally.budget : -1;
    UnpackReport report;
    bool result = false;
    try {
        // A standard exception thrown during the unpack becomes code -200, with the exception's
        // text in the message.
        result = UnpackArchive(archive, destinationFile, password, message, errorCode, limits, &report);
    } catch (const std::exception &e) {
        errorCode = -200;
        message = QString::fromUtf8(e.what()) + QStringLiteral("\nstd::exception");
    }
    // The tally is updated even when the unpack returned false. Placed files are noted and
    // bytesWritten is added, which is 0 after a hard failure.
    tally.written += report.bytesWritten;
    notePlaced(log, tally, report.files);
    if (result)
        log.add(QStringLiteral("Completed file decompression."));
    // Refused or skipped members also give a nonzero code, so they are logged as an unzip failure
    // although other members were placed.
    if (errorCode != 0)
        logUnzipFailure(log, archive, destinationFile, errorCode, message);
    return result;
}

// A zipped document: decoded to an archive under a name nobody can foresee, then unpacked.
bool decodeArchive(const QString &encodedFile, const QString &destinationFile, const QString &folder, PackageLog &log,
                   const QString &password, DecodeTally &tally, int &errorCode, QString &message)
{
    auto fail = [&] {
        logDecodeFailure(log, encodedFile, destinationFile, errorCode, message);
        return false;
    };
    errorCode = -100;
    // The archive gets a dotted name with random characters in place of XXXXXX, inside the
    // destination folder. QTemporaryFile removes it when archive goes out of scope, which is after
    // the unpack.
    QTemporaryFile archive(QDir(folder).filePath(QStringLiteral(".package-XXXXXX.zip")));
    if (!archive.open()) {
        message = QStringLiteral("Cannot create %1: %2").arg(destinationFile, archive.errorString());
        return fail();
    }
    qint64 archiveBytes = 0;
    const DecodedSink sink = [&](const QByteArray &bytes, QString &error) {
        if (archive.write(bytes) == bytes.size())
            return true;
        error = QStringLiteral("Cannot write %1: %2").arg(archive.fileName(), archive.errorString());
        return false;
    };
    // The archive's own bytes are not held to the budget (-1). The limit binds the unpacked
    // members instead.
    if (!decodeBase64(encodedFile, -1, sink, archiveBytes, errorCode, message))
        return fail();
    // The flush makes sure the unpack, which opens the archive by its name, sees every decoded
    // byte.
    if (!archive.flush()) {
        errorCode = -100;
        message = QStringLiteral("Cannot write %1: %2").arg(archive.fileName(), archive.errorString());
        return fail();
    }
    // Code and message are reset, so the unpack's outcome alone decides what is reported from here
    // on.
    errorCode = 0;
    message.clear();
    log.add(QStringLiteral("Completed removal of file encoding."));
    return unpackDecoded(archive.fileName(), destinationFile, log, password, tally, errorCode, message);
}

} // namespace

void ExtractBetween(const QByteArray &text, const QByteArray &startTag, const QByteArray &endTag, QByteArray &result,
                    int &endPosition)
{
    // When any tag is missed, result is empty and endPosition is -1.
    result.clear();
    endPosition = -1;
    // An empty start tag starts at the beginning of text. An empty end tag takes the rest of the
    // text and sets endPosition to its size plus one.
    qsizetype from = 0;
    if (!startTag.isEmpty()) {
        const qsizetype at = text.indexOf(startTag);
        if (at < 0)
            return;
        from = at + startTag.size();
    }
    if (endTag.isEmpty()) {
        result = text.mid(from);
        endPosition = int(text.size() + 1);
        return;
    }
    const qsizetype to = text.indexOf(endTag, from);
    if (to < 0)
        return;
    // Example: for text a<x>bc</x> with tags <x> and </x>, the start tag is at 1 and from is 4.
    // The end tag is found at 6, so result is bc and endPosition is 7, one past the end tag's
    // index.
    result = text.mid(from, to - from);
    endPosition = int(to + 1);
}

QString MakeUniqueFileName(const QString &path, int first)
{
    // A link that leads nowhere still takes its name.
    auto taken = [](const QString &name) {
        const QFileInfo info(name);
        return info.exists() || info.isSymLink();
    };
    // With first at 0 or less, a free path comes back unchanged. A positive first always numbers
    // the name, even when the path is free.
    if (first <= 0 && !taken(path))
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // The number goes before the last suffix only: report.txt becomes report1.txt, archive.tar.gz
    // becomes archive.tar1.gz and README becomes README1. Numbering starts at first, or at 1, and
    // counts up until a name is free.
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    for (int n = qMax(first, 1);; ++n) {
        const QString candidate = base + QString::number(n) + extension;
        if (!taken(candidate))
            return candidate;
    }
}

QString MakeUniqueFileName(const QString &path)
{
    return MakeUniqueFileName(path, 0);
}

bool DetectPackage(const QString &fileName, PackageInfo &info)
{
    // info is reset first, so no field from an earlier call survives.
    info = PackageInfo();
    QFile file(fileName);
    // An unopenable file throws instead of returning false, so callers must catch PackageError.
    if (!file.open(QIODevice::ReadOnly))
        throw PackageError(QStringLiteral("Cannot open file %1. %2").arg(fileName, file.errorString()));
    TagScanner scanner(file);
    const PackageRoot root = findPackageRoot(scanner);
    throwIfReadFailed(scanner, file);
    // No root element at all returns false with rootName left as reset. An unnamed root returns
    // false with rootName set to <>.
    if (root.empty)
        return false;
    if (root.name.isEmpty()) {
        info.rootName = QStringLiteral("<>");
        return false;
    }
    info.rootName = QString::fromLatin1(root.name);
    bool result = false;
    // Only the two known root names are examined further. Any other root returns false with its
    // name kept in rootName.
    if (root.name == "Crateloom")
        result = detectOwnDocuments(scanner, root.name, info);
    else if (root.name == "vers:VERSEncapsulatedObject")
        result = detectVersDocuments(scanner, info);
    // Read errors are checked again, because the detection helpers read further into the file.
    throwIfReadFailed(scanner, file);
    return result;
}

bool ListPackageFiles(const QString &fileName, PackageLog &log, QStringList &entries)
{
    entries.clear();
    PackageInfo info;
    // A VERS file object cannot be listed yet counts as success with an empty list. Every other
    // file that cannot be listed returns false.
    if (!reportListable(fileName, log, info)) {
        if (!info.isVersFileObject)
            return false;
        log.add(fileName + QStringLiteral(" is a VERS File Package and has no embedded files."));
        return true;
    }
    // DetectPackage's handle is gone once it returns, so the file is opened again for the scan.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        log.add(listError);
        log.add(QStringLiteral("Failed to open file for read: ") + fileName);
        log.add(file.errorString());
        return false;
    }
    QList<ListedDocument> documents;
    // Each document becomes identifier|offset|protection|, the form whose text before the first |
    // the dialog shows as its caption.
    auto fill = [&] {
        for (const ListedDocument &d : documents)
            entries << d.identifier + QLatin1Char('|') + QString::number(d.offset) + QLatin1Char('|') + d.protection +
                           QLatin1Char('|');
    };
    try {
        scanPackageDocuments(file, info.isVers ? PackageTags::vers : PackageTags::own, &log, documents);
    } catch (const PackageError &e) {
        // When PackageAbort is thrown, entries already holds the documents found before the scan
        // error.
        fill();
        log.add(listError);
        log.add(e.text());
        throw PackageAbort();
    }
    fill();
    log.add(QString::number(entries.size()) + QStringLiteral(" Packaged files found."));
    return true;
}

bool DecodePackagedFile(const QString &encodedFile, const QString &destinationFile, PackageLog &log, bool compressed,
                        const QString &password, int &errorCode, QString &message, DecodeTally *tally)
{
    errorCode = 0;
    message.clear();
    DecodeTally own;
    log.add(QStringLiteral("Decoding file: ") + destinationFile);
    log.add(QStringLiteral("Removing file encoding."));
    // Every file lands in the destination's folder. For an archive, destinationFile only selects
    // that folder.
    const QString folder = QFileInfo(destinationFile).absolutePath();
    // The rule of every save of the suite: a read-only folder stays so, also for root.
    if (isWriteProtected(folder)) {
        errorCode = -100;
        message = QStringLiteral("Cannot create %1: it is read-only").arg(destinationFile);
        logDecodeFailure(log, encodedFile, destinationFile, errorCode, message);
        return false;
    }
    // Without a caller's tally a local one is used, so nothing is shared with other calls.
    if (compressed)
        return decodeArchive(encodedFile, destinationFile, folder, log, password, tally ? *tally : own, errorCode,
                             message);
    return decodePlain(encodedFile, destinationFile, folder, log, tally ? *tally : own, errorCode, message);
}
