/*
 * Unpacks a zip archive with libzip into one folder, member by member, keeping only each member's
 * file name. Unpacker runs open, then checkSize, then unpackMember for each index in order, and
 * each member is inflated into a staged file. The staged files are placed only after the whole
 * loop succeeded. Members with unsafe names, links, unsupported encryption or a password that does
 * not open them are listed and skipped without stopping the run. Any other error stops the run at
 * once, with its code and reason kept by fail, and run turns the lists into the caller's message
 * and code.
 */
#include "explorer/packages/unpackarchive.h"

#include "explorer/packages/packagetarget.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

#include <memory>
#include <sys/stat.h>

namespace {

// zip_discard closes the archive without writing anything back, which suits an archive opened
// read-only.
struct ArchiveCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct MemberCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Member = std::unique_ptr<zip_file_t, MemberCloser>;

constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 GiB = 1024 * MiB;

// Builds libzip's own text for a bare error code through a temporary zip_error_t, which is
// released before returning.
QString libraryText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Why a stored name may not be used, or an empty text when it may.
QString unsafeName(const QString &name)
{
    // Refuses names that start with a slash or backslash and names whose second character is a
    // colon, as in C:x.txt.
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return QStringLiteral("an absolute path");
    // Splits on both separators, so a/../b and a\..\b are both refused, while a/./b passes.
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[\\\\/]")));
    if (parts.contains(QLatin1String("..")))
        return QStringLiteral("a \"..\" folder in the name");
    // Only a NUL character is looked for here.
    if (name.contains(QChar(0)))
        return QStringLiteral("a control character in the name");
    const QString file = PackageTarget::fileNameOf(name);
    // An empty last part or a lone dot leaves nothing to name the written file with.
    if (file.isEmpty() || file == QLatin1String("."))
        return QStringLiteral("no file name");
    return QString();
}

bool isLink(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // Archives made on Unix keep the file mode in the upper 16 bits of the external attributes,
    // and a type of S_IFLNK marks a symbolic link. Attributes that cannot be read, or that come
    // from another system, count as no link.
    return zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
           system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

bool isWrongPassword(int code)
{
    return code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD;
}

// Unpacked also covers folder entries, which write nothing. Skipped members are listed but let the
// run go on, and Failed stops it.
enum class Outcome { Unpacked, Skipped, Failed };

// One unpack: the archive's checks, each member to a staged file, then all placed at once.
class Unpacker {
public:
    // The password is kept as UTF-8 bytes, and an empty one later means that no password is handed
    // to libzip.
    Unpacker(const QString &zipFile, const QString &folder, const QString &password, const UnpackLimits &limits)
        : m_zipFile(zipFile), m_secret(password.toUtf8()), m_limits(limits), m_stage(folder), m_folder(folder)
    {
    }
    bool run(QString &message, int &errorCode, UnpackReport *report);

private:
    bool open();
    bool checkSize();
    Outcome unpackMember(zip_uint64_t index);
    Outcome inflate(zip_file_t *member, const zip_stat_t &st, const QString &stored, const QString &target);
    Outcome fail(int code, const QString &reason);

    const QString m_zipFile;
    const QByteArray m_secret;
    const UnpackLimits m_limits;
    StagedFiles m_stage;
    const QString m_folder;
    Archive m_archive;
    zip_int64_t m_count = 0;
    qint64 m_limit = 0;
    qint64 m_written = 0;
    QStringList m_passwordSkips; // members the password did not open
    QStringList m_refused;       // members that may not be written
    int m_code = 0;
    QString m_reason;
    // One 64 KiB read buffer is reused for every member.
    QByteArray m_buffer = QByteArray(64 * 1024, Qt::Uninitialized);
};

// Keeps only the latest code and reason. Callers return its result, so one statement both records
// the error and ends the step.
Outcome Unpacker::fail(int code, const QString &reason)
{
    m_code = code;
    m_reason = reason;
    return Outcome::Failed;
}

bool Unpacker::open()
{
    int openError = 0;
    // A failed open leaves m_archive empty and records libzip's open error. The archive is only
    // ever read.
    m_archive.reset(zip_open(QFile::encodeName(m_zipFile).constData(), ZIP_RDONLY, &openError));
    if (!m_archive) {
        fail(openError, libraryText(openError));
        return false;
    }
    m_count = zip_get_num_entries(m_archive.get(), 0);
    return true;
}

// Stored sizes are checked first so that nothing is written for an archive that claims
// too much; the bytes actually inflated are counted as well.
bool Unpacker::checkSize()
{
    // The member count is checked before any size, using the count read in open.
    if (m_count > m_limits.maxMembers) {
        fail(UnpackTooMany, QStringLiteral("The archive holds %1 members, more than %2.").arg(m_count).arg(m_limits.maxMembers));
        return false;
    }
    // Example: with no maxTotalBytes, a 1 MiB archive gets a 100 MiB limit. With 5 MiB of budget
    // left, budgetBinds is true, the limit drops to 5 MiB and the message names the package's
    // limit.
    m_limit = m_limits.maxTotalBytes > 0 ? m_limits.maxTotalBytes : expansionLimit(QFileInfo(m_zipFile).size());
    const bool budgetBinds = m_limits.budget >= 0 && m_limits.budget < m_limit;
    if (budgetBinds)
        m_limit = m_limits.budget;
    quint64 declared = 0;
    for (zip_int64_t i = 0; i < m_count; ++i) {
        zip_stat_t st;
        // Members whose size cannot be read add nothing here, but the byte count in inflate still
        // bounds them.
        if (zip_stat_index(m_archive.get(), zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            declared += st.size;
    }
    if (declared <= quint64(m_limit))
        return true;
    fail(UnpackTooLarge, budgetBinds ? QStringLiteral("The archive would expand to %1 bytes, more than the %2 bytes "
                                                      "left of the limit for one extraction of the package.")
                                           .arg(declared)
                                           .arg(m_limit)
                                     : QStringLiteral("The archive would expand to %1 bytes, more than the limit "
                                                      "of %2 bytes.")
                                           .arg(declared)
                                           .arg(m_limit));
    return false;
}

Outcome Unpacker::unpackMember(zip_uint64_t index)
{
    zip_stat_t st;
    // A member without a readable name stops the whole run with the archive's last error.
    if (zip_stat_index(m_archive.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
        return fail(zip_error_code_zip(zip_get_error(m_archive.get())), QString::fromUtf8(zip_strerror(m_archive.get())));
    const QString stored = QString::fromUtf8(st.name);
    if (stored.endsWith(QLatin1Char('/')))
        return Outcome::Unpacked; // folders: stored paths are not kept
    if (const QString why = unsafeName(stored); !why.isEmpty()) {
        m_refused << stored + QStringLiteral(": refused, ") + why;
        return Outcome::Skipped;
    }
    if (isLink(m_archive.get(), index)) {
        m_refused << stored + QStringLiteral(": refused, a link");
        return Outcome::Skipped;
    }
    Member member(zip_fopen_index_encrypted(m_archive.get(), index, 0, m_secret.isEmpty() ? nullptr : m_secret.constData()));
    if (!member) {
        const int code = zip_error_code_zip(zip_get_error(m_archive.get()));
        // A missing or wrong password skips only this member, and unsupported encryption is
        // refused. Any other open error fails the run.
        if (isWrongPassword(code)) {
            m_passwordSkips << stored + QStringLiteral(": ") + libraryText(code);
            return Outcome::Skipped;
        }
        if (code == ZIP_ER_ENCRNOTSUPP) {
            m_refused << stored + QStringLiteral(": refused, ") + libraryText(code);
            return Outcome::Skipped;
        }
        return fail(code, stored + QStringLiteral(": ") + libraryText(code));
    }
    // Only the file name of the stored path is kept, so a/x.txt and b/x.txt both aim at x.txt in
    // the folder.
    return inflate(member.get(), st, stored, QDir(m_folder).filePath(PackageTarget::fileNameOf(stored)));
}

Outcome Unpacker::inflate(zip_file_t *member, const zip_stat_t &st, const QString &stored, const QString &target)
{
    QString error;
    // A negative handle means that the staged file could not be made, and error then holds the
    // reason.
    const int file = m_stage.create(target, error);
    if (file < 0)
        return fail(UnpackWriteFailed, error);
    quint64 memberBytes = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(member, m_buffer.data(), zip_uint64_t(m_buffer.size()));
        // zip_fread returns 0 at the member's end and a negative count on error.
        if (got == 0)
            break;
        if (got < 0) {
            // The partly written staged file is dropped before deciding whether to skip the member
            // or fail the run.
            m_stage.discard(file);
            const int code = zip_error_code_zip(zip_file_get_error(member));
            // A wrong password that passed the one-byte check shows as a damaged member.
            const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
            if (!m_secret.isEmpty() && encrypted &&
                (code == ZIP_ER_CRC || code == ZIP_ER_COMPRESSED_DATA || code == ZIP_ER_ZLIB)) {
                m_passwordSkips << stored + QStringLiteral(": ") + libraryText(ZIP_ER_WRONGPASSWD);
                return Outcome::Skipped;
            }
            return fail(code, stored + QStringLiteral(": ") + libraryText(code));
        }
        m_written += got;
        memberBytes += quint64(got);
        // Bytes are counted before they are written, so the chunk that crosses the limit is never
        // written. A member that inflates past its own stored size fails too. Example: with a 16
        // MiB limit and 16 MiB already written, the next 64 KiB chunk pushes m_written past the
        // limit and the run stops.
        if (m_written > m_limit || ((st.valid & ZIP_STAT_SIZE) && memberBytes > st.size))
            return fail(UnpackTooLarge, QStringLiteral("The archive expands past the limit of %1 bytes.").arg(m_limit));
        if (!m_stage.write(file, m_buffer.constData(), got, error))
            return fail(UnpackWriteFailed, error);
    }
    if (!m_stage.finish(file, error))
        return fail(UnpackWriteFailed, error);
    return Outcome::Unpacked;
}

bool Unpacker::run(QString &message, int &errorCode, UnpackReport *report)
{
    // Stops at the first Failed member, while skipped members let the loop go on.
    bool failed = !open() || !checkSize();
    for (zip_int64_t i = 0; !failed && i < m_count; ++i)
        failed = unpackMember(zip_uint64_t(i)) == Outcome::Failed;
    QString error;
    // Staged files are placed only when no member failed.
    if (!failed && !m_stage.place(error)) {
        fail(UnpackWriteFailed, error);
        failed = true;
    }
    if (report) {
        // The report lists placed files even on failure, but it counts written bytes only for a
        // run that succeeded.
        report->files = m_stage.placed();
        report->bytesWritten = failed ? 0 : m_written;
    }
    if (failed) {
        errorCode = m_code;
        message = QStringLiteral("Decompression unsuccessful.\r\n") + m_reason;
        return false;
    }
    // The first line names what went wrong: the password only when it did not open a member.
    QStringList lines = m_refused;
    if (!m_passwordSkips.isEmpty())
        lines = QStringList{QStringLiteral("Skipped File. Incorrect password, file not compressed, or other error "
                                           "encountered.")} + m_passwordSkips + m_refused;
    if (!lines.isEmpty()) {
        // Example: one wrong-password member and one link give UnpackSkipped, the header line, the
        // password line, then the refusal line. Refusals alone give UnpackRefused with no header.
        // Either way false comes back although the other members were placed.
        errorCode = m_passwordSkips.isEmpty() ? int(UnpackRefused) : int(UnpackSkipped);
        message = lines.join(QStringLiteral("\r\n"));
        return false;
    }
    errorCode = 0;
    message = QStringLiteral("Successfully unpacked ") + m_zipFile;
    return true;
}

} // namespace

qint64 expansionLimit(qint64 sourceBytes)
{
    // Example: 1 MiB gives 100 MiB, and 100 KiB gives about 9.8 MiB, which is raised to 16 MiB.
    // 100 MiB gives about 9.8 GiB, which is cut to 4 GiB.
    return qBound(16 * MiB, 100 * sourceBytes, 4 * GiB);
}

bool UnpackArchive(const QString &zipFile, const QString &destinationFile, const QString &password, QString &message,
                   int &errorCode, const UnpackLimits &limits, UnpackReport *report)
{
    // Only the folder of destinationFile is used, never its file name.
    Unpacker unpacker(zipFile, QFileInfo(destinationFile).absolutePath(), password, limits);
    return unpacker.run(message, errorCode, report);
}
