#include "platform/installer.h"

#include "platform/shellopen.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

QString Installer::uninstallKey(const QString &productCode)
{
    return QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + productCode;
}

bool Installer::isProductCode(const QString &text)
{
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
    if (!isProductCode(productCode))
        return false;
    return QProcess::startDetached(enginePath(systemFolder),
                                   {QStringLiteral("/x") + productCode, QStringLiteral("/qn")});
}

bool Installer::startPackage(const QString &packagePath)
{
    return shellOpenFile(packagePath);
}
