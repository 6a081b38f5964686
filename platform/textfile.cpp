#include "platform/textfile.h"

#include "platform/owntemporary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The upper half of Windows-1252 where it differs from Latin-1; used only when
// the Qt build has no codec of that name.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeWindows1252(const QByteArray &bytes)
{
    QStringDecoder dec("windows-1252", QStringDecoder::Flag::Stateless);
    if (dec.isValid()) {
        QString out = dec.decode(bytes);
        if (!dec.hasError())
            return out;
    }
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return out;
}

// Closes a POSIX descriptor on every path out of writeFileAtomic.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int release()
    {
        const int r = ::close(fd);
        fd = -1;
        return r;
    }
};

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool isLow(QChar c) { return c.unicode() <= 32; }

// No write bit for anyone, or no write access: root passes every access() check, yet a
// file or folder made read-only must stay as it is.
bool writeProtected(const QByteArray &native, const struct stat &st)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native.constData(), W_OK) != 0;
}

// A BOM is dropped only at the start of a file, never at the start of a later line.
QString decodeUtf8(QByteArrayView bytes, bool &ok, bool fileStart)
{
    QStringDecoder utf8(QStringDecoder::Utf8,
                        fileStart ? QStringDecoder::Flag::Stateless
                                  : QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString out = utf8.decode(bytes);
    ok = !utf8.hasError();
    return out;
}

} // namespace

QString decodeText(const QByteArray &bytes)
{
    bool ok = false;
    QString out = decodeUtf8(bytes, ok, true);
    if (ok)
        return out;
    // A file edited by programs of both kinds holds UTF-8 lines beside Windows-1252 ones:
    // each line is decoded by itself, so saving it back does not encode UTF-8 twice.
    // CR and LF never occur inside a UTF-8 sequence, so cutting at them is safe.
    out.clear();
    out.reserve(bytes.size());
    qsizetype start = 0;
    if (bytes.startsWith("\xef\xbb\xbf"))
        start = 3;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes.at(end) != '\r' && bytes.at(end) != '\n')
            ++end;
        while (end < bytes.size() && (bytes.at(end) == '\r' || bytes.at(end) == '\n'))
            ++end;
        const QByteArray line = bytes.mid(start, end - start);
        QString text = decodeUtf8(line, ok, false);
        out += ok ? text : decodeWindows1252(line);
        start = end;
    }
    return out;
}

QByteArray encodeText(const QString &text) { return text.toUtf8(); }

QByteArray readBinaryFile(const QString &path)
{
    QFile f(path);
    if (QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open file ") + path);
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Cannot open file ") + path);
    return bytes;
}

QString readTextFile(const QString &path) { return decodeText(readBinaryFile(path)); }

namespace {

void saveAtomic(const QString &path, const QByteArray &bytes, bool followLink)
{
    const QString failure = QStringLiteral("Cannot create ") + path;
    if (path.isEmpty())
        throw FileError(failure);

    QString target = path;
    const QFileInfo info(path);
    if (followLink && info.isSymLink() && info.exists())
        target = info.canonicalFilePath();

    const QByteArray nativeTarget = QFile::encodeName(target);
    struct stat old {};
    // A link that is replaced is not the old file: the new one gets a new file's mode.
    const bool hadOld = followLink ? ::stat(nativeTarget.constData(), &old) == 0
                                   : ::lstat(nativeTarget.constData(), &old) == 0 && !S_ISLNK(old.st_mode);
    if (hadOld && (S_ISDIR(old.st_mode) || writeProtected(nativeTarget, old)))
        throw FileError(failure);

    const QString folder = QFileInfo(target).absolutePath();
    const QByteArray nativeFolder = QFile::encodeName(folder);
    struct stat folderStat {};
    if (::stat(nativeFolder.constData(), &folderStat) == 0 && writeProtected(nativeFolder, folderStat))
        throw FileError(failure);
    OwnTemporary temporary; // removed on every way out but the rename
    if (temporary.open(target) != 0)
        throw FileError(failure);
    const int fd = temporary.fd();

    mode_t mode;
    if (hadOld) {
        mode = old.st_mode & 07777;
    } else {
        // The temporary is made 0600; a new file gets what open() would give it.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // The replaced file keeps its owner and group where we may give them (root, or
    // a group we belong to). Some file systems refuse owners and modes; the content
    // matters more than the bits. The mode goes last: a change of owner clears set-id bits.
    if (hadOld && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    (void)::fchmod(fd, mode);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0 || temporary.renameOver(nativeTarget) != 0)
        throw FileError(failure);
    // Make the rename itself durable.
    Fd dir;
    dir.fd = ::open(nativeFolder.constData(), O_RDONLY | O_DIRECTORY);
    if (dir.fd >= 0)
        ::fsync(dir.fd);
}

} // namespace

void writeFileAtomic(const QString &path, const QByteArray &bytes) { saveAtomic(path, bytes, true); }

void replaceFileAtomic(const QString &path, const QByteArray &bytes) { saveAtomic(path, bytes, false); }

bool isWriteProtected(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    return ::stat(native.constData(), &st) == 0 && writeProtected(native, st);
}

void writeTextFile(const QString &path, const QString &text) { writeFileAtomic(path, encodeText(text)); }

QByteArray joinLinesCrLf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        out += encodeText(line);
        out += "\r\n";
    }
    return out;
}

QStringList splitLines(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        out << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        out << text.mid(start);
    return out;
}

QString trimLeftAnsi(const QString &text)
{
    qsizetype b = 0;
    while (b < text.size() && isLow(text.at(b)))
        ++b;
    return text.mid(b);
}

QString trimRightAnsi(const QString &text)
{
    qsizetype e = text.size();
    while (e > 0 && isLow(text.at(e - 1)))
        --e;
    return text.left(e);
}

QString trimAnsi(const QString &text) { return trimRightAnsi(trimLeftAnsi(text)); }

bool isSafeFileName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}
