/*
 * Extracts requested documents from one package file into a destination folder, logging each step.
 * run opens the package and picks the tag set from its root tag. It then records which documents
 * the package itself lists and handles each requested entry in turn. Each entry is parsed, its
 * target path checked, folders created, the data tag found at its offset, the Base64 text copied
 * to a temporary file beside the target, and the text decoded under a size budget shared by the
 * package. A refused entry is logged and counted and the loop goes on; the counts are then added
 * to the caller's totals.
 */
#include "explorer/packages/packageextraction.h"

#include "explorer/packages/packagelog.h"
#include "explorer/packages/packagescan.h"
#include "explorer/packages/packagetarget.h"
#include "explorer/packages/tagscanner.h"
#include "explorer/packages/unpackarchive.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

const QString extractError = QStringLiteral("**** Error Extracting File from Package ****");

// The offset is part of the key, so an identifier matches only at the offset the listing gave it.
QString listedKey(const QString &identifier, qint64 offset)
{
    return identifier + QLatin1Char('|') + QString::number(offset);
}

} // namespace

PackageExtraction::PackageExtraction(const QString &packageFile, const QString &destinationFolder, PackageLog &log,
                                     bool useFolderNames)
    : m_packageFile(packageFile), m_folder(destinationFolder), m_log(log), m_useFolderNames(useFolderNames),
      m_package(packageFile)
{
}

// For example, `a.txt|1234|protected="Yes"|pa|ss` gives offset 1234, compressed true and password
// "pa|ss". An empty protection field means not compressed. A missing, non-numeric or negative
// offset leaves entry.offset at its default, which extractEntry checks. The identifier is not
// trimmed.
PackageExtraction::Entry PackageExtraction::parse(const QString &text)
{
    // Split at the first three bars: the password after them may hold bars of its own.
    const QStringList parts = text.split(QLatin1Char('|'));
    Entry entry;
    entry.identifier = parts.value(0);
    bool numeric = false;
    const qint64 offset = trimAnsi(parts.value(1)).toLongLong(&numeric);
    if (parts.size() >= 2 && numeric && offset >= 0)
        entry.offset = offset;
    const QString protection = trimAnsi(parts.value(2));
    entry.compressed = !protection.isEmpty();
    if (protection != QLatin1String("protected=\"No\""))
        entry.password = trimAnsi(parts.mid(3).join(QLatin1Char('|')));
    return entry;
}

// A missing package only returns false, without counts or summary. An existing package that cannot
// be opened throws PackageAbort, which is raised outside run's try block. The expansion limit is
// derived once from the package size.
bool PackageExtraction::open()
{
    if (!QFileInfo::exists(m_packageFile)) {
        m_log.add(extractError);
        m_log.add(QStringLiteral("Package ") + m_packageFile + QStringLiteral(" does not exist."));
        m_log.blank();
        return false;
    }
    if (!m_package.open(QIODevice::ReadOnly)) {
        m_log.add(extractError);
        m_log.add(QStringLiteral("Failed to open file for read: ") + m_packageFile);
        m_log.blank();
        m_log.add(m_package.errorString());
        throw PackageAbort();
    }
    m_size = m_package.size();
    m_limit = expansionLimit(m_size);
    return true;
}

// The root decides the data tags; nullptr when the package is not one to extract from.
const PackageTags *PackageExtraction::validate()
{
    m_log.add(QStringLiteral("Validating package."));
    TagScanner scanner(m_package);
    const PackageRoot root = findPackageRoot(scanner);
    if (root.empty) {
        m_log.add(extractError);
        m_log.add(QStringLiteral("Empty file: ") + m_packageFile);
        return nullptr;
    }
    // The exact root name selects one tag set, and the own root name, compared case-insensitively,
    // selects the other. Any other non-empty name is logged as the wrong kind of package, while an
    // empty name returns nullptr without a message.
    if (root.name == "vers:VERSEncapsulatedObject")
        return &PackageTags::vers;
    if (root.name.toLower() == "crateloom")
        return &PackageTags::own;
    if (!root.name.isEmpty()) {
        m_log.add(extractError);
        m_log.add(QStringLiteral("Package File is not a Crateloomer 2.0 package."));
    }
    return nullptr;
}

// Entries come from outside: only the offsets the listing gives its documents are read.
void PackageExtraction::listDocuments(const PackageTags &tags)
{
    QList<ListedDocument> documents;
    try {
        // validate's scan has moved the read position, so the listing starts again from the
        // beginning.
        m_package.seek(0);
        scanPackageDocuments(m_package, tags, nullptr, documents);
    } catch (const PackageError &) {
        // What was listed before the fault can still be extracted; the rest cannot.
    }
    for (const ListedDocument &d : documents)
        m_listed.insert(listedKey(d.identifier, d.offset));
}

// Logs the detailed lines and keeps a one-line escaped reason for the failure summary.
void PackageExtraction::refuse(const QString &identifier, const QStringList &lines, const QString &why)
{
    for (const QString &line : lines)
        m_log.add(line);
    ++m_counts.failed;
    m_counts.failures << escapedForLog(identifier) + QStringLiteral(": ") + why;
}

// The deepest folder on the way to `folder` that exists (or is a link), not above the extraction folder.
QString PackageExtraction::nearestExisting(const QString &folder) const
{
    // For example, with m_folder "/out" and only "/out" existing, "/out/a/b" and then "/out/a" are
    // tried and "/out" is returned. The length check stops the walk at the extraction folder.
    // isSymLink catches a link whose target is missing, which exists() reports as absent.
    const QString root = QDir::cleanPath(m_folder);
    QString level = QDir::cleanPath(folder);
    for (;;) {
        const QFileInfo info(level);
        if (info.exists() || info.isSymLink() || level.size() <= root.size())
            return level;
        level = info.absolutePath();
    }
}

void PackageExtraction::refuseLink(const Entry &entry)
{
    refuse(entry.identifier,
           {extractError,
            QStringLiteral("Unsafe file name refused: ") + escapedForLog(entry.identifier) +
                QStringLiteral(" (a link leads outside the extraction folder)"),
            QStringLiteral("File will be skipped.")},
           QStringLiteral("unsafe file name, a link leads outside the extraction folder"));
}

bool PackageExtraction::makeFolder(const Entry &entry, const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath();
    // Without folder names nothing is created here; a missing folder then makes the temporary file
    // fail later.
    if (m_useFolderNames && !QFileInfo(folder).isDir()) {
        // mkpath follows links: what it would build on must lie inside already.
        const QString base = nearestExisting(folder);
        // The extraction folder itself is accepted as the base. Any other base is checked through
        // a name inside it, the way a file placed there would be.
        if (QDir::cleanPath(base) != QDir::cleanPath(m_folder) &&
            !PackageTarget::staysInside(base + QStringLiteral("/x"), m_folder)) {
            refuseLink(entry);
            return false;
        }
        m_log.add(QStringLiteral("Creating directory : ") + folder);
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            refuse(entry.identifier,
                   {QStringLiteral("***Extraction File failure."), QStringLiteral("Cannot extract file: ") + entry.identifier,
                    QStringLiteral("The directory: ") + folder + QStringLiteral(" does not exist and could not be created."),
                    QStringLiteral("Please make sure that the path is valid and that you have permissions to create "
                                   "directories in the specified location.")},
                   QStringLiteral("the directory could not be created"));
            return false;
        }
    }
    // Checked again once the folder exists, because a link anywhere on the path can move the
    // target out.
    if (QFileInfo(folder).isDir() && !PackageTarget::staysInside(target, m_folder)) {
        refuseLink(entry);
        return false;
    }
    return true;
}

// Positions the package just after the entry's data tag.
bool PackageExtraction::locate(const Entry &entry, const PackageTags &tags)
{
    // An offset past the end is refused before any seek.
    if (entry.offset >= m_size) {
        refuse(entry.identifier,
               {extractError, QStringLiteral("Invalid Offset. Offset larger than file size."),
                QStringLiteral("File : ") + entry.identifier, QStringLiteral("cannot be located and will be skipped.")},
               QStringLiteral("offset larger than the package"));
        return false;
    }
    const QStringList notThere{extractError, QStringLiteral("Invalid Offset for file: ") + entry.identifier,
                               QStringLiteral("File cannot be located."), QStringLiteral("File will be skipped.")};
    // Only offsets that the package's own listing gave this identifier are read.
    if (!m_listed.contains(listedKey(entry.identifier, entry.offset))) {
        refuse(entry.identifier, notThere, QStringLiteral("the offset is not that of its own document's data"));
        return false;
    }
    if (!m_package.seek(entry.offset))
        throw PackageError(QStringLiteral("Read error: ") + m_package.errorString());
    TagScanner scanner(m_package);
    // The data tag must start exactly at the offset. The seek below places reading just past the
    // tag, whatever peek read.
    if (scanner.peek(tags.data.size()) != tags.data) {
        refuse(entry.identifier, notThere, QStringLiteral("file cannot be located at its offset"));
        return false;
    }
    m_package.seek(entry.offset + tags.data.size());
    return true;
}

// Copies the Base64 text up to the closing data tag into `copy`.
bool PackageExtraction::copyData(const Entry &entry, const PackageTags &tags, QFileDevice &copy)
{
    TagScanner scanner(m_package);
    // Copies what is read before the closing data tag into `copy`. A read failure ends the whole
    // package, while a failed match without a failed write means the package ended inside the
    // data.
    const TagScanner::Hit end = scanner.find({tags.dataEnd}, nullptr, 0, &copy);
    if (!end && scanner.readFailed())
        throw PackageError(QStringLiteral("Read error: ") + m_package.errorString());
    const QString copyFailed = QStringLiteral("could not be copied (") + copy.errorString() +
                               QStringLiteral(") and will be skipped.");
    if (!end && !end.writeFailed) {
        refuse(entry.identifier,
               {extractError, QStringLiteral("File : ") + entry.identifier,
                QStringLiteral("ends without its closing data tag and will be skipped.")},
               QStringLiteral("the package ends inside its data"));
        return false;
    }
    // Flushing is needed because decode reads the copy by its name, not through this device.
    if (!end || !copy.flush()) {
        refuse(entry.identifier, {extractError, QStringLiteral("File : ") + entry.identifier, copyFailed},
               QStringLiteral("temporary copy failed: ") + copy.errorString());
        return false;
    }
    return true;
}

bool PackageExtraction::decode(const Entry &entry, const QString &copy, const QString &target)
{
    int errorCode = 0;
    QString message;
    DecodeTally tally;
    // The budget is what remains of the package's limit after earlier entries, never negative. For
    // example, with a limit of 100 MB and 70 MB already written, 30 MB remain.
    tally.budget = qMax<qint64>(m_limit - m_bytesWritten, 0);
    const bool decoded = DecodePackagedFile(copy, target, m_log, entry.compressed, entry.password, errorCode, message, &tally);
    m_bytesWritten += tally.written;
    // The written count adds the files reported by the tally, even when decoding fails.
    m_counts.written += tally.files;
    if (!decoded) {
        refuse(entry.identifier,
               {extractError, QStringLiteral("File : ") + entry.identifier,
                QStringLiteral("could not be decoded and will be skipped.")},
               QStringLiteral("not decoded (Error Code: %1) %2")
                   .arg(errorCode)
                   .arg(splitLines(message).join(QLatin1Char(' '))));
    }
    return decoded;
}

bool PackageExtraction::extractEntry(const QString &text, int number, int total, const PackageTags &tags)
{
    m_log.processEvents();
    // processed holds the number of the latest entry reached, not a count of successes.
    m_counts.processed = number;
    m_log.blank();
    if (total > 1)
        m_log.add(QStringLiteral("File %1 of %2").arg(number).arg(total));
    const Entry entry = parse(text);
    if (entry.offset < 0) {
        refuse(entry.identifier,
               {extractError, QStringLiteral("Invalid Offset for file: ") + entry.identifier,
                QStringLiteral("File will be skipped.")},
               QStringLiteral("invalid offset"));
        return false;
    }
    m_log.add(QStringLiteral("Processing file ") + escapedForLog(entry.identifier));
    const PackageTarget target = PackageTarget::resolve(m_folder, entry.identifier, m_useFolderNames);
    if (!target.ok()) {
        refuse(entry.identifier,
               {extractError,
                QStringLiteral("Unsafe file name refused: ") + escapedForLog(entry.identifier) + QStringLiteral(" (") + target.reason +
                    QStringLiteral(")"),
                QStringLiteral("File will be skipped.")},
               QStringLiteral("unsafe file name, ") + target.reason);
        return false;
    }
    const QString folder = QFileInfo(target.path).absolutePath();
    if (!makeFolder(entry, target.path) || !locate(entry, tags))
        return false;
    // The temporary file goes into the target's folder, which makeFolder has just created or
    // checked. QTemporaryFile removes it when `copy` goes out of scope on every return path.
    QTemporaryFile copy(QDir(folder).filePath(QStringLiteral(".package-XXXXXX.~tmp")));
    if (!copy.open()) {
        refuse(entry.identifier,
               {extractError, QStringLiteral("Failed to create file for write: ") + copy.fileTemplate(),
                copy.errorString(), QStringLiteral("File will be skipped.")},
               QStringLiteral("no temporary file: ") + copy.errorString());
        return false;
    }
    if (!copyData(entry, tags, copy))
        return false;
    if (!decode(entry, copy.fileName(), target.path))
        return false;
    ++m_counts.extracted;
    return true;
}

// Returns only the last entry's result. With three entries where only the first fails, it returns
// true, while the log and counts still record the failure.
bool PackageExtraction::extractAll(const QStringList &entries, const PackageTags &tags)
{
    m_log.add(QStringLiteral("Starting file extraction"));
    listDocuments(tags);
    const int total = int(entries.size());
    bool lastExtracted = false;
    for (int number = 1; number <= total; ++number)
        lastExtracted = extractEntry(entries.at(number - 1), number, total, tags);
    if (m_counts.failed == 0) {
        m_log.add(QStringLiteral("File extract successful."));
    } else {
        m_log.add(QStringLiteral("File extract failed for %1 of %2 file(s):").arg(m_counts.failed).arg(total));
        for (const QString &line : m_counts.failures)
            m_log.add(QStringLiteral("  ") + line);
    }
    return lastExtracted;
}

void PackageExtraction::logSummary(int total)
{
    m_log.blank();
    // A package of one entry gets only the blank line.
    if (total <= 1)
        return;
    m_log.add(QStringLiteral("Package: ") + m_packageFile + QStringLiteral(" done."));
    m_log.add(QStringLiteral("Number of files to extract: ") + QString::number(total));
    m_log.add(QStringLiteral("Number of files extracted: ") + QString::number(m_counts.extracted));
    m_log.add(QStringLiteral("Number of files that failed: ") + QString::number(m_counts.failed));
    m_log.add(QStringLiteral("Number of files processed: ") + QString::number(m_counts.processed));
}

bool PackageExtraction::run(const QStringList &entries, ExtractionCounters &counters)
{
    // If open returns false, no summary is logged and the caller's counters stay unchanged.
    if (!open())
        return false;
    bool result = false;
    try {
        if (const PackageTags *tags = validate())
            result = extractAll(entries, *tags);
    } catch (const std::exception &e) {
        m_log.add(extractError);
        m_log.add(QString::fromUtf8(e.what()));
        result = false;
    }
    logSummary(int(entries.size()));
    // Added rather than assigned, so counters can total several packages.
    counters.processed += m_counts.processed;
    counters.failed += m_counts.failed;
    counters.extracted += m_counts.extracted;
    counters.failures += m_counts.failures;
    counters.written += m_counts.written;
    return result;
}

// Builds one extraction per package, so listed offsets, budget and counts never carry over between
// packages.
bool ExtractPackageFiles(const QString &packageFile, const QString &destinationFolder, const QStringList &entries,
                         PackageLog &log, ExtractionCounters &counters, bool useFolderNames)
{
    PackageExtraction extraction(packageFile, destinationFolder, log, useFolderNames);
    return extraction.run(entries, counters);
}
