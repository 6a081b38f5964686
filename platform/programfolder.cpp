/*
 * Finds the program folder: the environment override when it is set, else the executable's folder,
 * always ending in a slash.
 */
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QFileInfo>

QString ProgramFolder()
{
    // An empty variable counts as unset.
    QString folder = qEnvironmentVariable("BRCT_PROGRAM_FOLDER");
    if (folder.isEmpty()) {
        // applicationDirPath() needs the application object; /proc works before it exists.
        if (QCoreApplication::instance())
            folder = QCoreApplication::applicationDirPath();
        else
            folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    }
    // "/opt/x" and "/opt/x/" both give "/opt/x/".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
