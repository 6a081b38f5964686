#include "listbuilder/filecollector.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <deque>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

ExtensionFilter::ExtensionFilter(const QStringList &includeList)
    : m_all(includeList.isEmpty())
{
    for (const QString &e : includeList)
        m_exts.insert(e.toCaseFolded());
}

QString ExtensionFilter::extensionOf(const QString &fullPath)
{
    const qsizetype slash = fullPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fullPath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return {};
    return fullPath.mid(dot + 1).toUpper();
}

bool ExtensionFilter::passes(const QString &fullPath) const
{
    return m_all || m_exts.contains(extensionOf(fullPath).toCaseFolded());
}

bool FileCollector::holdsLineBreak(const QString &path)
{
    return path.contains(QLatin1Char('\r')) || path.contains(QLatin1Char('\n'));
}

QString FileCollector::displayName(const QByteArray &name)
{
    QString out;
    qsizetype i = 0;
    while (i < name.size()) {
        const auto b = static_cast<unsigned char>(name.at(i));
        const qsizetype len = b < 0x80 ? 1 : b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 0;
        if (len > 0 && i + len <= name.size()) {
            const QByteArray piece = name.mid(i, len);
            const QString text = QString::fromUtf8(piece);
            if (text.toUtf8() == piece) {
                out += text;
                i += len;
                continue;
            }
        }
        out += QStringLiteral("\\x") + QString::number(b, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        ++i;
    }
    return out;
}

namespace {

bool validUtf8(const QByteArray &name)
{
    return QString::fromUtf8(name).toUtf8() == name;
}

// Qt's folder listing passes over names that are not UTF-8 without a word: they are
// found with readdir. Hidden names are left out as the walk leaves them out.
QList<QByteArray> undecodableNames(const QString &dir)
{
    QList<QByteArray> out;
    const std::unique_ptr<DIR, int (*)(DIR *)> d(::opendir(QFile::encodeName(dir).constData()), ::closedir);
    if (!d)
        return out;
    while (const dirent *e = ::readdir(d.get())) {
        const QByteArray name(e->d_name);
        if (!name.startsWith('.') && !validUtf8(name))
            out << name;
    }
    return out;
}

// "Can be made the current folder": a real directory we may traverse. Its mode bits
// count too, since root passes every access check: a folder closed to everyone is not entered.
bool enterable(const QFileInfo &fi)
{
    return fi.isDir() && fi.isExecutable()
        && (fi.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)) != 0;
}

QString withSlash(const QString &dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}
void reportUndecodable(const QString &dir, bool recurse, const ExtensionFilter &filter, QStringList &out)
{
    const QByteArray nativeDir = QFile::encodeName(dir);
    for (const QByteArray &name : undecodableNames(dir)) {
        const QString shown = dir + FileCollector::displayName(name);
        struct stat st {};
        if (::lstat((nativeDir + name).constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (recurse)
                out << shown;
            continue;
        }
        // A link to a file is listed like the file; a link to a folder is never followed.
        if (S_ISLNK(st.st_mode) && ::stat((nativeDir + name).constData(), &st) != 0)
            continue;
        if (S_ISREG(st.st_mode) && filter.passes(shown))
            out << shown;
    }
}

} // namespace

WalkResult FileCollector::AddFileNames(const QString &folder, bool recurse, QStringList &output,
                                       QStringList &includeList)
{
    WalkResult result;
    const QString start = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (folder.isEmpty() || !enterable(QFileInfo(start)))
        return result;
    result.entered = true;

    for (QString &e : includeList)
        e = e.toUpper();
    const ExtensionFilter filter(includeList);

    // Hidden (dot) names and special files (sockets, FIFOs, devices, broken links)
    // are left out by not asking for QDir::Hidden and QDir::System.
    const QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot;
    std::deque<QString> work{start};
    while (!work.empty()) {
        const QString dir = withSlash(work.front());
        work.pop_front();
        QDirIterator it(dir, filters);
        while (it.hasNext()) {
            it.next();
            const QFileInfo fi = it.fileInfo();
            const QString full = dir + it.fileName();
            if (fi.isDir() && fi.isSymLink())
                continue; // not followed: a link can lead back up the tree
            if (enterable(fi)) {
                if (recurse)
                    work.push_back(full);
                continue;
            }
            if (!filter.passes(full))
                continue;
            if (holdsLineBreak(full)) {
                result.unwritable.append(full);
                continue;
            }
            output.append(full);
        }
        reportUndecodable(dir, recurse, filter, result.undecodable);
    }
    return result;
}
