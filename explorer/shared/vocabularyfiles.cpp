/*
 * Builds paths to vocabulary files under the program folder, finds a file whose name differs only
 * in case, and refuses names that are not safe file names.
 */
#include "explorer/shared/vocabularyfiles.h"

#include "platform/programfolder.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFileInfo>

namespace VocabularyFiles {

// Each folder ends with "/", so a file name can be appended directly.
QString listsFolder() { return ProgramFolder() + QStringLiteral("lists/"); }
QString schemasFolder() { return ProgramFolder() + QStringLiteral("schemas/"); }
QString dataFolder() { return ProgramFolder() + QStringLiteral("data/"); }

QString resolve(const QString &folder, const QString &fileName)
{
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString exact = base + fileName;
    if (QFileInfo::exists(exact))
        return exact;
    // Only reached when the exact name is absent: the first match without regard to case, in name
    // order, wins, and with none the exact path is returned for the caller to fail on.
    const QStringList names = QDir(base).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &n : names) {
        if (n.compare(fileName, Qt::CaseInsensitive) == 0)
            return base + n;
    }
    return exact;
}

QString subjectTreePath(const QString &vocabulary)
{
    if (!isSafeFileName(vocabulary))
        return {};
    return resolve(listsFolder(), vocabulary + QStringLiteral(".bstf"));
}

QString dataFilePath(const QString &fieldName)
{
    if (!isSafeFileName(fieldName))
        return {};
    return resolve(dataFolder(), fieldName + QStringLiteral(".dat"));
}

QString unsafeNameText(const QString &name)
{
    return QStringLiteral("\"%1\" cannot be used as a file name: it holds a path separator or \"..\".").arg(name);
}

} // namespace VocabularyFiles
