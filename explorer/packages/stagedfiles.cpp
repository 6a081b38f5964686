#include "explorer/packages/stagedfiles.h"

#include "explorer/packages/xmlpack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <chrono>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString systemError(const QString &what, const QByteArray &path, int err)
{
    return QStringLiteral("%1 %2: %3").arg(what, QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(err)));
}

// Renames without ever replacing what bears the new name; EEXIST when something does.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link fails just as well on a taken name.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

// The number MakeUniqueFileName put into `path` for `wanted`; 0 for wanted itself.
int numberOf(const QString &wanted, const QString &path)
{
    const QString suffix = QFileInfo(wanted).suffix();
    const qsizetype base = suffix.isEmpty() ? wanted.size() : wanted.size() - suffix.size() - 1;
    return path.mid(base, path.size() - wanted.size()).toInt();
}

// Files finished between two syncs of the file system while more are being written.
constexpr int syncBatch = 500;

} // namespace

StagedFiles::StagedFiles(const QString &folder) : m_folder(folder) {}

StagedFiles::~StagedFiles()
{
    if (m_background.valid())
        m_background.wait();
    for (int i = 0; i < m_entries.size(); ++i)
        discard(i);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

int StagedFiles::folderFd()
{
    // Held open from the first sync on, so that a write error in between is reported to it.
    if (m_folderFd < 0)
        m_folderFd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return m_folderFd;
}

void StagedFiles::syncInBackground()
{
    if (++m_sinceSync < syncBatch || folderFd() < 0)
        return;
    if (m_background.valid()) {
        if (m_background.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        if (const int err = m_background.get(); err != 0 && m_backgroundError == 0)
            m_backgroundError = err;
    }
    // The files written so far go to disk while the next ones are written.
    m_sinceSync = 0;
    const int fd = m_folderFd;
    m_background = std::async(std::launch::async, [fd] { return ::syncfs(fd) == 0 ? 0 : errno; });
}

int StagedFiles::create(const QString &wantedPath, QString &error)
{
    Entry entry;
    entry.wanted = wantedPath;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QStringLiteral(".~brct-%1.part").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                                   QLatin1Char('0'));
        const QByteArray path = QFile::encodeName(QDir(QFileInfo(wantedPath).absolutePath()).filePath(name));
        // Mode 0666 less the umask, as any new file; never with an execute bit.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            entry.fd = fd;
            entry.temporary = path;
            m_entries << entry;
            return int(m_entries.size() - 1);
        }
        if (errno != EEXIST) {
            error = systemError(QStringLiteral("Cannot create"), path, errno);
            return -1;
        }
    }
    error = QStringLiteral("Cannot create a temporary file in %1").arg(m_folder);
    return -1;
}

bool StagedFiles::write(int file, const char *data, qint64 size, QString &error)
{
    Entry &entry = m_entries[file];
    while (size > 0) {
        const ssize_t done = ::write(entry.fd, data, size_t(size));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            error = systemError(QStringLiteral("Cannot write"), entry.temporary, done < 0 ? errno : ENOSPC);
            return false;
        }
        data += done;
        size -= done;
    }
    return true;
}

bool StagedFiles::finish(int file, QString &error)
{
    Entry &entry = m_entries[file];
    const int fd = entry.fd;
    entry.fd = -1;
    if (::close(fd) != 0) {
        error = systemError(QStringLiteral("Cannot write"), entry.temporary, errno);
        return false;
    }
    entry.finished = true;
    syncInBackground();
    return true;
}

void StagedFiles::discard(int file)
{
    Entry &entry = m_entries[file];
    if (entry.fd >= 0)
        ::close(entry.fd);
    entry.fd = -1;
    if (!entry.temporary.isEmpty())
        ::unlink(entry.temporary.constData());
    entry.temporary.clear();
    entry.finished = false;
}

bool StagedFiles::syncFinished(QString &error)
{
    const Entry *only = nullptr;
    int count = 0;
    for (const Entry &entry : m_entries) {
        if (entry.finished && !entry.temporary.isEmpty()) {
            only = &entry;
            ++count;
        }
    }
    if (m_background.valid()) {
        if (const int err = m_background.get(); err != 0 && m_backgroundError == 0)
            m_backgroundError = err;
    }
    int err = m_backgroundError;
    if (count == 1 && err == 0) {
        // One file: its own data.
        const int fd = ::open(only->temporary.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        err = fd >= 0 && ::fdatasync(fd) == 0 ? 0 : errno;
        if (fd >= 0)
            ::close(fd);
    } else if (count > 1 && err == 0) {
        // Many: the whole file system once, far cheaper than waiting on one sync per file.
        err = folderFd() >= 0 && ::syncfs(m_folderFd) == 0 ? 0 : errno;
    }
    if (err != 0)
        error = systemError(QStringLiteral("Cannot write"), count == 1 ? only->temporary : QFile::encodeName(m_folder), err);
    return err == 0;
}

bool StagedFiles::place(QString &error)
{
    if (!syncFinished(error))
        return false;
    bool placedAll = true;
    // Where the search for a free name goes on, for names asked for more than once.
    QHash<QString, int> next;
    for (Entry &entry : m_entries) {
        if (!entry.finished || entry.temporary.isEmpty())
            continue;
        int err = EEXIST;
        // The free name may be taken between the look and the rename: look again.
        for (int attempt = 0; attempt < 64 && err == EEXIST; ++attempt) {
            entry.path = MakeUniqueFileName(entry.wanted, next.value(entry.wanted, 0));
            err = renameNoReplace(entry.temporary, QFile::encodeName(entry.path));
        }
        next[entry.wanted] = numberOf(entry.wanted, entry.path) + 1;
        if (err != 0) {
            if (placedAll)
                error = systemError(QStringLiteral("Cannot rename to"), QFile::encodeName(entry.path), err);
            placedAll = false;
            entry.path.clear();
            continue;
        }
        entry.temporary.clear();
    }
    // The new names last as well.
    if (folderFd() >= 0)
        ::fsync(m_folderFd);
    return placedAll;
}

QList<StagedFiles::Placed> StagedFiles::placed() const
{
    QList<Placed> files;
    for (const Entry &entry : m_entries) {
        if (entry.temporary.isEmpty() && !entry.path.isEmpty())
            files << Placed{entry.wanted, entry.path};
    }
    return files;
}

QString StagedFiles::renamedLine(const Placed &file)
{
    return QStringLiteral("A file named %1 exists already; written as %2 instead.")
        .arg(QFileInfo(file.wanted).fileName(), QFileInfo(file.path).fileName());
}
