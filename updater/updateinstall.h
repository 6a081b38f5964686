#pragma once
// Install: one checked product's downloaded package is checked against its signature,
// the installed version is optionally removed through the installer engine, and the
// package is opened through the desktop.
#include "updater/product.h"

#include <QList>

class Messages;
class SettingsStore;
class UpdaterView;

struct InstallOptions {
    QString programFolder;
    QString systemFolder;
    QString publicKeyPath;
    int pollMilliseconds = 500; // the uninstall wait: one look at the registration per poll
    int polls = 360;
};

struct InstallReport {
    enum class Outcome { Stopped, SelfUpdate, Refused, Declined, Started, NotStarted };
    Outcome outcome = Outcome::Stopped;
    bool uninstallStarted = false;
    bool uninstalled = false;
};

class UpdateInstall {
public:
    UpdateInstall(Messages &messages, SettingsStore &store, UpdaterView &view);

    InstallReport run(const QList<Product> &products, const InstallOptions &options);

    // program folder + "updrift/" + package
    static QString packagePath(const QString &programFolder, const QString &package);
    static bool isSelf(const QString &productName);

private:
    bool signatureValid(const Product &product, const QString &path, const InstallOptions &options,
                        QByteArray &verified);
    bool waitForUninstall(const QString &productCode, const InstallOptions &options);

    Messages &m_messages;
    SettingsStore &m_store;
    UpdaterView &m_view;
};
