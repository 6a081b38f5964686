/*
 * Runs the two package procedures: opening chosen documents with their desktop programs, and
 * extracting chosen documents of a batch of packages into a folder. Both take the same path for
 * each package: ListPackageFiles, then the selection dialog (chooseEntries), then one password for
 * protected entries (passwordFor), then ExtractPackageFiles. Opening then hands each written
 * document to openWritten. Each procedure resets m_counters at its start, and the dialog's answers
 * are written back into m_settings. A BusyGuard is passed down so the busy cursor turns on once,
 * at the first package that gets past its dialog, and is restored on every exit, including a
 * PackageAbort.
 */
#include "explorer/packages/packagehost.h"

#include "explorer/packages/packagehostui.h"
#include "explorer/packages/packagelog.h"
#include "explorer/packages/packagetarget.h"
#include "explorer/shared/documentkind.h"
#include "explorer/shared/texttokens.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "platform/textfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

const QString directoryHelp = QStringLiteral(
    "Please make sure that the path is valid and that you have permissions to create directories in the specified "
    "location.");

} // namespace

// Restores the cursor on every way out of a procedure.
class PackageHost::BusyGuard {
public:
    // The guard starts off, so a procedure that ends before on() is called never touches the
    // cursor.
    explicit BusyGuard(PackageHostUi &ui) : m_ui(ui) {}
    ~BusyGuard()
    {
        // Only a cursor that on() set is restored.
        if (m_busy)
            m_ui.setBusy(false);
    }
    void on()
    {
        // on() is called once per package, but only the first call changes the cursor.
        if (!m_busy)
            m_ui.setBusy(true);
        m_busy = true;
    }

private:
    PackageHostUi &m_ui;
    bool m_busy = false;
};

PackageHost::PackageHost(PackageSettings &settings, PackageHostUi &ui, Messages &messages)
    : m_settings(settings), m_ui(ui), m_messages(messages)
{
}

// Reads the third bar-separated field and compares it exactly; for example
// "a|10|protected=\"Yes\"" gives 2. A missing field or any other spelling gives 0.
int PackageHost::entryTag(const QString &entry)
{
    const QString field = entry.section(QLatin1Char('|'), 2, 2);
    if (field == QLatin1String("protected=\"No\""))
        return 1;
    if (field == QLatin1String("protected=\"Yes\""))
        return 2;
    return 0;
}

QString PackageHost::extractionFolder() const
{
    // An epath that is blank after trimming falls back to the "extract/" folder under the program
    // folder.
    const QString folder = trimAnsi(m_settings.epath);
    return folder.isEmpty() ? ProgramFolder() + QStringLiteral("extract/") : folder;
}

std::optional<QStringList> PackageHost::chooseEntries(const QStringList &entries, QString &folder, bool opening)
{
    // Without the dialog every entry is taken and the settings stay as they are.
    if (!m_settings.showFileDialog)
        return entries;
    PackageHostUi::Request request;
    request.opening = opening;
    request.entries = entries;
    request.folder = folder;
    request.folderNames = m_settings.keepFolderNames;
    const std::optional<PackageHostUi::Selection> chosen = m_ui.chooseEntries(request);
    if (!chosen)
        return std::nullopt;
    // Only opening takes the dialog's folder, and it is saved to epath only when the dialog asks
    // for that; extraction keeps the folder it passed in.
    if (opening) {
        folder = chosen->folder;
        if (chosen->saveFolder)
            m_settings.epath = folder;
    }
    m_settings.showFileDialog = chosen->showDialog;
    m_settings.keepFolderNames = chosen->folderNames;
    // keeppath mirrors the folder-names choice as "1" or "0".
    m_settings.keeppath = chosen->folderNames ? QStringLiteral("1") : QStringLiteral("0");
    return chosen->entries;
}

std::optional<QString> PackageHost::passwordFor(const QStringList &selection)
{
    // One password serves the whole selection, and it is asked for only if some entry has tag 2.
    bool needsPassword = false;
    for (const QString &entry : selection)
        needsPassword = needsPassword || entryTag(entry) == 2;
    if (!needsPassword)
        return QString();
    PackageLog &log = m_ui.log();
    const std::optional<QString> typed = m_ui.askPassword();
    if (!typed) {
        log.add(QStringLiteral("Operation Cancelled."));
        return std::nullopt;
    }
    const QString password = trimAnsi(*typed);
    // A cancel and an answer that is blank after trimming both give nullopt, each with its own log
    // lines.
    if (password.isEmpty()) {
        log.add(QStringLiteral("Cannot extract files."));
        log.add(QStringLiteral("Required password not entered."));
        return std::nullopt;
    }
    return password;
}

void PackageHost::openEntry(const QString &packagePath, const QString &folder, const QString &text)
{
    PackageLog &log = m_ui.log();
    // An entry without a bar has no identifier field, so it is refused with code 102 before any
    // extraction.
    if (!text.contains(QLatin1Char('|'))) {
        log.add(QStringLiteral("*** Open failure.\r\nCode: 102\r\nThe file: ") + text +
                QStringLiteral(" does not have a valid file Id for the package and could not be extracted."));
        log.blank();
        return;
    }
    const QString identifier = text.section(QLatin1Char('|'), 0, 0);
    // With folder names, the identifier minus its first three characters is kept as the relative
    // path; without them, only its file name is kept.
    const QString name = m_settings.keepFolderNames ? identifier.mid(3) : PackageTarget::fileNameOf(identifier);
    log.add(QStringLiteral("Opening: ") + name + QStringLiteral(" to ") + folder + name);
    const PackageTarget resolved = PackageTarget::resolve(folder, identifier, m_settings.keepFolderNames);
    // When the resolver refuses, folder + name is what the failure message and the matching below
    // use.
    const QString target = resolved.ok() ? resolved.path : folder + name;
    // Records how many written records exist, so only the ones this call adds are searched.
    const qsizetype before = m_counters.written.size();
    if (!ExtractPackageFiles(packagePath, folder, {text}, log, m_counters, m_settings.keepFolderNames)) {
        log.add(QStringLiteral("Open of ") + target + QStringLiteral(" failed."));
        log.blank();
        return;
    }
    // The document may have taken another name beside a file that had its own.
    QString written;
    // Both paths are made absolute and cleaned before comparing, so different spellings of one
    // file still match; if several new records match, the last one wins.
    for (qsizetype i = before; i < m_counters.written.size(); ++i) {
        if (QDir::cleanPath(QFileInfo(m_counters.written.at(i).wanted).absoluteFilePath()) ==
            QDir::cleanPath(QFileInfo(target).absoluteFilePath()))
            written = m_counters.written.at(i).path;
    }
    openWritten(target, written);
}

void PackageHost::openWritten(const QString &target, const QString &written)
{
    PackageLog &log = m_ui.log();
    // The kind is judged from the intended target, not from the name the file was written under.
    const DocKind kind = DocumentKind(target);
    if (kind != DocKind::Doc && kind != DocKind::Xls && kind != DocKind::Ppt) {
        // Only Office documents are handed to the desktop; anything else is listed.
        log.add(QStringLiteral("Not opened, only .doc, .xls and .ppt documents are opened: ") + target);
        log.blank();
        return;
    }
    if (written.isEmpty()) {
        log.add(QStringLiteral("Open of ") + target + QStringLiteral(" failed."));
        log.add(QStringLiteral("The package's archive holds the document under another name."));
        log.blank();
        return;
    }
    QString program;
    // program is filled only for the log line; when no program takes the document, the user also
    // gets a message box.
    if (m_ui.openDocument(written, program)) {
        log.add(QStringLiteral("Opening ") + written + QStringLiteral(" with ") + program + QLatin1Char('.'));
        m_ui.processEvents();
        log.add(QStringLiteral("Open Successful."));
        log.blank();
    } else {
        const QString text = written + QStringLiteral(" has no program associated with it.");
        m_messages.information(text);
        log.add(text);
    }
}

// Returns true to go on to the next path. A listing failure shows the log and still returns true.
// An empty package ends the procedure unless batch is set. An empty selection or a missing
// password ends it.
bool PackageHost::openPackage(const QString &packagePath, bool batch, BusyGuard &busy)
{
    PackageLog &log = m_ui.log();
    log.add(QStringLiteral("Package: ") + packagePath);
    QStringList entries;
    if (!ListPackageFiles(packagePath, log, entries)) {
        m_ui.showLog();
        return true;
    }
    if (entries.isEmpty()) {
        const QString text = QStringLiteral("There are no files in this package to open.");
        if (!batch)
            m_messages.information(text);
        log.add(text);
        return batch;
    }
    QString folder = extractionFolder();
    QDir().mkdir(folder);
    // The folder gets AppendBackslash before the dialog, because openEntry joins folder + name
    // directly.
    folder = AppendBackslash(folder);
    const std::optional<QStringList> selection = chooseEntries(entries, folder, true);
    if (!selection) {
        log.add(QStringLiteral("Open cancelled from package: ") + packagePath);
        return true;
    }
    if (selection->isEmpty()) {
        m_messages.information(QStringLiteral("There were no files selected for open."));
        return false;
    }
    // The busy cursor starts only after the dialog has closed.
    busy.on();
    const std::optional<QString> password = passwordFor(*selection);
    if (!password)
        return false;
    for (const QString &entry : *selection)
        openEntry(packagePath, folder, entryTag(entry) == 2 ? entry + *password : entry);
    return true;
}

void PackageHost::OpenPackageDocuments(const QStringList &packagePaths, bool batch)
{
    // Counters are reset so that counters() reports only this procedure.
    m_counters = ExtractionCounters();
    PackageLog &log = m_ui.log();
    BusyGuard busy(m_ui);
    log.clear();
    log.add(batch ? QStringLiteral("Starting extract process") : QStringLiteral("Starting Open."));
    try {
        for (const QString &packagePath : packagePaths) {
            // An early end returns without showing the log, while a PackageAbort from any depth
            // lands in the catch, which does show it.
            if (!openPackage(packagePath, batch, busy))
                return;
        }
        log.blank();
        m_ui.showLog();
    } catch (const PackageAbort &) {
        // The reason is in the log; show it rather than end without a word.
        m_ui.showLog();
    }
}

// Logs the reasons, then lets the dialog setting decide: Next::Package moves on to the next
// package, and Next::EndJob stops the batch, though getlistFinished still logs its summary.
PackageHost::Next PackageHost::folderFailed(const QStringList &lines)
{
    PackageLog &log = m_ui.log();
    for (const QString &line : lines)
        log.add(line);
    log.add(m_settings.showFileDialog ? QStringLiteral("Continuing with next package.")
                                      : QStringLiteral("Extract process halted."));
    log.blank();
    return m_settings.showFileDialog ? Next::Package : Next::EndJob;
}

// The folder exists and takes files: Next::Go; else why not, logged.
PackageHost::Next PackageHost::prepareFolder(const QString &folder, int selected, int total)
{
    PackageLog &log = m_ui.log();
    // mkpath creates every missing level; isDir is checked again so that a reported success
    // without a folder still fails.
    if (!QFileInfo(folder).isDir() && (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()))
        return folderFailed({QStringLiteral("***Extraction directory failure."),
                             QStringLiteral("The directory : ") + folder +
                                 QStringLiteral(" does not exist and could not be created."),
                             directoryHelp});
    log.add(QStringLiteral("Extracting %1of %2 file(s)").arg(selected).arg(total));
    log.add(QStringLiteral("Destination Directory: ") + folder);
    log.add(QString(45, QLatin1Char('-')));
    // A write test under a name nobody can foresee.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("~tmpXXXXXX")));
    // The open, the write and the flush must all succeed, so a folder that accepts a name but no
    // bytes also fails.
    if (!probe.open() || probe.write(probe.fileName().toUtf8() + "\r\n") < 0 || !probe.flush())
        return folderFailed({QStringLiteral("***Extraction directory file failure."),
                             QStringLiteral("Cannot create files in the directory: ") + folder + QLatin1Char('.'),
                             QStringLiteral("Please make sure that the path is valid and that you have permissions to "
                                            "create files in the specified location.")});
    return Next::Go;
}

// A listing failure, an empty package or a cancelled dialog skips just this package. An empty
// selection is logged but still goes on to extraction. A missing password ends the job without a
// summary.
PackageHost::Next PackageHost::extractPackage(const QString &packagePath, QStringList &failures, BusyGuard &busy)
{
    PackageLog &log = m_ui.log();
    log.add(QStringLiteral("Package: ") + packagePath);
    QStringList entries;
    if (!ListPackageFiles(packagePath, log, entries)) {
        log.add(QStringLiteral("Could not extract file(s) from package: ") + packagePath);
        log.blank();
        return Next::Package;
    }
    if (entries.isEmpty()) {
        log.add(QStringLiteral("There are no files in this package to extract."));
        return Next::Package;
    }
    QString folder = AppendBackslash(extractionFolder());
    std::optional<QStringList> selection = chooseEntries(entries, folder, false);
    if (!selection) {
        log.add(QStringLiteral("Extraction cancelled from package: ") + packagePath);
        log.blank();
        return Next::Package;
    }
    if (selection->isEmpty())
        log.add(QStringLiteral("There are no files selected for extract."));
    m_ui.processEvents();
    busy.on();
    const std::optional<QString> password = passwordFor(*selection);
    if (!password) {
        log.blank();
        return Next::EndWithoutSummary;
    }
    for (QString &entry : *selection) {
        if (entryTag(entry) == 2)
            entry += *password;
    }
    if (const Next next = prepareFolder(folder, int(selection->size()), int(entries.size())); next != Next::Go)
        return next;
    m_ui.processEvents();
    // Each package gets fresh counters, so its failures can be prefixed with its path before the
    // totals are summed into m_counters.
    ExtractionCounters counters;
    // The return value is not used; what failed is read from the counters.
    ExtractPackageFiles(packagePath, folder, *selection, log, counters, m_settings.keepFolderNames);
    m_counters.processed += counters.processed;
    m_counters.failed += counters.failed;
    m_counters.extracted += counters.extracted;
    m_counters.written += counters.written;
    for (const QString &failure : counters.failures)
        failures << packagePath + QStringLiteral(": ") + failure;
    log.blank();
    log.blank();
    return Next::Package;
}

void PackageHost::getlistFinished(const QStringList &packagePaths)
{
    m_counters = ExtractionCounters();
    PackageLog &log = m_ui.log();
    BusyGuard busy(m_ui);
    log.clear();
    // An empty list only shows a message box; the log stays cleared and unshown.
    if (packagePaths.isEmpty()) {
        m_messages.information(QStringLiteral("No Packages were found"));
        return;
    }
    m_ui.showLog();
    log.add(QStringLiteral("Starting extract"));
    QElapsedTimer timer;
    timer.start();
    QStringList failures;
    try {
        for (const QString &packagePath : packagePaths) {
            const Next next = extractPackage(packagePath, failures, busy);
            // EndWithoutSummary, from a missing password, returns at once; EndJob breaks out to
            // the summary; a PackageAbort also returns without one.
            if (next == Next::EndWithoutSummary)
                return;
            if (next == Next::EndJob)
                break;
        }
    } catch (const PackageAbort &) {
        return;
    }
    // failures reach m_counters only when the job completes, so an early return leaves them empty.
    m_counters.failures = failures;
    log.blank();
    // Elapsed milliseconds are shown as seconds with two decimals; for example, 1234 ms shows as
    // 1.23.
    log.add(QStringLiteral("Package extraction job complete %1: File(s) extracted in %2 seconds")
                .arg(packagePaths.size())
                .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 2));
    if (!failures.isEmpty()) {
        log.add(QStringLiteral("File(s) not extracted: %1").arg(failures.size()));
        for (const QString &line : failures)
            log.add(QStringLiteral("  ") + line);
    }
}
