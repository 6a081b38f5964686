/*
 * Turns identifiers taken from a package into destination paths inside an extraction folder, and
 * refuses any identifier that could lead elsewhere. resolve runs its checks on the text in a fixed
 * order, builds the path, and then uses isUnder to confirm that the cleaned result lies below the
 * folder. Once the folders exist, staysInside repeats that confirmation on the real paths, after
 * links are followed.
 */
#include "explorer/packages/packagetarget.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Compares text only; nothing on disk is looked at. The added separator keeps "/data/ex" from
// counting as inside "/data/e". A path equal to the folder itself is refused. The root "/" already
// ends in a separator, so none is added to it.
bool isUnder(const QString &path, const QString &folder)
{
    const QString root = QDir::cleanPath(folder);
    const QString cleaned = QDir::cleanPath(path);
    return cleaned.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/')) && cleaned != root;
}

} // namespace

QString PackageTarget::fileNameOf(const QString &identifier)
{
    // lastIndexOf gives -1 when there is no separator, so mid(0) returns the whole identifier.
    const qsizetype at = identifier.lastIndexOf(QRegularExpression(QStringLiteral("[\\\\/:]")));
    return identifier.mid(at + 1);
}

PackageTarget PackageTarget::resolve(const QString &folder, const QString &identifier, bool useFolderNames)
{
    PackageTarget target;
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    // "/x", and "\\server\share\x" or "\\?\C:\x" (two separators) name no place inside the folder.
    auto isSeparator = [](QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); };
    const bool twoSeparators = identifier.size() >= 2 && isSeparator(identifier.at(0)) && isSeparator(identifier.at(1));
    if (identifier.startsWith(QLatin1Char('/')) || twoSeparators) {
        target.reason = QStringLiteral("an absolute path");
        return target;
    }
    const QStringList parts = identifier.split(separators);
    if (parts.contains(QLatin1String(".."))) {
        target.reason = QStringLiteral("a \"..\" folder in the name");
        return target;
    }
    if (identifier.contains(QChar(0))) {
        target.reason = QStringLiteral("a control character in the name");
        return target;
    }
    const QString name = fileNameOf(identifier);
    if (name.isEmpty() || name == QLatin1String(".")) {
        target.reason = QStringLiteral("no file name");
        return target;
    }
    QString relative = name;
    if (useFolderNames) {
        QStringList kept;
        // Drops the first three characters, such as "C:\". Empty parts from doubled separators and
        // "." parts are left out, so "C:\a\\.\b.doc" gives "a/b.doc".
        for (const QString &part : identifier.mid(3).split(separators, Qt::SkipEmptyParts)) {
            if (part != QLatin1String("."))
                kept << part;
        }
        if (kept.isEmpty()) {
            target.reason = QStringLiteral("no file name");
            return target;
        }
        relative = kept.join(QLatin1Char('/'));
    }
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + relative);
    if (!isUnder(path, folder)) {
        target.reason = QStringLiteral("a name outside the extraction folder");
        return target;
    }
    target.path = path;
    return target;
}

bool PackageTarget::staysInside(const QString &path, const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    // absolutePath is the folder that holds path. canonicalFilePath gives an empty string for a
    // folder that does not exist, and the next line treats that as a refusal.
    const QString parent = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (root.isEmpty() || parent.isEmpty())
        return false;
    return parent == root || isUnder(parent, root);
}

void PackageTarget::dropExecutable(QFileDevice &file)
{
    file.setPermissions(file.permissions() & ~(QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup |
                                               QFileDevice::ExeOther));
}
