#include "platform/owntemporary.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

quint64 fnv1a(const QByteArray &bytes)
{
    quint64 h = 0xcbf29ce484222325ULL;
    for (char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

} // namespace

OwnTemporary::~OwnTemporary() { remove(); }

QString OwnTemporary::fileNameFor(const QString &targetFileName)
{
    return QStringLiteral(".~brct-%1.tmp").arg(fnv1a(QFile::encodeName(targetFileName)), 16, 16, QLatin1Char('0'));
}

int OwnTemporary::open(const QString &targetPath)
{
    remove();
    const QFileInfo target(targetPath);
    const QByteArray path = QFile::encodeName(target.absolutePath() + QLatin1Char('/') + fileNameFor(target.fileName()));
    // The name is fixed: whoever holds the lock on the file that bears it owns it. A file
    // that is unlocked is left over from a save that died and is taken over.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            return err == EWOULDBLOCK ? EBUSY : err;
        }
        // The name may have been renamed over a target (or removed) between open and lock.
        struct stat held {}, named {};
        if (::fstat(fd, &held) != 0 || ::lstat(path.constData(), &named) != 0 || held.st_dev != named.st_dev
            || held.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        if (!S_ISREG(held.st_mode) || (held.st_size > 0 && ::ftruncate(fd, 0) != 0)) {
            const int err = S_ISREG(held.st_mode) ? errno : EEXIST;
            ::close(fd);
            return err;
        }
        m_fd = fd;
        m_path = path;
        return 0;
    }
    return EBUSY;
}

int OwnTemporary::renameOver(const QByteArray &nativeTarget, struct stat *renamed)
{
    if (m_fd < 0)
        return EBADF;
    if (::rename(m_path.constData(), nativeTarget.constData()) != 0)
        return errno;
    if (renamed && ::fstat(m_fd, renamed) != 0)
        *renamed = {}; // renamed all the same; the caller's next check fails safe
    ::close(m_fd); // releases the lock, now on the target
    m_fd = -1;
    m_path.clear();
    return 0;
}

int OwnTemporary::flushFolderOf(const QByteArray &nativePath)
{
    const int slash = nativePath.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : nativePath.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? 0 : errno; // a folder one may write but not list: saved all the same
    int err = ::fsync(fd) == 0 ? 0 : errno;
    if (err == EINVAL || err == ENOTSUP)
        err = 0; // a file system that keeps no folder to flush
    ::close(fd);
    return err;
}

void OwnTemporary::remove()
{
    if (m_fd < 0)
        return;
    ::unlink(m_path.constData()); // still locked: the name is ours
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}
