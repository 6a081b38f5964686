#include "explorer/packages/unpackarchive.h"

#include "explorer/packages/packagetarget.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <zip.h>

#include <memory>
#include <sys/stat.h>

namespace {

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

QString libraryText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

bool fail(QString &message, int &errorCode, int code, const QString &reason)
{
    errorCode = code;
    message = QStringLiteral("Decompression unsuccessful.\r\n") + reason;
    return false;
}

// Why a stored name may not be used, or an empty text when it may.
QString unsafeName(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return QStringLiteral("an absolute path");
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[\\\\/]")));
    if (parts.contains(QLatin1String("..")))
        return QStringLiteral("a \"..\" folder in the name");
    if (name.contains(QChar(0)))
        return QStringLiteral("a control character in the name");
    return QString();
}


} // namespace

bool UnpackArchive(const QString &zipFile, const QString &destinationFile, const QString &password, QString &message,
                   int &errorCode, const UnpackLimits &limits)
{
    message.clear();
    errorCode = 0;
    int openError = 0;
    Archive archive(zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &openError));
    if (!archive)
        return fail(message, errorCode, openError, libraryText(openError));

    const QString folder = QFileInfo(destinationFile).absolutePath();
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count > limits.maxMembers)
        return fail(message, errorCode, UnpackTooMany,
                    QStringLiteral("The archive holds %1 members, more than %2.").arg(count).arg(limits.maxMembers));

    qint64 limit = limits.maxTotalBytes;
    if (limit <= 0)
        limit = qBound(16 * MiB, 100 * QFileInfo(zipFile).size(), 4 * GiB);
    // Stored sizes are checked first so that nothing is written for an archive that
    // claims too much; the bytes actually inflated are counted as well.
    quint64 declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            declared += st.size;
    }
    if (declared > quint64(limit))
        return fail(message, errorCode, UnpackTooLarge,
                    QStringLiteral("The archive would expand to %1 bytes, more than the limit of %2 bytes.")
                        .arg(declared)
                        .arg(limit));

    const QByteArray secret = password.toUtf8();
    QStringList skipped;
    qint64 written = 0;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return fail(message, errorCode, zip_error_code_zip(zip_get_error(archive.get())),
                        QString::fromUtf8(zip_strerror(archive.get())));
        const QString stored = QString::fromUtf8(st.name);
        if (stored.endsWith(QLatin1Char('/')))
            continue; // folders: stored paths are not kept
        if (const QString why = unsafeName(stored); !why.isEmpty()) {
            skipped << stored + QStringLiteral(": refused, ") + why;
            continue;
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.get(), zip_uint64_t(i), 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK) {
            skipped << stored + QStringLiteral(": refused, a link");
            continue;
        }
        const QString target = QDir(folder).filePath(PackageTarget::fileNameOf(stored));
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            skipped << stored + QStringLiteral(": a file of that name exists already");
            continue;
        }
        Member member(zip_fopen_index_encrypted(archive.get(), zip_uint64_t(i), 0,
                                                secret.isEmpty() ? nullptr : secret.constData()));
        if (!member) {
            const int code = zip_error_code_zip(zip_get_error(archive.get()));
            if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD || code == ZIP_ER_ENCRNOTSUPP) {
                skipped << stored + QStringLiteral(": ") + libraryText(code);
                continue;
            }
            return fail(message, errorCode, code, stored + QStringLiteral(": ") + libraryText(code));
        }
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly))
            return fail(message, errorCode, UnpackWriteFailed,
                        QStringLiteral("Cannot create %1: %2").arg(target, out.errorString()));
        PackageTarget::dropExecutable(out);
        bool memberSkipped = false;
        quint64 memberBytes = 0;
        for (;;) {
            const zip_int64_t got = zip_fread(member.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (got < 0) {
                const int code = zip_error_code_zip(zip_file_get_error(member.get()));
                out.cancelWriting();
                // A wrong password that passed the one-byte check shows as a damaged member.
                if (!secret.isEmpty() && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                    st.encryption_method != ZIP_EM_NONE && (code == ZIP_ER_CRC || code == ZIP_ER_COMPRESSED_DATA ||
                                                            code == ZIP_ER_ZLIB)) {
                    skipped << stored + QStringLiteral(": ") + libraryText(ZIP_ER_WRONGPASSWD);
                    memberSkipped = true;
                    break;
                }
                return fail(message, errorCode, code, stored + QStringLiteral(": ") + libraryText(code));
            }
            if (got == 0)
                break;
            written += got;
            memberBytes += quint64(got);
            if (written > limit || ((st.valid & ZIP_STAT_SIZE) && memberBytes > st.size)) {
                out.cancelWriting();
                return fail(message, errorCode, UnpackTooLarge,
                            QStringLiteral("The archive expands past the limit of %1 bytes.").arg(limit));
            }
            if (out.write(buffer.constData(), got) != got) {
                const QString why = out.errorString();
                out.cancelWriting();
                return fail(message, errorCode, UnpackWriteFailed, QStringLiteral("Cannot write %1: %2").arg(target, why));
            }
        }
        if (memberSkipped)
            continue;
        // The name may have been taken while the member was inflated.
        if (QFileInfo::exists(target)) {
            out.cancelWriting();
            skipped << stored + QStringLiteral(": a file of that name exists already");
            continue;
        }
        if (!out.commit())
            return fail(message, errorCode, UnpackWriteFailed, QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    }
    if (!skipped.isEmpty()) {
        errorCode = UnpackSkipped;
        message = QStringLiteral("Skipped File. Incorrect password, file not compressed, or other error encountered.");
        for (const QString &line : skipped)
            message += QStringLiteral("\r\n") + line;
        return false;
    }
    message = QStringLiteral("Successfully unpacked ") + zipFile;
    return true;
}
