#include "explorer/packages/xmlpack.h"

#include "explorer/packages/base64decoder.h"
#include "explorer/packages/packagelog.h"
#include "explorer/packages/packagetarget.h"
#include "explorer/packages/tagscanner.h"
#include "explorer/packages/unpackarchive.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace {

const QString listError = QStringLiteral("*** Error: Cannot obtain file names from package.");
const QString extractError = QStringLiteral("**** Error Extracting File from Package ****");
const QString decodeError = QStringLiteral("**** Error Decoding File ****");
const QByteArray referenceMarker = "<!--BCFILEINCLUDE|FILEID";
constexpr qint64 headLimit = 1024 * 1024;
constexpr qint64 rootTagLimit = 64 * 1024;

struct TagSet {
    QByteArray encoding, encodingEnd, metadata, metadataEnd, identifier, identifierEnd, text, textEnd, data, dataEnd;
};

const TagSet ownTags{"<DocumentEncoding>", "</DocumentEncoding>", "<EncodingMetadata>", "</EncodingMetadata>",
                     "<FileIdentifier>", "</FileIdentifier>", {}, {}, "<DocumentData>", "</DocumentData>"};
const TagSet versTags{"<vers:Encoding>", "</vers:Encoding>", "<vers:EncodingMetadata>", "</vers:EncodingMetadata>",
                      "<vers:FileIdentifier>", "</vers:FileIdentifier>", "<vers:Text>", "</vers:Text>",
                      "<vers:DocumentData>", "</vers:DocumentData>"};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QByteArray trimBytes(const QByteArray &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && static_cast<unsigned char>(text.at(from)) <= 32)
        ++from;
    while (to > from && static_cast<unsigned char>(text.at(to - 1)) <= 32)
        --to;
    return text.mid(from, to - from);
}

struct Root {
    bool empty = false;   // the file holds nothing
    QByteArray name;      // empty: no root element before a closing tag or the end
};

// Skips "<!" and "<?" constructs up to their first ">" and takes the first other tag.
Root findRoot(TagScanner &scanner)
{
    Root root;
    if (scanner.peek(1).isEmpty()) {
        root.empty = true;
        return root;
    }
    for (;;) {
        if (!scanner.find({"<"}))
            return root;
        const QByteArray next = scanner.peek(1);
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
        tag = trimBytes(tag);
        qsizetype end = 0;
        while (end < tag.size() && !isBlank(tag.at(end)))
            ++end;
        root.name = tag.left(end);
        return root;
    }
}

// The first document's data counts as embedded when something other than a tag follows.
bool judgeData(TagScanner &scanner)
{
    const int c = scanner.peekNonBlank();
    return c >= 0 && c != '<';
}

void throwIfReadFailed(const TagScanner &scanner, const QFile &file)
{
    if (scanner.readFailed())
        throw PackageError(QStringLiteral("Read error: ") + file.errorString());
}

QString identifierText(const QByteArray &head, const TagSet &tags)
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
    return decodeText(trimBytes(identifier));
}

QString protectedField(const QByteArray &head)
{
    QByteArray mark;
    int end = 0;
    ExtractBetween(head, "<?zkcompression", "?>", mark, end);
    mark = trimBytes(mark);
    if (mark == "protected=\"Yes\"" || mark == "protected=\"No\"")
        return QString::fromLatin1(mark);
    return QString();
}

} // namespace

void ExtractBetween(const QByteArray &text, const QByteArray &startTag, const QByteArray &endTag, QByteArray &result,
                    int &endPosition)
{
    result.clear();
    endPosition = -1;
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
    result = text.mid(from, to - from);
    endPosition = int(to + 1);
}

QString MakeUniqueFileName(const QString &path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n) + extension;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool DetectPackage(const QString &fileName, PackageInfo &info)
{
    info = PackageInfo();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw PackageError(QStringLiteral("Cannot open file %1. %2").arg(fileName, file.errorString()));
    TagScanner scanner(file);
    const Root root = findRoot(scanner);
    throwIfReadFailed(scanner, file);
    if (root.empty)
        return false;
    if (root.name.isEmpty()) {
        info.rootName = QStringLiteral("<>");
        return false;
    }
    info.rootName = QString::fromLatin1(root.name);
    if (root.name == "Crateloom") {
        if (!scanner.find({ownTags.encoding}))
            return false;
        const QByteArray rootEnd = "</" + root.name + ">";
        const TagScanner::Hit hit = scanner.find({ownTags.data, ownTags.encodingEnd, rootEnd});
        info.hasEmbeddedData = hit.tag == 0 && judgeData(scanner);
        throwIfReadFailed(scanner, file);
        return true;
    }
    if (root.name != "vers:VERSEncapsulatedObject")
        return false;
    info.isVers = true;
    const QByteArray fileObject = "<vers:File>";
    const QByteArray insideRecord = "Invalid VERS Record, <vers:File> element found inside <vers:Record> element.";
    TagScanner::Hit hit = scanner.find({"<vers:Record>", fileObject});
    throwIfReadFailed(scanner, file);
    if (!hit)
        return false;
    if (hit.tag == 1) {
        info.isVersFileObject = true;
        return true;
    }
    hit = scanner.find({fileObject, versTags.encoding, "</vers:Record>"});
    if (hit.tag == 0)
        throw PackageError(QString::fromLatin1(insideRecord));
    if (hit.tag == 1) {
        hit = scanner.find({versTags.data, versTags.encodingEnd, fileObject});
        if (hit.tag == 2)
            throw PackageError(QString::fromLatin1(insideRecord));
        info.hasEmbeddedData = hit.tag == 0 && judgeData(scanner);
    }
    throwIfReadFailed(scanner, file);
    return true;
}

bool ListPackageFiles(const QString &fileName, PackageLog &log, QStringList &entries)
{
    entries.clear();
    PackageInfo info;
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
    if (!info.hasEmbeddedData) {
        if (info.isVersFileObject) {
            log.add(fileName + QStringLiteral(" is a VERS File Package and has no embedded files."));
            return true;
        }
        log.add(listError);
        log.add(fileName + QStringLiteral(" is a Package File but has no embedded files."));
        return false;
    }
    const TagSet &tags = info.isVers ? versTags : ownTags;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        log.add(listError);
        log.add(QStringLiteral("Failed to open file for read: ") + fileName);
        log.add(file.errorString());
        return false;
    }
    try {
        TagScanner scanner(file);
        if (scanner.peek(1).isEmpty())
            throw PackageError(QStringLiteral("Package file is empty."));
        for (;;) {
            if (!scanner.find({tags.encoding}))
                break;
            QByteArray head;
            const TagScanner::Hit data = scanner.find({tags.data, tags.encodingEnd}, &head, headLimit);
            if (data.overflow)
                throw PackageError(QStringLiteral("Invalid File Identifier"));
            if (!data)
                break; // an encoding cut short by the end of the file holds no document
            const QString identifier = identifierText(head, tags);
            if (identifier.isEmpty())
                throw PackageError(QStringLiteral("Invalid File Identifier"));
            if (data.tag == 1) {
                log.add(QStringLiteral("No document data, skipped: ") + identifier);
                continue;
            }
            if (scanner.peekNonBlank() == '<' && scanner.peek(referenceMarker.size()) == referenceMarker) {
                log.add(QStringLiteral("Not embedded (refers to a file outside the package), skipped: ") + identifier);
                continue;
            }
            if (!scanner.find({tags.dataEnd})) {
                throwIfReadFailed(scanner, file);
                log.add(QStringLiteral("The package ends inside the document data, skipped: ") + identifier);
                break;
            }
            entries << identifier + QLatin1Char('|') + QString::number(data.offset) + QLatin1Char('|') +
                           protectedField(head) + QLatin1Char('|');
        }
        throwIfReadFailed(scanner, file);
    } catch (const PackageError &e) {
        log.add(listError);
        log.add(e.text());
        throw PackageAbort();
    }
    log.add(QString::number(entries.size()) + QStringLiteral(" Packaged files found."));
    return true;
}

bool DecodePackagedFile(const QString &encodedFile, const QString &destinationFile, PackageLog &log, bool compressed,
                        const QString &password, int &errorCode, QString &message)
{
    errorCode = 0;
    message.clear();
    log.add(QStringLiteral("Decoding file: ") + destinationFile);
    log.add(QStringLiteral("Removing file encoding."));

    const QString folder = QFileInfo(destinationFile).absolutePath();
    // The decoded bytes never go straight under the final name: a plain document through a
    // file that replaces it only when whole, an archive to an unpredictable name beside it.
    QSaveFile document(destinationFile);
    QTemporaryFile archive(QDir(folder).filePath(QStringLiteral(".package-XXXXXX.zip")));
    QFileDevice &target = compressed ? static_cast<QFileDevice &>(archive) : static_cast<QFileDevice &>(document);
    bool decoded = false;
    {
        QFile encoded(encodedFile);
        Base64Decoder decoder;
        QByteArray chunk(TagScanner::defaultChunk, Qt::Uninitialized);
        QByteArray out;
        auto writeOut = [&] {
            if (target.write(out) != out.size()) {
                errorCode = -100;
                message = QStringLiteral("Cannot write %1: %2").arg(destinationFile, target.errorString());
                return false;
            }
            out.clear();
            return true;
        };
        if (!encoded.open(QIODevice::ReadOnly)) {
            errorCode = -100;
            message = QStringLiteral("Cannot open %1: %2").arg(encodedFile, encoded.errorString());
        } else if (isWriteProtected(destinationFile) || isWriteProtected(folder)) {
            // The rule of every save of the suite: a read-only file stays, also for root.
            errorCode = -100;
            message = QStringLiteral("Cannot create %1: it is read-only").arg(destinationFile);
        } else if (!target.open(QIODevice::WriteOnly)) {
            errorCode = -100;
            message = QStringLiteral("Cannot create %1: %2").arg(destinationFile, target.errorString());
        } else {
            PackageTarget::dropExecutable(target);
            decoded = true;
            for (;;) {
                const qint64 got = encoded.read(chunk.data(), chunk.size());
                if (got < 0) {
                    errorCode = -100;
                    message = QStringLiteral("Cannot read %1: %2").arg(encodedFile, encoded.errorString());
                    decoded = false;
                    break;
                }
                if (got == 0)
                    break;
                if (!decoder.feed(QByteArrayView(chunk.constData(), got), out)) {
                    decoded = false;
                    break;
                }
                if (!writeOut()) {
                    decoded = false;
                    break;
                }
            }
            if (decoded && (!decoder.finish(out) || !writeOut()))
                decoded = false;
            if (decoder.error() != Base64Decoder::NoError) {
                errorCode = decoder.error();
                message = decoder.errorText();
            }
            if (decoded && !compressed && !document.commit()) {
                decoded = false;
                errorCode = -100;
                message = QStringLiteral("Cannot write %1: %2").arg(destinationFile, document.errorString());
            }
            if (decoded && compressed && !archive.flush()) {
                decoded = false;
                errorCode = -100;
                message = QStringLiteral("Cannot write %1: %2").arg(archive.fileName(), archive.errorString());
            }
        }
    }
    if (!decoded) {
        if (!compressed)
            document.cancelWriting();
        log.blank();
        log.add(decodeError);
        log.add(QStringLiteral("Failed to Decode file: ") + encodedFile + QStringLiteral(" to ") + destinationFile);
        log.add(QStringLiteral("Error Code: ") + QString::number(errorCode));
        log.add(message);
        return false;
    }
    log.add(QStringLiteral("Completed removal of file encoding."));
    if (!compressed)
        return true;

    log.add(QStringLiteral("Decompressing file."));
    bool result = false;
    try {
        result = UnpackArchive(archive.fileName(), destinationFile, password, message, errorCode);
    } catch (const std::exception &e) {
        errorCode = -200;
        message = QString::fromUtf8(e.what()) + QStringLiteral("\nstd::exception");
    }
    if (result)
        log.add(QStringLiteral("Completed file decompression."));
    if (errorCode != 0) {
        log.add(decodeError);
        log.add(QStringLiteral("Failed to uncompress file: ") + archive.fileName() + QStringLiteral(" to ") +
                destinationFile);
        log.add(QStringLiteral("Error Code: ") + QString::number(errorCode));
        log.add(message);
    }
    return result;
}

bool ExtractPackageFiles(const QString &packageFile, const QString &destinationFolder, const QStringList &entries,
                         PackageLog &log, ExtractionCounters &counters, bool useFolderNames)
{
    if (!QFileInfo::exists(packageFile)) {
        log.add(extractError);
        log.add(QStringLiteral("Package ") + packageFile + QStringLiteral(" does not exist."));
        log.blank();
        return false;
    }
    QFile package(packageFile);
    if (!package.open(QIODevice::ReadOnly)) {
        log.add(extractError);
        log.add(QStringLiteral("Failed to open file for read: ") + packageFile);
        log.blank();
        log.add(package.errorString());
        throw PackageAbort();
    }
    const int total = int(entries.size());
    int processed = 0, failed = 0, extracted = 0;
    bool lastExtracted = false;
    bool result = true;
    QStringList failures;
    auto failEntry = [&](const QString &identifier, const QString &why) {
        ++failed;
        failures << identifier + QStringLiteral(": ") + why;
        lastExtracted = false;
    };
    log.add(QStringLiteral("Validating package."));
    try {
        TagScanner validation(package);
        const Root root = findRoot(validation);
        const TagSet *tags = nullptr;
        if (root.empty) {
            log.add(extractError);
            log.add(QStringLiteral("Empty file: ") + packageFile);
            result = false;
        } else if (root.name == "vers:VERSEncapsulatedObject") {
            tags = &versTags;
        } else if (root.name.toLower() == "crateloom") {
            tags = &ownTags;
        } else {
            log.add(extractError);
            log.add(QStringLiteral("Package File is not a Crateloomer 2.0 package."));
            result = false;
        }
        if (tags) {
            log.add(QStringLiteral("Starting file extraction"));
            const qint64 size = package.size();
            for (int number = 1; number <= total; ++number) {
                log.processEvents();
                processed = number;
                lastExtracted = false;
                log.blank();
                if (total > 1)
                    log.add(QStringLiteral("File %1 of %2").arg(number).arg(total));
                QString text = entries.at(number - 1);
                const QStringList parts = text.split(QLatin1Char('|'));
                const QString identifier = parts.value(0);
                bool numeric = false;
                const qint64 offset = trimAnsi(parts.value(1)).toLongLong(&numeric);
                if (parts.size() < 2 || !numeric || offset < 0) {
                    log.add(extractError);
                    log.add(QStringLiteral("Invalid Offset for file: ") + identifier);
                    log.add(QStringLiteral("File will be skipped."));
                    failEntry(identifier, QStringLiteral("invalid offset"));
                    continue;
                }
                const QString protection = trimAnsi(parts.value(2));
                const bool compressed = !protection.isEmpty();
                QString password = trimAnsi(parts.mid(3).join(QLatin1Char('|')));
                if (protection == QLatin1String("protected=\"No\""))
                    password.clear();
                log.add(QStringLiteral("Processing file ") + identifier);

                const PackageTarget target = PackageTarget::resolve(destinationFolder, identifier, useFolderNames);
                if (!target.ok()) {
                    log.add(extractError);
                    log.add(QStringLiteral("Unsafe file name refused: ") + identifier + QStringLiteral(" (") +
                            target.reason + QStringLiteral(")"));
                    log.add(QStringLiteral("File will be skipped."));
                    failEntry(identifier, QStringLiteral("unsafe file name, ") + target.reason);
                    continue;
                }
                const QString folder = QFileInfo(target.path).absolutePath();
                if (useFolderNames && !QFileInfo(folder).isDir()) {
                    log.add(QStringLiteral("Creating directory : ") + folder);
                    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
                        log.add(QStringLiteral("***Extraction File failure."));
                        log.add(QStringLiteral("Cannot extract file: ") + identifier);
                        log.add(QStringLiteral("The directory: ") + folder +
                                QStringLiteral(" does not exist and could not be created."));
                        log.add(QStringLiteral("Please make sure that the path is valid and that you have "
                                               "permissions to create directories in the specified location."));
                        failEntry(identifier, QStringLiteral("the directory could not be created"));
                        continue;
                    }
                }
                if (QFileInfo(folder).isDir() && !PackageTarget::staysInside(target.path, destinationFolder)) {
                    log.add(extractError);
                    log.add(QStringLiteral("Unsafe file name refused: ") + identifier +
                            QStringLiteral(" (a link leads outside the extraction folder)"));
                    log.add(QStringLiteral("File will be skipped."));
                    failEntry(identifier, QStringLiteral("unsafe file name, a link leads outside the extraction folder"));
                    continue;
                }
                if (offset >= size) {
                    log.add(extractError);
                    log.add(QStringLiteral("Invalid Offset. Offset larger than file size."));
                    log.add(QStringLiteral("File : ") + identifier);
                    log.add(QStringLiteral("cannot be located and will be skipped."));
                    failEntry(identifier, QStringLiteral("offset larger than the package"));
                    continue;
                }
                if (!package.seek(offset))
                    throw PackageError(QStringLiteral("Read error: ") + package.errorString());
                TagScanner scanner(package);
                if (scanner.peek(tags->data.size()) != tags->data) {
                    log.add(extractError);
                    log.add(QStringLiteral("Invalid Offset for file: ") + identifier);
                    log.add(QStringLiteral("File cannot be located."));
                    log.add(QStringLiteral("File will be skipped."));
                    failEntry(identifier, QStringLiteral("file cannot be located at its offset"));
                    continue;
                }
                scanner.find({tags->data});
                if (scanner.peekNonBlank() == '<' && scanner.peek(referenceMarker.size()) == referenceMarker) {
                    log.add(extractError);
                    log.add(QStringLiteral("File : ") + identifier);
                    log.add(QStringLiteral("is not embedded (it refers to a file outside the package) and will be skipped."));
                    failEntry(identifier, QStringLiteral("not embedded in the package"));
                    continue;
                }
                QTemporaryFile copy(QDir(folder).filePath(QStringLiteral(".package-XXXXXX.~tmp")));
                if (!copy.open()) {
                    log.add(extractError);
                    log.add(QStringLiteral("Failed to create file for write: ") + copy.fileTemplate());
                    log.add(copy.errorString());
                    log.add(QStringLiteral("File will be skipped."));
                    failEntry(identifier, QStringLiteral("no temporary file: ") + copy.errorString());
                    continue;
                }
                const TagScanner::Hit end = scanner.find({tags->dataEnd}, nullptr, 0, &copy);
                if (!end) {
                    if (scanner.readFailed())
                        throw PackageError(QStringLiteral("Read error: ") + package.errorString());
                    log.add(extractError);
                    log.add(QStringLiteral("File : ") + identifier);
                    if (end.writeFailed) {
                        log.add(QStringLiteral("could not be copied (") + copy.errorString() +
                                QStringLiteral(") and will be skipped."));
                        failEntry(identifier, QStringLiteral("temporary copy failed: ") + copy.errorString());
                    } else {
                        log.add(QStringLiteral("ends without its closing data tag and will be skipped."));
                        failEntry(identifier, QStringLiteral("the package ends inside its data"));
                    }
                    continue;
                }
                if (!copy.flush()) {
                    log.add(extractError);
                    log.add(QStringLiteral("File : ") + identifier);
                    log.add(QStringLiteral("could not be copied (") + copy.errorString() + QStringLiteral(") and will be skipped."));
                    failEntry(identifier, QStringLiteral("temporary copy failed: ") + copy.errorString());
                    continue;
                }
                int errorCode = 0;
                QString message;
                if (DecodePackagedFile(copy.fileName(), target.path, log, compressed, password, errorCode, message)) {
                    ++extracted;
                    lastExtracted = true;
                } else {
                    log.add(extractError);
                    log.add(QStringLiteral("File : ") + identifier);
                    log.add(QStringLiteral("could not be decoded and will be skipped."));
                    failEntry(identifier, QStringLiteral("not decoded (Error Code: %1) %2")
                                              .arg(errorCode)
                                              .arg(splitLines(message).join(QLatin1Char(' '))));
                }
            }
            if (failed == 0) {
                log.add(QStringLiteral("File extract successful."));
            } else {
                log.add(QStringLiteral("File extract failed for %1 of %2 file(s):").arg(failed).arg(total));
                for (const QString &line : failures)
                    log.add(QStringLiteral("  ") + line);
            }
        }
    } catch (const std::exception &e) {
        log.add(extractError);
        log.add(QString::fromUtf8(e.what()));
        result = false;
    }
    log.blank();
    if (total > 1) {
        log.add(QStringLiteral("Package: ") + packageFile + QStringLiteral(" done."));
        log.add(QStringLiteral("Number of files to extract: ") + QString::number(total));
        log.add(QStringLiteral("Number of files extracted: ") + QString::number(extracted));
        log.add(QStringLiteral("Number of files that failed: ") + QString::number(failed));
        log.add(QStringLiteral("Number of files processed: ") + QString::number(processed));
    }
    counters.processed += processed;
    counters.failed += failed;
    counters.extracted += extracted;
    counters.failures += failures;
    return result && lastExtracted;
}
