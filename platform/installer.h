#pragma once
// The installer layer: the uninstall registration in the settings store, the installer
// engine started with an argument list, and packages opened through the desktop.
#include <QString>

class Installer {
public:
    // The key of a product's uninstall registration.
    static QString uninstallKey(const QString &productCode);
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in hexadecimal digits.
    static bool isProductCode(const QString &text);
    // The engine in the system folder, by its Windows name.
    static QString enginePath(const QString &systemFolder);
    // Starts "<engine> /x<code> /qn" without waiting; false when it could not start
    // or the code is not a product code.
    static bool startUninstall(const QString &systemFolder, const QString &productCode);
    // Opens the package with its associated program; false when nothing took it.
    static bool startPackage(const QString &packagePath);
    // Writes `bytes` as `fileName` into a folder made fresh for it (mode 0700) in the user's
    // runtime folder, so that what is started is what was checked: nobody else can replace
    // it there. The path of the copy, or empty with `error` set.
    static QString stagePackage(const QByteArray &bytes, const QString &fileName, QString &error);
};
