/*
 * Builds the names and commands of the installer layer and copies update packages into a private
 * folder before they are started. Uninstalling starts the engine only for text that matches the
 * product-code pattern, and passes it inside an argument list, so no shell parses it. stagePackage
 * checks the file name and makes a fresh folder with mkdtemp. It then confirms, through the
 * folder's open descriptor, that the folder belongs to the effective user with mode 0700. Finally
 * it creates the file relative to that descriptor and writes every byte.
 */
#include "platform/installer.h"

#include "platform/shellopen.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString Installer::uninstallKey(const QString &productCode)
{
    return QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + productCode;
}

bool Installer::isProductCode(const QString &text)
{
    // Static, so the pattern is compiled once for all calls. The anchors make the whole text
    // match: a code with its braces matches, but the same code without braces or with a trailing
    // space does not.
    static const QRegularExpression code(QStringLiteral(
        R"(^\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\}$)"));
    return code.match(text).hasMatch();
}

QString Installer::enginePath(const QString &systemFolder)
{
    return QDir(systemFolder).filePath(QStringLiteral("msiexec.exe"));
}

bool Installer::startUninstall(const QString &systemFolder, const QString &productCode)
{
    // Text that fails the pattern never reaches the engine, so something such as "/i other" cannot
    // become extra switches.
    if (!isProductCode(productCode))
        return false;
    // "/x" and the code form a single argument and "/qn" is the second. startDetached returns
    // without waiting for the engine to finish.
    return QProcess::startDetached(enginePath(systemFolder),
                                   {QStringLiteral("/x") + productCode, QStringLiteral("/qn")});
}

bool Installer::startPackage(const QString &packagePath)
{
    return shellOpenFile(packagePath);
}

QString Installer::stagePackage(const QByteArray &bytes, const QString &fileName, QString &error)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // failed reads errno at the moment it is called, so each call must come straight after the
    // system call that failed.
    const auto failed = [&](const QString &what) {
        error = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    };
    // A separator, a NUL, "." or ".." could place the file outside the new folder or name the
    // folder itself; only a single path component passes.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))
        || fileName.contains(QChar(0)) || fileName == QLatin1String(".") || fileName == QLatin1String("..")) {
        error = QStringLiteral("The update package name \"%1\" is not a plain file name.").arg(fileName);
        return QString();
    }
    // RuntimeLocation is empty when Qt can find or make no such folder.
    if (base.isEmpty()) {
        error = QStringLiteral("There is no private folder to copy the update into.");
        return QString();
    }
    // mkdtemp makes a new folder of mode 0700 or fails; it never takes one that exists.
    QByteArray folder = QFile::encodeName(base + QStringLiteral("/updrift-install-XXXXXX"));
    // mkdtemp replaces the six X's in place, so afterwards `folder` holds the path that was
    // created.
    if (!::mkdtemp(folder.data()))
        return failed(QStringLiteral("Cannot create a folder in %1").arg(base));
    // O_NOFOLLOW makes the open fail if the path is now a link. The descriptor pins the folder
    // that is checked below and used by openat.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return failed(QStringLiteral("Cannot open the folder %1").arg(QFile::decodeName(folder)));
    struct stat st {};
    // The opened folder itself is checked, not its name. The 07777 mask keeps the setuid, setgid
    // and sticky bits, so any extra bit fails the exact 0700 test.
    if (::fstat(dir, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700) {
        ::close(dir);
        // A check that failed after a successful fstat leaves errno unrelated, so EPERM is set for
        // the message.
        errno = EPERM;
        return failed(QStringLiteral("The folder %1 is not private").arg(QFile::decodeName(folder)));
    }
    const QByteArray name = QFile::encodeName(fileName);
    // The name resolves inside the checked folder. O_EXCL fails on any existing entry, and
    // O_NOFOLLOW refuses a link.
    const int fd = ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(dir);
    const QString path = QFile::decodeName(folder) + QLatin1Char('/') + fileName;
    if (fd < 0)
        return failed(QStringLiteral("Cannot create file %1").arg(path));
    qint64 done = 0;
    // write may store fewer bytes than asked, so the loop continues from `done` until every byte
    // is written, retrying after EINTR.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return failed(QStringLiteral("Cannot write file %1").arg(path));
        }
        done += n;
    }
    // close can report a delayed write error, so its result counts too.
    if (::close(fd) != 0)
        return failed(QStringLiteral("Cannot write file %1").arg(path));
    // The folder stays in place; the path is the folder plus the given name.
    return path;
}
